// Files that no program of ours wrote: name lists far longer than a list shows, a
// settings file in code page 1251 that begins with "яю" (FF FE, a UTF-16 signature's
// bytes), and a deployment.ini whose key stretching would hold the login for minutes.
// Each is refused or read within bounds, said once, and never destroyed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "platform/cp1251.h"
#include "shell/deployment.h"
#include "files.h"
#include "monitoring_rig.h"
#include "service/namefiles.h"
#include "shell/settingsfile.h"

namespace luva {
namespace {

using test::readAll;
using test::writeBytes;

// "Имя 1\r\n" .. "Имя n\r\n" in code page 1251.
QByteArray numberedNames(int count)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 12);
    for (int i = 1; i <= count; ++i)
        bytes += "\xC8\xEC\xFF " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// ---- name lists ----------------------------------------------------------------------

TEST(NameFileBounds, ReadAsFarAsAListShows)
{
    // A 5 MB name with no line end, far past the 255 characters the cases below expect a name to
    // be cut to.
    const QByteArray longName(5 * 1024 * 1024, 'x');
    const QByteArray name255(255, 'a');
    struct Case {
        const char* label;
        QByteArray bytes;
        int names;
        int firstLength;
        bool cut;
    };
    // names is the count readNameFile must return, firstLength the length of its first name and
    // cut the flag it must report. For example, "a name of 256" gives two names, the first cut to
    // 255 and "b" kept, so the flag is set. "An empty ninth line" keeps eight names but still
    // reports a cut, while eight names of exactly 255 characters are read whole.
    const Case cases[] = {
        {"eight names", numberedNames(8), 8, 5, false},
        {"a ninth name", numberedNames(9), 8, 5, true},
        {"10^5 lines", numberedNames(100000), 8, 5, true},
        {"10^6 lines", numberedNames(1000000), 8, 5, true},
        {"one name of 5 MB", longName, 1, 255, true},
        {"one name of 5 MB with a line end", longName + "\r\n", 1, 255, true},
        {"eight names of 255", (name255 + "\r\n").repeated(8), 8, 255, false},
        {"a name of 256", QByteArray(256, 'a') + "\r\nb\r\n", 2, 255, true},
        {"an empty ninth line", numberedNames(8) + "\r\n", 8, 5, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case reuses the one path, and writeBytes replaces the previous case's bytes.
        const QString path = dir.filePath("Box3");
        writeBytes(path, c.bytes);
        // The flag starts at the opposite of the expected value, so the check below proves
        // readNameFile set it rather than left it as it was.
        bool cut = !c.cut;
        const auto names = readNameFile(path, &cut);
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(names->size(), c.names);
        EXPECT_EQ(names->front().size(), c.firstLength);
        EXPECT_EQ(cut, c.cut);
        // Only the numbered lists have a five-character first name, so only they have a
        // predictable last name. For 10^6 lines the last name kept is the eighth, "Имя 8".
        if (c.firstLength == 5) {
            EXPECT_EQ(names->back(), "Имя " + QString::number(c.names));
        }
    }
}

TEST(NameFileBounds, AnEndlessFileIsReadOnlyAtItsBeginning)
{
    // reading it whole would never end
    bool cut = false;
    // /dev/zero yields zero bytes with no line end, so the read stops at one name of 255 NUL
    // characters and reports the cut.
    const auto names = readNameFile("/dev/zero", &cut);
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(cut);
    ASSERT_EQ(names->size(), 1);
    EXPECT_EQ(names->front(), QString(255, QChar(0)));
}

TEST(NameFileBounds, AFileCutOnReadingIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Box3");
    const QByteArray bytes = numberedNames(100000);
    // A 100000-line file is cut on reading, so the write still returns true but sets kept and
    // leaves every original byte in place.
    writeBytes(path, bytes);
    bool kept = false;
    EXPECT_TRUE(writeNameFile(path, {"Новое"}, &kept));
    EXPECT_TRUE(kept);
    EXPECT_EQ(readAll(path), bytes);

    // Eight lines are read whole, so the same call now replaces the file with the single name in
    // code page 1251, ended by CR LF, and clears kept.
    writeBytes(path, numberedNames(8));
    EXPECT_TRUE(writeNameFile(path, {"Новое"}, &kept));
    EXPECT_FALSE(kept);
    EXPECT_EQ(readAll(path), "\xCD\xEE\xE2\xEE\xE5\r\n");
}

TEST(NameFileBounds, MonitoringWindowSaysSoOnceAndKeepsTheLongFiles)
{
    using test::MonitoringRig;
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // Every box first gets a short file, so that only boxes 3 and 5, overwritten below, go past
    // the bounds.
    for (int n = 1; n <= 8; ++n)
        ASSERT_TRUE(writeNameFile(rig.boxPath(n), {"Имя " + QString::number(n)}));
    const QByteArray manyLines = numberedNames(100000);
    const QByteArray longName = QByteArray(5 * 1024 * 1024, 'x') + "\r\n";
    writeBytes(rig.boxPath(3), manyLines);
    writeBytes(rig.boxPath(5), longName);

    // The scripted UI is told that an error box is coming; any other box fails the test.
    rig.ui.expectError();
    f.show();
    // Two hostile files give one message that names both, not one message each.
    ASSERT_EQ(rig.ui.shown().size(), 1u);
    const QString text = rig.ui.shown()[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(rig.boxPath(3)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(rig.boxPath(5)))) << text.toStdString();
    // Box1 was read whole, so the message must not name it.
    EXPECT_FALSE(text.contains("Box1")) << text.toStdString();
    // List 3 holds the first eight of the 100000 names, and list 5 holds its single name cut to
    // 255 characters.
    EXPECT_EQ(f.listNames(3).size(), 8);
    EXPECT_EQ(f.listNames(3)[7], "Имя 8");
    EXPECT_EQ(f.listNames(5)[0], QString(255, u'x'));
    EXPECT_EQ(f.listNames(1)[0], "Имя 1");

    // On close, the name files are written, but the two files that were cut keep their bytes.
    f.close(); // no further box
    EXPECT_EQ(rig.ui.shown().size(), 1u);
    EXPECT_EQ(readAll(rig.boxPath(3)), manyLines);
    EXPECT_EQ(readAll(rig.boxPath(5)), longName);
    // the lists read whole are written as the window holds them, eight names each
    EXPECT_TRUE(readAll(rig.boxPath(1)).startsWith("\xC8\xEC\xFF 1\r\n\r\n"));
}

// ---- the settings file ----------------------------------------------------------------

class SettingsFileTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder from the fixture, so a file or folder left at this
    // path never reaches another test.
    QString path() const { return dir.filePath("LUVA_ZUDU.INI"); }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, CodePage1251FileThatBeginsLikeUtf16KeepsItsValues)
{
    // "яю" then 1251 with CR LF: "Иванов" is C8 E2 E0 ED EE E2
    const QByteArray bytes = "\xFF\xFE\r\n[Main]\r\nHost=127.0.0.1\r\nPort=18889\r\n"
                             "NName=\xC8\xE2\xE0\xED\xEE\xE2\r\nInterval=500\r\n";
    // The file starts with the two bytes of a UTF-16 signature but is read as code page 1251, so
    // the Cyrillic value and the numbers come through.
    writeBytes(path(), bytes);
    AppSettings s = AppSettings::read(path());
    EXPECT_EQ(s.Host, "127.0.0.1");
    EXPECT_EQ(s.Port, 18889);
    EXPECT_EQ(s.NName, "Иванов");
    EXPECT_EQ(s.Interval, 500);

    // the close writes the same values back: the file keeps its lines and gains the rest
    ASSERT_TRUE(s.write(path()));
    const QByteArray after = readAll(path());
    // The write keeps the existing lines byte for byte, signature bytes included. Other keys may
    // only follow them.
    EXPECT_TRUE(after.startsWith("\xFF\xFE\r\n[Main]\r\nHost=127.0.0.1\r\nPort=18889\r\n"
                                 "NName=\xC8\xE2\xE0\xED\xEE\xE2\r\nInterval=500\r\n"))
        << after.toStdString();
    // The rewritten file must still parse.
    EXPECT_EQ(AppSettings::read(path()).Port, 18889);
}

TEST_F(SettingsFileTest, FileThatCannotBeReadIsNeverSavedOver)
{
    // a folder where the file should be: there for every user, and unreadable as a file
    ASSERT_TRUE(QDir().mkpath(path()));
    // A folder in place of the file makes the read fall back to the defaults.
    AppSettings s = AppSettings::read(path());
    EXPECT_EQ(s.Host, "192.168.4.1"); // the defaults
    s.Host = "127.0.0.1";
    // The write fails and reports it, and the folder is left as it was.
    EXPECT_FALSE(s.write(path()));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// ---- deployment.ini ---------------------------------------------------------------------

TEST(DeploymentFile, KeyStretchingOnlyInTheRangeTheProgramWrites)
{
    // The salt is 32 hex digits and the key 64, the lengths the refused cases shorten.
    const QString salt = "00112233445566778899aabbccddeeff";
    const QString key = QString("0123456789abcdef").repeated(4);
    struct Case {
        const char* label;
        QString hash;
    };
    // Each case spoils one part of an otherwise well-formed scheme$rounds$salt$key string. The
    // round counts 999 and 100001 sit just outside the accepted range. 4294968296 is 4294967296 +
    // 1000, so a count cut to 32 bits would read as 1000. A plus sign or a blank before the digits
    // is refused as well.
    const Case refused[] = {
        {"10^7 rounds", "pbkdf2-sha256$10000000$" + salt + "$" + key},
        {"one round above", "pbkdf2-sha256$100001$" + salt + "$" + key},
        {"one round below", "pbkdf2-sha256$999$" + salt + "$" + key},
        {"no rounds", "pbkdf2-sha256$0$" + salt + "$" + key},
        {"negative", "pbkdf2-sha256$-1000$" + salt + "$" + key},
        {"wraps to 1000 in 32 bits", "pbkdf2-sha256$4294968296$" + salt + "$" + key},
        {"signed", "pbkdf2-sha256$+1000$" + salt + "$" + key},
        {"blank", "pbkdf2-sha256$ 1000$" + salt + "$" + key},
        {"short salt", "pbkdf2-sha256$1000$0011$" + key},
        {"short key", "pbkdf2-sha256$1000$" + salt + "$0123"},
        {"no hex", "pbkdf2-sha256$1000$" + QString(32, u'g') + "$" + key},
        {"other scheme", "pbkdf2-sha1$1000$" + salt + "$" + key},
        {"three parts", "pbkdf2-sha256$1000$" + salt},
    };
    QTemporaryDir dir;
    const QString path = Deployment::fileIn(dir.path());
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        // The surnames key follows the spoiled hash and must still be read. cp1251::encode writes
        // the Cyrillic text the way the program's own files hold it.
        writeBytes(path, cp1251::encode("[Deployment]\r\nAccessCodeHash=" + c.hash + "\r\nPresetSurnames=Лапкин\r\n"));
        const Deployment d = Deployment::read(path);
        EXPECT_FALSE(d.hasAccessCode());
        EXPECT_FALSE(d.acceptsCode("*zudemo*"));
        // A refused hash leaves no code at all, so no code is accepted and a refusal is reported.
        EXPECT_EQ(d.refusal(), "В файле deployment.ini нет действующего кода доступа: вход по коду невозможен");
        EXPECT_EQ(d.PresetSurnames, QStringList({"Лапкин"}));
    }

    // a file with no code at all is no refusal: no code is set
    writeBytes(path, "[Deployment]\r\nPresetSurnames=\r\n");
    EXPECT_TRUE(Deployment::read(path).refusal().isEmpty());

    // both ends of the range are taken
    for (int rounds : {Deployment::kMinIterations, Deployment::kMaxIterations}) {
        SCOPED_TRACE(rounds);
        // The file read here has no code, so setAccessCode adds one to an otherwise empty
        // deployment.
        Deployment d = Deployment::read(path);
        d.setAccessCode("*zudemo*", rounds);
        ASSERT_TRUE(d.write(path));
        EXPECT_TRUE(readAll(path).contains("$" + QByteArray::number(rounds) + "$"));
        const Deployment again = Deployment::read(path);
        EXPECT_TRUE(again.refusal().isEmpty());
        EXPECT_TRUE(again.acceptsCode("*zudemo*"));
        EXPECT_FALSE(again.acceptsCode("*zudemo"));
    }
    // The default number of rounds, checked by value.
    EXPECT_EQ(Deployment::kDefaultIterations, 100000);

    Deployment d;
    // Round counts outside the range throw before anything is set, so the object still has no
    // code.
    EXPECT_THROW(d.setAccessCode("*zudemo*", 10000000), std::invalid_argument);
    EXPECT_THROW(d.setAccessCode("*zudemo*", 999), std::invalid_argument);
    EXPECT_FALSE(d.hasAccessCode());
}

TEST(DeploymentFile, ARefusedCodeIsReplacedByTheNextOneSet)
{
    QTemporaryDir dir;
    const QString path = Deployment::fileIn(dir.path());
    // The hash uses 10^7 rounds, so it is refused. The technicians key, in code page 1251 bytes,
    // must survive the rewrite.
    writeBytes(path, "[Deployment]\r\nAccessCodeHash=pbkdf2-sha256$10000000$00$00\r\nOtkTechnicians=\xCF\xE5\xF2\xF0\xEE\xE2\r\n");
    Deployment d = Deployment::read(path);
    ASSERT_FALSE(d.refusal().isEmpty());
    // Setting a new code clears the refusal, and the write puts the new hash in place of the
    // refused one.
    d.setAccessCode("*zudemo*", Deployment::kMinIterations);
    EXPECT_TRUE(d.refusal().isEmpty());
    ASSERT_TRUE(d.write(path));
    const Deployment again = Deployment::read(path);
    EXPECT_TRUE(again.acceptsCode("*zudemo*"));
    EXPECT_EQ(again.OtkTechnicians, QStringList({"Петров"}));
}

} // namespace
} // namespace luva
