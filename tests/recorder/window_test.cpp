// The main window's recorder buttons against the simulated limiter on 127.0.0.1: the
// file each build writes, the panel lock, the stop button, the messages, the upload.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "bytes.h"
#include "fixtures.h"
#include "link/frame.h"
#include "shell/mainwindow.h"
#include "../shell/maincontrols.h"
#include "link/recorder.h"
#include "scriptedui.h"
#include "shell/session.h"

namespace luva::test {
namespace {

using sim::Fault;
using sim::FaultKind;
using sim::Match;

// The message shown when the device refuses the ready check or answers it wrongly; ReadyCheckFails
// expects it for the Refused and Mangled cases.
const QString kNotReady = QStringLiteral("Прибор не готов! Повторите действие позже.");
// A fixed clock handed to ScriptedUi, so the file names carry 05.03.2020 09.41 in every build.
const QDateTime kNow(QDate(2020, 3, 5), QTime(9, 41, 30));

class RecorderWindow : public ::testing::Test {
protected:
    // The link is disconnected here, before the members are destroyed, while the session and
    // simulator still exist.
    void TearDown() override
    {
        if (session)
            session->link.disconnect();
    }

    // simBlocks defaults to 800. Callers pass 746 where the simulator must match a 746-block
    // build.
    void start(Build build, int simBlocks = 800)
    {
        sim = std::make_unique<sim::DeviceSimulator>(
            sim::DeviceSimulator::Options {.blocks = simBlocks});
        ASSERT_TRUE(sim->start());
        session = std::make_unique<Session>(profileFor(build), dir.path());
        form = std::make_unique<MainWindow>(*session, dir.filePath(QStringLiteral("LUVA_ZUDU")));
        // Without accessGranted the buttons do nothing, as NothingWithoutLogin shows, so every
        // test starts with access granted.
        session->accessGranted = true;
        // The link is already open before any click, so a test exercises only the transfer.
        session->link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        ui.setNow(kNow);
    }
    void quickLink()
    {
        session->link.setReadTimeout(150);
    }

    // Runs f once when the progress bar shows the first block. The bar takes the count
    // at the first block, at most about 30 times a second after it and at the last:
    // the first is the one position a test can count on.
    void atFirstBlock(std::function<void()> f)
    {
        // The mutable done flag makes f run once, even if the bar shows 1 again later.
        QObject::connect(controlsOf(*form).transferProgress, &QProgressBar::valueChanged, form.get(),
                         [f = std::move(f), done = false](int v) mutable {
                             if (v == 1 && !done) {
                                 done = true;
                                 f();
                             }
                         });
    }

    struct Look {
        bool panelEnabled, barShown, stopShown, stopEnabled, downloadEnabled;
    };
    // A snapshot of the widgets a transfer locks and unlocks. Taken inside callbacks, it captures
    // the state partway through a transfer.
    Look look() const
    {
        return {controlsOf(*form).mainPanel->isEnabled(), !controlsOf(*form).transferProgress->isHidden(),
                !controlsOf(*form).stopTransferButton->isHidden(), controlsOf(*form).stopTransferButton->isEnabled(),
                controlsOf(*form).downloadButton->isEnabled()};
    }
    // The state after any transfer has ended, for whatever reason: panel enabled, bar and stop
    // button hidden, download enabled, nothing running.
    void expectIdle() const
    {
        const Look l = look();
        EXPECT_TRUE(l.panelEnabled);
        EXPECT_FALSE(l.barShown);
        EXPECT_FALSE(l.stopShown);
        EXPECT_TRUE(l.downloadEnabled);
        EXPECT_FALSE(form->recorderRunning());
    }
    // The state during a transfer. The download button is not part of this check; tests look at it
    // on their own where they need it.
    void expectLocked(const Look& l) const
    {
        EXPECT_FALSE(l.panelEnabled);
        EXPECT_TRUE(l.barShown);
        EXPECT_TRUE(l.stopShown);
        EXPECT_TRUE(l.stopEnabled);
    }

    // Only files directly in the data-files folder, where every download must land.
    QStringList dataFiles() const { return QDir(session->dataFilesDir()).entryList(QDir::Files); }
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        // A missing or unreadable file reads as empty, so the comparison fails instead of the test
        // crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file under the temporary folder, hidden and nested ones included, sorted so two
    // listings can be compared.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
    // Op 0 counts block reads only; the ready check uses the same command with op 1.
    int blockReads() const { return sim->requestCount(CMD_READ_BLOCK, 0); }

    // Declared first: removed last, after the window and the session.
    ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<sim::DeviceSimulator> sim;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> form;
};

// --- each build ------------------------------------------------------------------

struct BuildCase {
    Build build;
    int blocks;
    const char* file;
    // Whether the build sends ZuDuReadRegistr to the notifier tool after a download.
    bool word;
    // Whether the build has the upload; builds without it must ignore onUploadClicked.
    bool upload;
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << profileFor(c.build).id.toStdString(); }

class EachBuild : public RecorderWindow, public ::testing::WithParamInterface<BuildCase> { };

TEST_P(EachBuild, DownloadsItsBlocksIntoItsFileAndSaysItsWord)
{
    const BuildCase c = GetParam();
    start(c.build);
    sim->setSerial("0815-LV ");

    // The test tool's side of the notifier.
    QTcpServer tool;
    ASSERT_TRUE(tool.listen(QHostAddress::LocalHost, 0));
    QByteArray heard;
    QObject::connect(&tool, &QTcpServer::newConnection, &tool, [&] {
        QTcpSocket* s = tool.nextPendingConnection();
        // Collects everything the notifier sends, from any connection, into one buffer.
        QObject::connect(s, &QTcpSocket::readyRead, s, [&heard, s] { heard += s->readAll(); });
    });
    // Reports the tool's window as present, so the notifier goes ahead and sends.
    session->notifier.setWindowFinder([](const QString&) { return true; });
    session->notifier.setToolAddress(kLoopback, tool.serverPort());
    if (session->profile.hasNotifier) {
        // Announcing a first word opens the tool link. The buffer is cleared afterwards, so only
        // the download's word is compared.
        session->announce(QStringLiteral("ZuDuStart")); // opens the tool link
        ASSERT_TRUE(waitUntil([&] { return heard.contains("ZuDuStart"); }));
        heard.clear();
    }

    // The bar's values: the first block, the last, and at most one per 33 ms between.
    std::vector<int> shown;
    QObject::connect(controlsOf(*form).transferProgress, &QProgressBar::valueChanged, form.get(),
                     [&shown](int v) { shown.push_back(v); });
    QElapsedTimer took;
    took.start();

    form->onDownloadClicked();

    const qint64 ms = took.elapsed();
    // A leading 0 is the bar being reset before the transfer, not a block count.
    if (!shown.empty() && shown.front() == 0)
        shown.erase(shown.begin()); // the bar set back before the transfer
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), 1);
    EXPECT_EQ(shown.back(), c.blocks);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The bar changes at most once per 33 ms, plus the first and last block. A 2000 ms download
    // may therefore show up to 2 + 60 = 62 values.
    EXPECT_LE(qint64(shown.size()), 2 + ms / 33) << ms << " ms";
    EXPECT_TRUE(ui.shown().empty());
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 1), 1);
    EXPECT_EQ(blockReads(), c.blocks);
    const QString name = QString::fromUtf8(c.file);
    ASSERT_EQ(dataFiles(), QStringList {name});
    EXPECT_EQ(fileBytes(session->dataFilesDir() + QLatin1Char('/') + name),
              sim->memory().left(c.blocks * kBlockSize));
    // After writing the file, the window opens the data-files folder exactly once.
    EXPECT_EQ(ui.openedFolders(), QStringList {session->dataFilesDir()});
    expectIdle();
    if (c.word) {
        EXPECT_TRUE(waitUntil([&] { return heard == "ZuDuReadRegistr"; })) << heard.toStdString();
    } else {
        EXPECT_TRUE(heard.isEmpty());
    }

    // The hidden upload does nothing where the build has none (no file chooser).
    if (!c.upload) {
        form->onUploadClicked();
        // A file chooser would have been recorded in ui.shown, so an empty list means nothing was
        // asked.
        EXPECT_TRUE(ui.shown().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, EachBuild,
    ::testing::Values(
        BuildCase {Build::Zudu4, 800, "РП ЛУВА №0815-LV файл данных от 05.03.2020 09.41.bbu", true,
                   false},
        BuildCase {Build::Zudu2w, 800, "РП ЛУВА №0815-LV файл данных от 05.03.2020 09.41.bbw", true,
                   false},
        BuildCase {Build::Zudu5, 800, "tempfile_09.41_05.03.2020.pk1", false, false},
        BuildCase {Build::Zudu1a, 746, "tempfile_09.41_05.03.2020.pk1", true, true},
        BuildCase {Build::Zudu1b, 746, "tempfile_09.41_05.03.2020.pk1", false, true},
        BuildCase {Build::Norda, 800, "РП ЛУВА №0815-LV файл данных от 05.03.2020 09.41.tbu", true,
                   false}),
    [](const auto& info) { return profileFor(info.param.build).id.mid(10).toStdString(); });

// --- download ----------------------------------------------------------------------

TEST_F(RecorderWindow, DownloadLocksThePanelAndTheStopButtonAbandonsIt)
{
    start(Build::Zudu4);
    // Inside the 50 ms wait after the ready check: the keep-alive is due but paused.
    Look inWait {};
    // At 20 ms the ready check's 50 ms wait is still running. With 89 idle ticks the next tick has
    // a keep-alive due. The zero keep-alive count checked below shows that this tick sends nothing
    // during a transfer.
    QTimer::singleShot(20, form.get(), [&] {
        inWait = look();
        form->connection().setIdleTicks(89);
        form->onKeepAliveTick();
    });
    Look during {};
    // At the first block, a keep-alive tick and a second download click must both have no effect.
    // The stop click then ends the download.
    atFirstBlock([&] {
        during = look();
        form->onKeepAliveTick();
        form->onDownloadClicked(); // a second click does nothing meanwhile
        controlsOf(*form).stopTransferButton->click();
    });
    ui.expectMessage(QStringLiteral("Чтение регистратора остановлено. Файл не записан."));

    form->onDownloadClicked();

    expectLocked(inWait);
    expectLocked(during);
    EXPECT_FALSE(during.downloadEnabled);
    EXPECT_EQ(sim->requestCount(CMD_KEEP_ALIVE), 0);
    // One ready check and one block read: the stop was handled before block 1 was requested.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 1), 1);
    EXPECT_EQ(blockReads(), 1);
    EXPECT_TRUE(dataFiles().isEmpty());
    EXPECT_TRUE(ui.openedFolders().isEmpty());
    expectIdle();
}

TEST_F(RecorderWindow, NothingWithoutLogin)
{
    start(Build::Zudu4);
    // Access is revoked after start, so the click itself must refuse: not even the ready check
    // goes out.
    session->accessGranted = false;
    form->onDownloadClicked();
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_TRUE(dataFiles().isEmpty());
}

struct ReadyFailCase {
    const char* name;
    Fault fault;
    bool errorBox; // a link error reaches the error box; a refusal gets the message
};
void PrintTo(const ReadyFailCase& c, std::ostream* os) { *os << c.name; }

class ReadyCheckFails : public RecorderWindow,
                        public ::testing::WithParamInterface<ReadyFailCase> { };

TEST_P(ReadyCheckFails, TransfersNothingAndLeavesThePanelEnabled)
{
    const ReadyFailCase c = GetParam();
    start(Build::Zudu4);
    quickLink();
    // Only the ready check (op 1) fails, and only once.
    sim->addFault(Match {CMD_READ_BLOCK, 0, 1}, c.fault, 1);
    if (c.errorBox)
        ui.expectError();
    else
        ui.expectMessage(kNotReady);

    form->onDownloadClicked();

    // The single request is the failed ready check; no block read follows it.
    EXPECT_EQ(sim->requestCount(), 1);
    EXPECT_TRUE(dataFiles().isEmpty());
    EXPECT_TRUE(ui.openedFolders().isEmpty());
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadyCheckFails,
    ::testing::Values(ReadyFailCase {"Refused", Fault {FaultKind::RefuseAck}, false},
                      ReadyFailCase {"Mangled", Fault {FaultKind::WrongCrc}, false},
                      ReadyFailCase {"NoReply", Fault {FaultKind::NoReply}, true},
                      ReadyFailCase {"Closed", Fault {FaultKind::CloseBefore}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct AbandonCase {
    const char* name;
    Fault fault;
    const char* message;
};
void PrintTo(const AbandonCase& c, std::ostream* os) { *os << c.name; }

class DownloadAbandoned : public RecorderWindow,
                          public ::testing::WithParamInterface<AbandonCase> { };

TEST_P(DownloadAbandoned, WritesNoFileAndSaysSo)
{
    const AbandonCase c = GetParam();
    start(Build::Zudu4);
    quickLink();
    // Block 20 fails on every request.
    sim->addFault(Match {CMD_READ_BLOCK, 20, 0}, c.fault, 1000);
    ui.expectMessage(QString::fromUtf8(c.message));

    form->onDownloadClicked();

    // Blocks 0 to 19 take 20 reads, so the rest are block 20's tries: one when the link closes,
    // kTriesPerBlock otherwise.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 0) - 20,
              c.fault.kind == FaultKind::CloseBefore ? 1 : kTriesPerBlock);
    EXPECT_TRUE(dataFiles().isEmpty());
    EXPECT_TRUE(ui.openedFolders().isEmpty());
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadAbandoned,
    ::testing::Values(
        AbandonCase {"NeverAnswers", Fault {FaultKind::NoReply},
                     "Блок 20 не прочитан! Чтение регистратора прервано, файл не записан."},
        AbandonCase {"AlwaysBadCrc", Fault {FaultKind::WrongCrc},
                     "Блок 20 не прочитан! Чтение регистратора прервано, файл не записан."},
        AbandonCase {"LinkClosed", Fault {FaultKind::CloseBefore},
                     "Нет связи с прибором! Чтение регистратора прервано, файл не записан."}),
    [](const auto& info) { return std::string(info.param.name); });

// With the real 1000-ms time-out, one block in the middle of the download answers late,
// after its request has timed out and while its retry and the next blocks are asked.
// Every reply has the same size and a right CRC: only the link keeps them apart. The
// file is the device's memory byte for byte.
struct LateBlockCase {
    Build build;
    int delayMs;
};
void PrintTo(const LateBlockCase& c, std::ostream* os)
{
    *os << profileFor(c.build).id.toStdString() << ", " << c.delayMs << " ms late";
}

class LateBlockInDownload : public RecorderWindow,
                            public ::testing::WithParamInterface<LateBlockCase> { };

TEST_P(LateBlockInDownload, NeverShiftsTheFile)
{
    const LateBlockCase c = GetParam();
    const int blocks = profileFor(c.build).recorderBlocks;
    start(c.build);
    // These cases need the real 1000 ms time-out, so none of them calls quickLink.
    ASSERT_EQ(session->link.readTimeout(), 1000);
    // Block 400 lies inside every build's range, the 746-block builds included.
    constexpr int kLateBlock = 400;
    sim->addFault(Match {CMD_READ_BLOCK, kLateBlock, 0}, Fault {FaultKind::Late, 0, c.delayMs}, 1);

    form->onDownloadClicked();

    EXPECT_TRUE(ui.shown().empty());
    const QStringList files = dataFiles();
    ASSERT_EQ(files.size(), 1);
    const QByteArray file = fileBytes(session->dataFilesDir() + QLatin1Char('/') + files[0]);
    ASSERT_EQ(file.size(), blocks * kBlockSize);
    // Comparing block by block names the first wrong or shifted block in the failure message.
    for (int j = 0; j < blocks; ++j)
        ASSERT_EQ(file.mid(j * kBlockSize, kBlockSize), sim->block(j)) << "block " << j << " wrong";
    // The late block's first read timed out, so it is read twice: blocks + 1 reads in all.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 0), blocks + 1) << "the late block is asked again";
    // The second connection is the fresh one opened for the retry after the time-out.
    EXPECT_EQ(sim->connectionCount(), 2);
    expectIdle();
}

// Delays from just past one time-out to more than four, so the late reply lands during the retry
// or several blocks later.
INSTANTIATE_TEST_SUITE_P(
    Delays, LateBlockInDownload,
    ::testing::Values(LateBlockCase {Build::Zudu4, 1200}, LateBlockCase {Build::Zudu4, 2300},
                      LateBlockCase {Build::Zudu4, 3500}, LateBlockCase {Build::Zudu4, 4500},
                      LateBlockCase {Build::Zudu2w, 2300}, LateBlockCase {Build::Zudu5, 3500},
                      LateBlockCase {Build::Zudu1a, 4500}, LateBlockCase {Build::Zudu1b, 1200},
                      LateBlockCase {Build::Norda, 2300}),
    [](const auto& info) {
        return (profileFor(info.param.build).id.mid(10) + QStringLiteral("_Late")
                + QString::number(info.param.delayMs) + QStringLiteral("ms"))
            .toStdString();
    });

TEST_F(RecorderWindow, ClosingTheWindowStopsTheDownloadQuietly)
{
    start(Build::Zudu1a);
    // Closing the window at the first block must end the download with no message and no file.
    atFirstBlock([&] { form->close(); });

    form->onDownloadClicked();

    // At most two block reads get out before the close takes effect.
    EXPECT_LE(blockReads(), 2);
    EXPECT_TRUE(ui.shown().empty());
    EXPECT_TRUE(dataFiles().isEmpty());
    EXPECT_FALSE(form->recorderRunning());
}

// A click that reaches the stop button through the event loop, as the technician's does:
// the download sees it between blocks, in the builds without a wait between them too.
class StopClickQueued : public RecorderWindow, public ::testing::WithParamInterface<Build> { };

TEST_P(StopClickQueued, EndsTheDownloadBeforeItsLastBlock)
{
    const Profile& p = profileFor(GetParam());
    start(GetParam(), p.recorderBlocks);
    // singleShot with 0 queues the click, so it reaches the button only when the event loop runs
    // during the download. A direct click would not exercise that path.
    atFirstBlock([&] { QTimer::singleShot(0, controlsOf(*form).stopTransferButton, &QPushButton::click); });
    ui.expectMessage(QStringLiteral("Чтение регистратора остановлено. Файл не записан."));

    form->onDownloadClicked();

    EXPECT_GE(blockReads(), 1);
    EXPECT_LT(blockReads(), p.recorderBlocks);
    EXPECT_TRUE(dataFiles().isEmpty());
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Builds, StopClickQueued,
                         ::testing::Values(Build::Zudu4, Build::Zudu5, Build::Zudu1b),
                         [](const auto& info) {
                             // Hyphens in the profile id become underscores, since gtest names
                             // allow only letters, digits and underscores.
                             return QString(profileFor(info.param).id).replace(QLatin1Char('-'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST_F(RecorderWindow, HostileSerialNamesOnlyAPlainFileInDataFiles)
{
    start(Build::Zudu4);
    // An eight-byte serial made of dots, slashes, a backslash, a letter and a colon.
    sim->setSerial(QByteArray("../..\\x:", 8));
    const QStringList before = allFiles();

    form->onDownloadClicked();

    // The file name keeps none of the path characters, so the file stays inside the data-files
    // folder.
    const QString name = QStringLiteral("РП ЛУВА №____x_ файл данных от 05.03.2020 09.41.bbu");
    ASSERT_EQ(dataFiles(), QStringList {name});
    // Comparing all files before and after shows the download created exactly one file, at the
    // expected path.
    QStringList added = allFiles();
    for (const QString& f : before)
        added.removeAll(f);
    EXPECT_EQ(added, QStringList {session->dataFilesDir() + QLatin1Char('/') + name});
    // The image itself keeps the raw serial bytes at kImageSerialOffset; only the file name is
    // changed.
    EXPECT_EQ(fileBytes(added.value(0)).mid(kImageSerialOffset, kSerialSize), QByteArray("../..\\x:"));
}

TEST_F(RecorderWindow, SecondDownloadInTheSameMinuteReplacesTheFirst)
{
    start(Build::Zudu2w);
    form->onDownloadClicked();
    sim->setBlock(100, QByteArray(kBlockSize, '\x5C'));
    // 20 seconds later it is still 09.41, so the second download gets the same file name.
    ui.setNow(kNow.addSecs(20));
    form->onDownloadClicked();

    // A single file holding the changed memory shows that the second write replaced the first
    // instead of adding a file.
    ASSERT_EQ(dataFiles().size(), 1);
    EXPECT_EQ(fileBytes(session->dataFilesDir() + QLatin1Char('/') + dataFiles().front()),
              sim->memory());
}

TEST_F(RecorderWindow, FileThatCannotBeWrittenIsReportedAndThePanelComesBack)
{
    start(Build::Zudu5);
    // A plain file where the folder should be.
    ASSERT_TRUE(QDir(session->dataFilesDir()).removeRecursively());
    {
        // A plain file at the folder's path makes writing the data file fail.
        QFile blocker(session->dataFilesDir());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ui.expectMessage();

    form->onDownloadClicked();

    ASSERT_EQ(ui.shown().size(), 1u);
    // Only the start is fixed: the heading, the failed path and a line break. Whatever follows is
    // left open, hence startsWith.
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("Не удалось записать файл данных!\n")
                                              + session->dataFilesDir()
                                              + QStringLiteral("/tempfile_09.41_05.03.2020.pk1\n")))
        << ui.shown()[0].text.toStdString();
    EXPECT_TRUE(ui.openedFolders().isEmpty());
    expectIdle();
}

// --- upload (2018 builds) --------------------------------------------------------------

class RecorderUploadWindow : public RecorderWindow {
protected:
    // Every upload test uses Zudu1a with a 746-block simulator.
    void SetUp() override { start(Build::Zudu1a, 746); }
    QString writeFile(const QByteArray& bytes)
    {
        // Stores the upload source in the temporary folder under a data-file name, outside the
        // data-files folder.
        const QString path = dir.filePath(QStringLiteral("tempfile_10.00_01.02.2020.pk1"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // 746 blocks of 528 bytes make 393888 bytes, the size quoted in the short-file message.
    static constexpr int kImage = 746 * kBlockSize;
};

struct WholeFileCase {
    const char* name;
    int extra; // bytes after the image
};
void PrintTo(const WholeFileCase& c, std::ostream* os) { *os << c.name; }

class UploadWholeFile : public RecorderUploadWindow,
                        public ::testing::WithParamInterface<WholeFileCase> { };

TEST_P(UploadWholeFile, WritesTheImageIntoTheDeviceUnderThePanelLock)
{
    const QByteArray bytes = randomBytes(kImage + GetParam().extra);
    ui.expectOpenFile(writeFile(bytes));
    Look during {};
    // Records the widget state at the first block written, to check the lock during an upload.
    atFirstBlock([&] { during = look(); });

    form->onUploadClicked();

    // ui.shown also records the file chooser, so one entry means the chooser was shown and no
    // message followed.
    ASSERT_EQ(ui.shown().size(), 1u) << "no message after a good upload";
    // The chooser's filter text.
    EXPECT_EQ(ui.shown()[0].text, QStringLiteral("Файлы данных (*.pk1)"));
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK, 0), 746);
    // Only the first kImage bytes reach the device, whatever follows them in the file.
    EXPECT_EQ(sim->memory(), bytes.left(kImage));
    expectLocked(during);
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Files, UploadWholeFile,
                         ::testing::Values(WholeFileCase {"Exact", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderUploadWindow, RefusedAcknowledgementIsRetriedAndTheUploadCompletes)
{
    quickLink();
    sim->addFault(Match {CMD_WRITE_BLOCK, 7, 0}, Fault {FaultKind::RefuseAck}, 1);
    const QByteArray bytes = randomBytes(kImage);
    ui.expectOpenFile(writeFile(bytes));

    form->onUploadClicked();

    EXPECT_EQ(ui.shown().size(), 1u);
    // 746 writes plus the one repeat of block 7.
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK, 0), 747);
    EXPECT_EQ(sim->memory(), bytes);
}

TEST_F(RecorderUploadWindow, ShortFileIsRefusedBeforeAnythingIsSent)
{
    // One byte short of the image, 393887 of 393888, as the message states.
    ui.expectOpenFile(writeFile(randomBytes(kImage - 1)));
    ui.expectMessage(
        QStringLiteral("Файл данных короче образа регистратора (393887 байт из 393888)! "
                       "В прибор ничего не записано."));
    const QByteArray memory = sim->memory();

    form->onUploadClicked();

    // The short file is refused before the ready check, so the device sees no request at all.
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_EQ(sim->memory(), memory);
    expectIdle();
}

TEST_F(RecorderUploadWindow, MissingFileIsReported)
{
    const QString path = dir.filePath(QStringLiteral("gone.pk1"));
    ui.expectOpenFile(path);
    ui.expectMessage();

    form->onUploadClicked();

    // Two entries: the file chooser, then the open failure.
    ASSERT_EQ(ui.shown().size(), 2u);
    EXPECT_TRUE(
        ui.shown()[1].text.startsWith(QStringLiteral("Не удалось открыть файл данных!\n") + path));
    EXPECT_EQ(sim->requestCount(), 0);
}

TEST_F(RecorderUploadWindow, CancelledChooserSendsNothing)
{
    ui.expectOpenFile(QString());
    form->onUploadClicked();
    EXPECT_EQ(sim->requestCount(), 0);
    expectIdle();
}

struct UploadEndCase {
    const char* name;
    std::optional<Fault> fault; // at block 3; none: the stop button at block 1
    const char* message;
};
void PrintTo(const UploadEndCase& c, std::ostream* os) { *os << c.name; }

class UploadEnds : public RecorderUploadWindow,
                   public ::testing::WithParamInterface<UploadEndCase> { };

TEST_P(UploadEnds, IsReportedWithTheBlocksWritten)
{
    const UploadEndCase c = GetParam();
    quickLink();
    if (c.fault)
        sim->addFault(Match {CMD_WRITE_BLOCK, 3, 0}, *c.fault, 1000);
    else
        atFirstBlock([&] { controlsOf(*form).stopTransferButton->click(); });
    ui.expectOpenFile(writeFile(randomBytes(kImage)));
    ui.expectMessage(QString::fromUtf8(c.message));

    form->onUploadClicked();

    // Writes beyond the blocks already done: blocks 0 to 2 before the fault at block 3, or one
    // write before the stop at the first block. What remains is 0 after a stop, 1 after a closed
    // link and kTriesPerBlock after refusals.
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK, 0) - (c.fault ? 3 : 1),
              !c.fault                                      ? 0
                  : c.fault->kind == FaultKind::CloseBefore ? 1
                                                            : kTriesPerBlock);
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UploadEnds,
    ::testing::Values(
        UploadEndCase {"AlwaysRefused", Fault {FaultKind::RefuseAck},
                       "Прибор не принял блок 3! Запись файла в прибор прервана. Записано "
                       "блоков: 3 из 746."},
        UploadEndCase {
            "LinkClosed", Fault {FaultKind::CloseBefore},
            "Нет связи с прибором! Запись файла в прибор прервана. Записано блоков: 3 из 746."},
        UploadEndCase {"Stopped", std::nullopt,
                       "Запись файла в прибор остановлена. Записано блоков: 1 из 746."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace luva::test
