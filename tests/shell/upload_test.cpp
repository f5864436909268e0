// The recorder upload of the 2018 builds from the main window: which files it takes,
// where the chooser opens, and the pause after each packet as the device sees it.
#include "mainwindow_fixture.h"

#include <QFile>

#include <algorithm>

#include "link/frame.h"

namespace luva::test {
namespace {

class UploadTest : public MainWindowTest {
protected:
    QString writeFile(int size, char fill)
    {
        const QString path = dirPath() + QStringLiteral("/Data files/tempfile_10.00_01.02.2020.pk1");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, fill));
        return path;
    }
};

TEST_F(UploadTest, OnlyAFileOfExactlyThisBuildsImageSizeIsTaken)
{
    const struct {
        Build build;
        int size;
        const char* message;
    } cases[] = {
        {Build::Zudu1a, 393887,
         "Файл данных короче образа регистратора (393887 байт из 393888)! В прибор ничего не записано."},
        {Build::Zudu1a, 0,
         "Файл данных короче образа регистратора (0 байт из 393888)! В прибор ничего не записано."},
        {Build::Zudu1a, 393889,
         "Файл данных длиннее образа регистратора (393889 байт, а образ этого прибора 393888)! "
         "В прибор ничего не записано."},
        {Build::Zudu1a, 422400, // an image of an 800-block device
         "Файл данных длиннее образа регистратора (422400 байт, а образ этого прибора 393888)! "
         "В прибор ничего не записано."},
        {Build::Zudu1b, 422400,
         "Файл данных длиннее образа регистратора (422400 байт, а образ этого прибора 393888)! "
         "В прибор ничего не записано."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString() + " " + std::to_string(c.size));
        freshFolder();
        MainWindow& f = loggedIn(c.build);
        const QByteArray before = sim->memory();
        ui.expectOpenFile(writeFile(c.size, '\x5A'));
        ui.expectMessage(QString::fromUtf8(c.message));
        f.onUploadClicked();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(sim->requestCount(), 0);
        EXPECT_EQ(sim->memory(), before);
        // The chooser opened in the data folder beside the program.
        const auto chooser = std::find_if(ui.shown().rbegin(), ui.shown().rend(), [](const auto& s) {
            return s.kind == ScriptedUi::Kind::OpenFile;
        });
        ASSERT_NE(chooser, ui.shown().rend());
        EXPECT_EQ(chooser->prefilled, dirPath() + QStringLiteral("/Data files"));
        f.onConnectClicked();
    }
}

TEST_F(UploadTest, EachPacketIsFollowedByThreeMillisecondsBeforeTheNextHeader)
{
    MainWindow& f = loggedIn(Build::Zudu1b);
    ui.expectOpenFile(writeFile(393888, '\x33'));
    f.onUploadClicked();
    ASSERT_EQ(ui.pending(), 0);
    ASSERT_EQ(sim->requestCount(CMD_WRITE_BLOCK, 0), 746);
    EXPECT_EQ(sim->memory().left(393888), QByteArray(393888, '\x33'));

    // Each write header after the first against the one before it: the 3 ms after each
    // packet lie between them. The simulator's clock notes arrivals, and a busy machine
    // can note one late, which shortens the next gap, so the gaps are judged by their
    // median and the whole run by its length. Requests, not chunks: TCP may join a
    // packet and the next header into one chunk.
    std::vector<qint64> gaps;
    qint64 firstHeader = -1, lastHeader = -1;
    for (const auto& r : sim->requests()) {
        if (r.command != 0x02)
            continue;
        if (firstHeader >= 0)
            gaps.push_back(r.atMs - lastHeader);
        else
            firstHeader = r.atMs;
        lastHeader = r.atMs;
    }
    ASSERT_EQ(gaps.size(), 745u);
    std::vector<qint64> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GE(sorted[sorted.size() / 2], 3);
    EXPECT_GE(lastHeader - firstHeader, 745 * 3);
    f.onConnectClicked();
}

} // namespace
} // namespace luva::test
