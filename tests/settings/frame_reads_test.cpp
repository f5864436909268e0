// The settings window's reads and writes against the simulated limiter: the journal
// read when the window opens, what each read does after a CRC mismatch and after a
// link error in each build (caption, page, message, the poll), the confirmation and
// the technician's name of every write.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "link/crc8.h"
#include "frame_fixture.h"
#include "link/frame.h"
#include "settings/journalpage.h"
#include "monitoringcontrols.h"
#include "service/monitoring.h"
#include "pipelayer/pipelayerwindows.h"
#include "scriptedui.h"
#include "settings/settingsframe.h"
#include "shell/windowset.h"

namespace luva::test {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

const QString kGood = QStringLiteral("Изменение параметров");
const QString kCrcLead = QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ");

QString journalText(SettingsWindow& w, const char* edit)
{
    return w.journal()->edit(QString::fromLatin1(edit))->text();
}

// The journal block of the simulated limiter, as its page shows it.
void expectSimulatorJournal(SettingsWindow& w)
{
    EXPECT_EQ(journalText(w, "eChangeRTC"), QStringLiteral("02.04.2024  10:15 Лапкин"));
    EXPECT_EQ(journalText(w, "eChangePassport"), QStringLiteral("05.03.2020  14:40 Мирошкина"));
    EXPECT_EQ(journalText(w, "eProgramChange"), QStringLiteral("18.09.2023  09:05 Тарасюк"));
    EXPECT_EQ(journalText(w, "eNormChange"), QStringLiteral("02.04.2024  11:30 Лапкин"));
}

void expectJournalEmpty(SettingsWindow& w)
{
    for (const char* e : {"eChangeRTC", "eChangePassport", "eProgramChange", "eNormChange"})
        EXPECT_EQ(journalText(w, e), QString()) << e;
}

using JournalTest = FrameTest;

TEST_F(JournalTest, OpeningReadsBlock7AndShowsItsFourRecords)
{
    open(Build::Zudu4);
    window->showSheet(QStringLiteral("tsIndent"));
    window->show();
    // CRC-8 (register 0xFF, polynomial 0x31, MSB first) over 0B 01 07 00 00 10 02, the
    // register after each byte: 46 AA B0 BF 91 4B B5.
    ASSERT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(sim->requests()[0].bytes, hex("0B 01 07 00 00 10 02 B5 0D 0A"));
    expectSimulatorJournal(*window);
    EXPECT_EQ(window->windowTitle(), kGood);
    EXPECT_TRUE(window->captionTimer()->isActive());
    window->close();
    EXPECT_FALSE(window->captionTimer()->isActive());
}

TEST_F(JournalTest, ARecordWithoutAValidStampShowsABlankAndTheName)
{
    QByteArray block = sim->block(7);
    block.replace(42, 5, hex("3C 0A 0E 0C 1A")); // minute 60
    block.replace(79, 37, QByteArray(37, '\0'));
    block.replace(116, 5, hex("1E 0A 0E 0C 1A"));
    // a name of all 32 bytes ends where its field ends
    block.replace(10, 32, QByteArray(32, char(0xC0)));
    sim->setBlock(7, block);
    open(Build::Zudu4);
    window->show();
    EXPECT_EQ(journalText(*window, "eChangePassport"), QStringLiteral(" Мирошкина"));
    EXPECT_EQ(journalText(*window, "eProgramChange"), QStringLiteral(" "));
    EXPECT_EQ(journalText(*window, "eNormChange"), QStringLiteral("14.12.2026  10:30 Лапкин"));
    EXPECT_EQ(journalText(*window, "eChangeRTC"),
              QStringLiteral("02.04.2024  10:15 ") + QString(32, QChar(0x0410)));
    window->close();
}

TEST_F(JournalTest, ClosingEmptiesThePageAndReopeningReadsAfresh)
{
    open(Build::Norda);
    window->show();
    window->showSheet(QStringLiteral("tsTime"));
    window->clockTimer()->start();
    window->close();
    EXPECT_FALSE(window->clockTimer()->isActive());
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    expectJournalEmpty(*window);

    window->show();
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK), 2);
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    expectSimulatorJournal(*window);
    window->close();
}

TEST_F(JournalTest, ACrcMismatchSetsTheCaptionOnlyAndLeavesThePollStopped)
{
    open(Build::Zudu4);
    switchPollOn();
    sim->addFault({CMD_READ_BLOCK, 7}, {sim::FaultKind::WrongCrc});
    ScriptedUi ui; // no box
    window->showSheet(QStringLiteral("tsTime"));
    window->pageButton(QStringLiteral("tsNone"))->click();
    EXPECT_TRUE(window->windowTitle().startsWith(kCrcLead));
    // the journal button makes its page active after a read that raised no error
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    // nothing of the spoilt block is shown
    expectJournalEmpty(*window);
    EXPECT_FALSE(pollRunning());
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(JournalTest, ALinkErrorGoesToTheErrorBoxAndTheButtonLeavesThePage)
{
    open(Build::Zudu4);
    switchPollOn();
    window->pageButton(QStringLiteral("tsNone"))->click();
    expectSimulatorJournal(*window);
    window->showSheet(QStringLiteral("tsOptions"));
    sim->addFault({CMD_READ_BLOCK, 7}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        ui.expectError();
        window->pageButton(QStringLiteral("tsNone"))->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsOptions"));
    expectJournalEmpty(*window);
    EXPECT_FALSE(pollRunning());
}

TEST_F(JournalTest, AnOpeningWhoseReadFailsShowsTheErrorAndStartsNoTimer)
{
    open(Build::Zudu4);
    sim->addFault({CMD_READ_BLOCK, 7}, {sim::FaultKind::NoReply});
    ScriptedUi ui;
    ui.expectError();
    window->show();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(window->captionTimer()->isActive());
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    window->close();
}

// What each read of the window does after a CRC mismatch and after a link error, each
// read made by what the technician presses for it: the page's left button, the mode's
// tab, the tab of the sheet "Настройки", the journal button.
enum class Fault { Crc, Error };

struct ReadCase {
    const char* name;
    Build build;
    ReadKind kind;
    BlockId block;
    Fault fault;
    const char* sheetAfter; // the active page after the read
    const char* message;    // the box shown; nullptr: none
    bool pollRunsAfter;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const char* const kModeCrc = "Режим не загружен! Повторите действие ещё раз.";
const char* const kModeError = "Режим не загружен! Повторите действие ещё раз. Если не поможет, то "
                               "перезапустите прибор ЛУВА.";
const char* const kNormError = "Нормировки не загружены! Повторите действие ещё раз. Если не "
                               "поможет, то перезапустите прибор ЛУВА.";
const char* const kIdentError = "Информация не загружена! Повторите действие ещё раз. Если не "
                                "поможет, то перезапустите прибор ЛУВА.";
const char* const kOptionsError = "Настройки не загружены! Повторите действие ещё раз. Если не "
                                  "поможет, то перезапустите прибор ЛУВА.";

// The request of a read of a block, as the limiter receives it: the calibration table
// and the mode blocks name no length, the others 528 bytes.
QByteArray readRequest(BlockId block)
{
    switch (blockNumber(block)) {
    case 0: return hex("0B 01 00 00 00 00 00 E2 0D 0A");
    case 1: return hex("0B 01 01 00 00 00 00 31 0D 0A");
    case 2: return hex("0B 01 02 00 00 00 00 75 0D 0A");
    case 3: return hex("0B 01 03 00 00 00 00 A6 0D 0A");
    case 4: return hex("0B 01 04 00 00 00 00 FD 0D 0A");
    case 5: return hex("0B 01 05 00 00 10 02 22 0D 0A");
    case 6: return hex("0B 01 06 00 00 10 02 66 0D 0A");
    case 7: return hex("0B 01 07 00 00 10 02 B5 0D 0A");
    default: return {};
    }
}

using B = Build;
using K = ReadKind;
using I = BlockId;
constexpr auto C = Fault::Crc;
constexpr auto E = Fault::Error;

// Before each read the poll runs. A left button is pressed on tsTime: the mode's shows its
// page before it reads, the global settings' after a read that did not mismatch. A mode
// other than the first is read by its tab on tsRegim, the sheet "Настройки" by its tab on
// tsNormir. A failed read leaves the page where it is; a mismatch shows tsNone.
const ReadCase kReads[] = {
    {"zudu4_mode_crc", B::Zudu4, K::Mode, I::Mode1, C, "tsNone", kModeCrc, false},
    {"zudu4_mode_error", B::Zudu4, K::Mode, I::Mode2, E, "tsRegim", kModeError, false},
    {"zudu4_norm_crc", B::Zudu4, K::NormTable, I::NormTable, C, "tsNone", nullptr, false},
    {"zudu4_norm_error", B::Zudu4, K::NormTable, I::NormTable, E, "tsTime", kNormError, true},
    {"zudu4_ident_crc", B::Zudu4, K::Ident, I::Ident, C, "tsNone", nullptr, false},
    {"zudu4_ident_error", B::Zudu4, K::Ident, I::Ident, E, "tsTime", kIdentError, true},
    {"zudu4_options_crc", B::Zudu4, K::Options, I::Options, C, "tsNone", nullptr, false},
    {"zudu4_options_error", B::Zudu4, K::Options, I::Options, E, "tsOptions", kOptionsError, true},
    {"zudu4_sheet_crc", B::Zudu4, K::OptionsSheet, I::Options, C, "tsNone", nullptr, true},
    {"zudu4_sheet_error", B::Zudu4, K::OptionsSheet, I::Options, E, "tsNormir", kOptionsError, true},
    {"norda_mode_crc", B::Norda, K::Mode, I::Mode1, C, "tsNone", kModeCrc, false},
    {"norda_mode_error", B::Norda, K::Mode, I::Mode1, E, "tsRegim", kModeError, false},
    {"norda_norm_error", B::Norda, K::NormTable, I::NormTable, E, "tsTime", kNormError, true},
    {"norda_ident_error", B::Norda, K::Ident, I::Ident, E, "tsTime", kIdentError, true},
    {"zudu2w_mode_crc", B::Zudu2w, K::Mode, I::Mode2, C, "tsNone", kModeCrc, false},
    {"zudu2w_mode_error", B::Zudu2w, K::Mode, I::Mode1, E, "tsRegim", kModeError, false},
    {"zudu2w_norm_error", B::Zudu2w, K::NormTable, I::NormTable, E, "tsTime", kNormError, true},
    {"zudu2w_ident_error", B::Zudu2w, K::Ident, I::Ident, E, "tsTime", kIdentError, true},
    {"zudu2w_options_error", B::Zudu2w, K::Options, I::Options, E, "tsOptions", kOptionsError, true},
    {"zudu2w_sheet_error", B::Zudu2w, K::OptionsSheet, I::Options, E, "tsNormir", kOptionsError, true},
    {"zudu5_mode_crc", B::Zudu5, K::Mode, I::Mode3, C, "tsNone", kModeCrc, false},
    {"zudu5_mode_error", B::Zudu5, K::Mode, I::Mode1, E, "tsRegim", kModeError, false},
    {"zudu5_norm_crc", B::Zudu5, K::NormTable, I::NormTable, C, "tsNone", nullptr, false},
    {"zudu5_norm_error", B::Zudu5, K::NormTable, I::NormTable, E, "tsTime", kNormError, true},
    {"zudu5_ident_error", B::Zudu5, K::Ident, I::Ident, E, "tsTime", kIdentError, true},
    {"zudu5_options_error", B::Zudu5, K::Options, I::Options, E, "tsOptions", kOptionsError, true},
    {"zudu5_sheet_error", B::Zudu5, K::OptionsSheet, I::Options, E, "tsNormir", kOptionsError, true},
    {"zudu1a_mode_error", B::Zudu1a, K::Mode, I::Mode1, E, "tsRegim", kModeError, false},
    {"zudu1a_ident_crc", B::Zudu1a, K::Ident, I::Ident, C, "tsNone", nullptr, false},
    {"zudu1a_norm_error", B::Zudu1a, K::NormTable, I::NormTable, E, "tsTime", kNormError, true},
    {"zudu1b_mode_crc", B::Zudu1b, K::Mode, I::Mode1, C, "tsNone", kModeCrc, false},
    {"zudu1b_options_error", B::Zudu1b, K::Options, I::Options, E, "tsOptions", kOptionsError, true},
    {"zudu4_journal_crc", B::Zudu4, K::LastOps, I::LastOps, C, "tsNone", nullptr, false},
};

// The settings window with every page its build installs, the reads made by the
// controls the technician uses.
class PageReadTest : public FrameTest {
protected:
    void TearDown() override
    {
        window.reset();
        others.clear();
        FrameTest::TearDown();
    }

    void openPages(Build build)
    {
        if (profileFor(build).layouts.mode == ModeLayout::Pipelayer) {
            sim::DeviceSimulator::Options options;
            options.modes = sim::ModeContent::Pipelayer;
            options.statusSize = 32;
            restartSimulator(options);
        }
        open(build);
        if (profileFor(build).layouts.mode == ModeLayout::Pipelayer) {
            installPipelayerWindows(*session, nullptr, window.get(), nullptr, others);
        }
    }

    QTabBar* modeTabs() const { return window->findChild<QTabBar*>(QStringLiteral("TabControl1")); }
    QTabWidget* calibrationTabs() const
    {
        return window->findChild<QTabWidget*>(QStringLiteral("sPageControl3"));
    }
    QWidget* settingsSheet() const { return window->findChild<QWidget*>(QStringLiteral("sTabSheet2")); }

    // Takes the window to where the read's control is, with good reads where needed.
    void goToControl(ReadKind kind, BlockId block)
    {
        switch (kind) {
        case ReadKind::Mode:
            if (block == BlockId::Mode1) {
                window->showSheet(QStringLiteral("tsTime"));
                return;
            }
            window->pageButton(QStringLiteral("tsRegim"))->click(); // the first mode, read well
            ASSERT_EQ(window->currentSheet(), QStringLiteral("tsRegim"));
            return;
        case ReadKind::OptionsSheet:
            window->pageButton(QStringLiteral("tsNormir"))->click(); // the table, read well
            ASSERT_EQ(window->currentSheet(), QStringLiteral("tsNormir"));
            ASSERT_NE(calibrationTabs(), nullptr);
            calibrationTabs()->setCurrentIndex(0); // the table's sheet
            return;
        default:
            window->showSheet(QStringLiteral("tsTime"));
            return;
        }
    }

    // What the technician presses for the read.
    void press(ReadKind kind, BlockId block)
    {
        switch (kind) {
        case ReadKind::Mode:
            if (block == BlockId::Mode1)
                window->pageButton(QStringLiteral("tsRegim"))->click();
            else
                modeTabs()->setCurrentIndex(blockNumber(block) - 1); // as a click on the tab
            return;
        case ReadKind::NormTable:
            window->pageButton(QStringLiteral("tsNormir"))->click();
            return;
        case ReadKind::Ident:
            window->pageButton(QStringLiteral("tsIndent"))->click();
            return;
        case ReadKind::Options:
            window->pageButton(QStringLiteral("tsOptions"))->click();
            return;
        case ReadKind::OptionsSheet:
            calibrationTabs()->setCurrentWidget(settingsSheet()); // as a click on the tab
            return;
        case ReadKind::LastOps:
            window->pageButton(QStringLiteral("tsNone"))->click();
            return;
        case ReadKind::Clock:
            break;
        }
        FAIL() << "no control reads this";
    }

    // The same read again, after the first one failed.
    void pressAgain(ReadKind kind, BlockId block)
    {
        if (kind == ReadKind::Mode) {
            // the tab stays selected: the left button reads it
            window->pageButton(QStringLiteral("tsRegim"))->click();
        } else if (kind == ReadKind::OptionsSheet) {
            window->pageButton(QStringLiteral("tsNormir"))->click();
            calibrationTabs()->setCurrentIndex(0);
            sim->clearRecord();
            press(kind, block);
        } else {
            press(kind, block);
        }
    }

    // The outcome of the block's last read as the store holds it; the simulator spoils a
    // CRC by sending it inverted.
    ReadOutcome lastRead(BlockId block) const
    {
        ReadOutcome outcome;
        switch (session->store->state(block)) {
        case BlockState::Read:
            outcome.status = ReadStatus::Read;
            break;
        case BlockState::CrcMismatch:
            outcome.status = ReadStatus::CrcMismatch;
            outcome.computedCrc = crc8(session->store->bytes(block));
            outcome.receivedCrc = std::uint8_t(~outcome.computedCrc);
            break;
        default:
            outcome.status = ReadStatus::Failed;
            break;
        }
        return outcome;
    }

    void expectOneRead(BlockId block)
    {
        const std::vector<sim::ReceivedRequest> requests = sim->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].bytes.toHex(' ').toStdString(), readRequest(block).toHex(' ').toStdString());
    }

    WindowSet others;
};

class ReadRules : public PageReadTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRules, CaptionPageMessageAndPollFollowTheBuildsRule)
{
    const ReadCase& c = GetParam();
    openPages(c.build);
    window->pageButton(QStringLiteral("tsNone"))->click(); // a good journal read first
    {
        ScriptedUi quiet;
        goToControl(c.kind, c.block);
    }
    switchPollOn();
    ASSERT_TRUE(pollRunning());
    const int n = blockNumber(c.block);
    if (c.fault == Fault::Crc)
        sim->addFault({CMD_READ_BLOCK, n}, {sim::FaultKind::WrongCrc});
    else
        sim->addFault({CMD_READ_BLOCK, n}, {sim::FaultKind::NoReply});
    sim->clearRecord();

    {
        ScriptedUi ui;
        if (c.message)
            ui.expectMessage(QString::fromUtf8(c.message));
        press(c.kind, c.block);
        EXPECT_EQ(ui.pending(), 0);
    }
    expectOneRead(c.block);
    const ReadOutcome outcome = lastRead(c.block);
    EXPECT_EQ(outcome.status, c.fault == Fault::Crc ? ReadStatus::CrcMismatch : ReadStatus::Failed);
    EXPECT_EQ(window->currentSheet(), QString::fromLatin1(c.sheetAfter));
    EXPECT_EQ(pollRunning(), c.pollRunsAfter);
    if (c.fault == Fault::Crc) {
        EXPECT_NE(outcome.computedCrc, outcome.receivedCrc);
        const QString lead = c.build == Build::Zudu5 && c.kind == ReadKind::Mode
                                 ? QStringLiteral("Ошибка CRC по прямой связи!   ")
                                 : kCrcLead;
        const auto hex2 = [](std::uint8_t v) {
            return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        };
        EXPECT_EQ(window->windowTitle(), lead + hex2(outcome.computedCrc) + QStringLiteral(" и ")
                                             + hex2(outcome.receivedCrc));
        // the page that a mismatch shows is empty
        if (QString::fromLatin1(c.sheetAfter) == QLatin1String("tsNone"))
            expectJournalEmpty(*window);
    } else {
        EXPECT_EQ(window->windowTitle(), kGood); // the caption of the last good read stays
    }
    // a good read of the same block afterwards restarts the poll and sets the caption
    ScriptedUi quiet;
    sim->clearRecord();
    pressAgain(c.kind, c.block);
    expectOneRead(c.block);
    EXPECT_TRUE(lastRead(c.block).ok());
    EXPECT_EQ(window->windowTitle(), kGood);
    EXPECT_EQ(pollRunning(), c.kind != ReadKind::Clock);
}

INSTANTIATE_TEST_SUITE_P(Builds, ReadRules, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageReadTest, AfterAMismatchLeftThePollStoppedAFailedCalibrationReadRestartsIt)
{
    open(Build::Zudu4);
    switchPollOn();
    sim->addFault({CMD_READ_BLOCK, 7}, {sim::FaultKind::WrongCrc});
    window->pageButton(QStringLiteral("tsNone"))->click();
    EXPECT_FALSE(pollRunning());
    sim->addFault({CMD_READ_BLOCK, 1}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        ui.expectMessage(QString::fromUtf8(kModeError));
        window->pageButton(QStringLiteral("tsRegim"))->click();
    }
    EXPECT_FALSE(pollRunning());
    sim->addFault({CMD_READ_BLOCK, 0}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        ui.expectMessage(QString::fromUtf8(kNormError));
        window->pageButton(QStringLiteral("tsNormir"))->click();
    }
    EXPECT_TRUE(pollRunning());
}

TEST_F(FrameTest, AClockMismatchShowsTheEmptyJournalPage)
{
    open(Build::Zudu4);
    window->readLastOperations();
    window->showSheet(QStringLiteral("tsTime"));
    ReadOutcome mismatch;
    mismatch.status = ReadStatus::CrcMismatch;
    mismatch.computedCrc = 0x3A;
    mismatch.receivedCrc = 0x07;
    ScriptedUi ui; // no box
    EXPECT_FALSE(window->finishRead(ReadKind::Clock, mismatch));
    EXPECT_EQ(window->windowTitle(), kCrcLead + QStringLiteral("3A и 07"));
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    expectJournalEmpty(*window);
}

// Writes: the confirmation, and what a write that did not go through says.
using WriteTest = FrameTest;

TEST_F(WriteTest, WithConfirmationOffNoBoxIsShownAndTheWriteGoesOut)
{
    open(Build::Zudu4);
    ASSERT_TRUE(session->store->read(BlockId::Mode1).ok());
    session->confirmWrites = false;
    ScriptedUi ui; // no box
    EXPECT_TRUE(window->reportWrite(session->store->write(BlockId::Mode1)));
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 1);
}

TEST_F(WriteTest, AnsweringNoSendsNothing)
{
    open(Build::Zudu4);
    ASSERT_TRUE(session->store->read(BlockId::Mode1).ok());
    sim->clearRecord();
    session->confirmWrites = true;
    ScriptedUi ui;
    ui.expectYesNo(false, QStringLiteral("Внимание!"));
    const WriteOutcome outcome = session->store->write(BlockId::Mode1);
    EXPECT_EQ(outcome.status, WriteStatus::Cancelled);
    EXPECT_TRUE(window->reportWrite(outcome)); // no message either
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, QStringLiteral("Подтвердждаете запись данных в прибор? "));
    EXPECT_EQ(sim->requestCount(), 0);
}

TEST_F(WriteTest, TheWindowsOwnConfirmationAsksTheSameBox)
{
    open(Build::Zudu4);
    ScriptedUi ui;
    ui.expectYesNo(true, QStringLiteral("Внимание!"));
    ui.expectYesNo(false, QStringLiteral("Внимание!"));
    EXPECT_TRUE(window->confirmDeviceWrite());
    EXPECT_FALSE(window->confirmDeviceWrite());
    EXPECT_EQ(ui.shown()[1].text, QStringLiteral("Подтвердждаете запись данных в прибор? "));
}

TEST_F(WriteTest, ARefusedOrUnbackedWriteSaysSo)
{
    open(Build::Zudu4);
    session->confirmWrites = false;
    sim->addFault({CMD_READ_BLOCK, 1}, {sim::FaultKind::WrongCrc});
    {
        ScriptedUi ui;
        ui.expectMessage();
        window->pageButton(QStringLiteral("tsRegim"))->click();
    }
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectError(); // no good read of block 1 stands behind the write
        EXPECT_FALSE(window->reportWrite(session->store->write(BlockId::Mode1)));
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);

    window->pageButton(QStringLiteral("tsRegim"))->click();
    ASSERT_TRUE(session->store->canWrite(BlockId::Mode1));
    sim->addFault({CMD_WRITE_BLOCK, 1}, {sim::FaultKind::RefuseAck});
    {
        ScriptedUi ui;
        ui.expectError();
        EXPECT_FALSE(window->reportWrite(session->store->write(BlockId::Mode1)));
        EXPECT_EQ(ui.pending(), 0);
    }
    // still writable: the write can be repeated
    EXPECT_TRUE(session->store->canWrite(BlockId::Mode1));
    ScriptedUi quiet;
    EXPECT_TRUE(window->reportWrite(session->store->write(BlockId::Mode1)));
}

TEST_F(WriteTest, TheTechniciansNameFollowsTheDataIn32Bytes)
{
    struct Case {
        const char* name;
        QString technician;
        QByteArray bytes;
    } cases[] = {
        // 40 Cyrillic letters: the first 32 go, as code page 1251
        {"forty", QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежз"),
         hex("C0C1C2C3C4C5C6C7C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF")},
        {"five", QStringLiteral("Лапин"),
         hex("CBE0EFE8ED000000000000000000000000000000000000000000000000000000")},
        {"none", QString(), QByteArray(32, '\0')},
    };
    open(Build::Zudu4);
    ASSERT_TRUE(session->store->read(BlockId::Mode1).ok());
    for (const Case& c : cases) {
        session->technicianName = c.technician;
        sim->clearRecord();
        ASSERT_TRUE(session->store->write(BlockId::Mode1).ok()) << c.name;
        ASSERT_EQ(sim->requests().size(), 1u) << c.name;
        const QByteArray packet = sim->requests()[0].packet;
        ASSERT_EQ(packet.size(), 563) << c.name;
        EXPECT_EQ(packet.mid(528, 32).toHex(), c.bytes.toHex()) << c.name;
    }
}

TEST_F(FrameTest, ShowNonePageAfterAFailedReadShowsTheJournalPageEmpty)
{
    open(Build::Zudu4);
    window->pageButton(QStringLiteral("tsNone"))->click();
    expectSimulatorJournal(*window);
    window->showSheet(QStringLiteral("tsNormir"));
    sim->addFault({CMD_READ_BLOCK, 0}, {sim::FaultKind::WrongCrc});
    ScriptedUi ui;
    window->pageButton(QStringLiteral("tsNormir"))->click();
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    expectJournalEmpty(*window);
}

TEST_F(FrameTest, ShowErrorDlgShowsTheTextInTheErrorBox)
{
    open(Build::Zudu4);
    ScriptedUi ui;
    ui.expectError(QStringLiteral("Ошибка в <b>режиме</b>"));
    window->showErrorDlg(QStringLiteral("Ошибка в <b>режиме</b>"));
    EXPECT_EQ(ui.pending(), 0);
}

} // namespace
} // namespace luva::test

namespace luva::test {
namespace {

// The monitoring window's lamp and poll follow the settings window's reads.
TEST_F(FrameTest, TheMonitoringLampStaysRedAfterAMismatchAndTurnsGreenWhenAReadResumes)
{
    open(Build::Zudu4);
    MonitoringWindow monitoring(*session);
    controlsOf(monitoring).pollingCheck->click();
    ASSERT_TRUE(controlsOf(monitoring).pollingCheck->isChecked());
    ASSERT_TRUE(pollRunning());
    sim->addFault({CMD_READ_BLOCK, 1}, {sim::FaultKind::WrongCrc});
    {
        ScriptedUi ui;
        ui.expectMessage(QString::fromUtf8(kModeCrc));
        window->pageButton(QStringLiteral("tsRegim"))->click();
    }
    EXPECT_EQ(controlsOf(monitoring).receiveLamp->colour(), QColor(255, 0, 0));
    EXPECT_FALSE(pollRunning());
    EXPECT_TRUE(controlsOf(monitoring).pollingCheck->isChecked());

    sim->addFault({CMD_READ_BLOCK, 0}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        ui.expectMessage(QString::fromUtf8(kNormError));
        window->pageButton(QStringLiteral("tsNormir"))->click();
    }
    EXPECT_EQ(controlsOf(monitoring).receiveLamp->colour(), QColor(0, 255, 0));
    EXPECT_TRUE(pollRunning());
    controlsOf(monitoring).pollingCheck->click();
}

} // namespace
} // namespace luva::test

namespace luva::test {
namespace {

// The close rules run also when Escape closes the window.
TEST_F(JournalTest, EscapeRunsTheCloseRules)
{
    open(Build::Zudu4);
    window->show();
    window->showSheet(QStringLiteral("tsOptions"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->captionTimer()->isActive());
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    expectJournalEmpty(*window);

}

} // namespace
} // namespace luva::test
