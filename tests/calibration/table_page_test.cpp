// The calibration table page against the simulated limiter: the frames of the table's
// read and write per build, the list shown from a fixture table, the row editor's
// refusals, the list following the shared cache, and the write's refusals and button.
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWheelEvent>
#include <QTreeWidget>

#include "bytes.h"
#include "link/frame.h"
#include "../settings/frame_fixture.h"
#include "locales.h"
#include "settings/normpage.h"
#include "blocks/normwrite.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// Parses hex text; fromHex skips the spaces, which lets the frames below be written byte by byte.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');
// The read request expected for the calibration table, compared byte for byte with what the
// simulator received.
const char* const kReadFrame = "0B 01 00 00 00 00 00 E2 0D 0A";
// The header frame expected before the table packet on every build.
const char* const kWriteHeader = "0B 02 00 00 01 31 02 79 0D 0A";
// The refusal shown when a write or an apply is tried with no good read in the cache.
const QString kNotRead = QStringLiteral("Нормировки не загружены! Сначала прочитайте нормировки из прибора.");
const QString kReadError = QStringLiteral(
    "Нормировки не загружены! Повторите действие ещё раз. Если не поможет, то перезапустите прибор ЛУВА.");

// A table of no pattern whose bytes 72..74 are not the write mark.
QByteArray deviceTable()
{
    // Random contents catch any byte the write would alter beyond the mark at 72..74.
    QByteArray t = randomBytes(kBlockSize);
    t.replace(72, 3, hex("09 08 07"));
    return t;
}

// Adds helpers that open the settings window at its calibration page, read the table through the
// page's button, and inspect the tree's rows, the editor and the shared block cache.
class NormPageTest : public FrameTest {
protected:
    void openPage(Build build)
    {
        open(build);
        // The technician name goes into the 32-byte field sent after the table on each write.
        session->technicianName = QStringLiteral("Лапкин");
        page = window->findChild<NormPage*>();
        ASSERT_NE(page, nullptr);
    }

    // Reads through the sheet's page button, the path a user takes, unlike readCalibrationTable,
    // which the tests use for another window's refresh.
    void readTable() { window->pageButton(QStringLiteral("tsNormir"))->click(); }

    // All column texts of a top-level row, or an empty list when the row does not exist, so a
    // short table fails a comparison instead of crashing.
    QStringList row(int r) const
    {
        QStringList texts;
        QTreeWidgetItem* item = page->list()->topLevelItem(r);
        if (!item)
            return texts;
        for (int c = 0; c < page->list()->columnCount(); ++c)
            texts << item->text(c);
        return texts;
    }

    // Selects the row and opens the editor; the assertion stops the test if the editor stays
    // hidden, as it does when there is no current row.
    void editRow(int r)
    {
        page->list()->setCurrentItem(page->list()->topLevelItem(r));
        page->openEditor();
        ASSERT_FALSE(page->editor()->isHidden());
    }

    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Counts the write-block requests the simulator has received since its record was last
    // cleared.
    int writes() const { return sim->requestCount(CMD_WRITE_BLOCK); }
    // The shared cache's copy of the table, as the page and other windows see it.
    QByteArray cached() const { return session->store->bytes(BlockId::NormTable); }

    NormPage* page = nullptr;
};

// ---- Frames per build ------------------------------------------------------------------

struct BuildCase {
    Build build;
    bool settingsSheet;
    // Null for builds without the inner sheets.
    const char* innerAfterRead; // the inner sheet after a read that began on "Настройки"
};

// For each locale and build, a read sends one request and fills the cache with the device's bytes;
// a write after an unchanged apply sends the header, then those same bytes with only 72..74 set to
// 02 00 00, then the name field, the CRC and the line end.
TEST_F(NormPageTest, EveryBuildReadsAndWritesBlockZeroWithTheMarkAndTheOtherBytesAsRead)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        const BuildCase cases[] = {
            {Build::Zudu4, true, "sTabSheet2"},  {Build::Norda, true, "sTabSheet2"},
            {Build::Zudu2w, true, "sTabSheet2"}, {Build::Zudu5, true, "sTabSheet1"},
            {Build::Zudu1a, false, nullptr},     {Build::Zudu1b, false, nullptr},
        };
        for (const BuildCase& c : cases) {
            SCOPED_TRACE(profileFor(c.build).id.toStdString());
            openPage(c.build);
            const QByteArray device = deviceTable();
            sim->setBlock(0, device);
            ASSERT_EQ(page->tabs() != nullptr, c.settingsSheet);
            if (page->tabs()) {
                EXPECT_EQ(page->tabs()->count(), 2);
                EXPECT_EQ(page->tabs()->tabText(0), QStringLiteral("Нормировки"));
                EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Настройки"));
                EXPECT_NE(window->sheet(QStringLiteral("tsNormir"))->findChild<QWidget*>(QStringLiteral("sTabSheet2")),
                          nullptr);
                // Starting on the second inner sheet shows where a read leaves the page:
                // afterwards Zudu5 shows sTabSheet1 and the other builds with sheets show
                // sTabSheet2.
                page->tabs()->setCurrentIndex(1);
            }
            sim->clearRecord();
            readTable();
            ASSERT_EQ(sim->requests().size(), 1u);
            EXPECT_EQ(sim->requests()[0].bytes, hex(kReadFrame));
            EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNormir"));
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Изменение параметров"));
            if (c.innerAfterRead)
                EXPECT_EQ(page->tabs()->currentWidget()->objectName(), QString::fromLatin1(c.innerAfterRead));
            EXPECT_EQ(cached(), device);

            editRow(0);
            button("sBitBtn6")->click();
            sim->clearRecord();
            page->writeButton()->click();
            ASSERT_EQ(sim->requests().size(), 1u);
            const sim::ReceivedRequest w = sim->requests()[0];
            EXPECT_EQ(w.bytes, hex(kWriteHeader));
            QByteArray expected = device;
            expected.replace(72, 3, hex("02 00 00"));
            const QByteArray payload = expected + kNameField;
            // The packet is the edited table plus the name field, then the CRC over both and 0D
            // 0A; comparing as spaced hex shows which byte differs.
            EXPECT_EQ(w.packet.toHex(' '), (payload + char(referenceCrc8(payload)) + hex("0D 0A")).toHex(' '));
            EXPECT_EQ(sim->block(0), expected);
            // After a good write the button stays disabled until the next edit.
            EXPECT_FALSE(page->writeButton()->isEnabled());
        }
    }
}

// Only Zudu2w opens on sTabSheet2; the other builds with inner sheets open on sTabSheet1.
TEST_F(NormPageTest, TwoWinchOpensOnItsSettingsSheetAndTheOthersOnTheTable)
{
    for (Build b : {Build::Zudu4, Build::Zudu2w, Build::Zudu5, Build::Norda}) {
        openPage(b);
        EXPECT_EQ(page->tabs()->currentWidget()->objectName(),
                  b == Build::Zudu2w ? QStringLiteral("sTabSheet2") : QStringLiteral("sTabSheet1"));
    }
}

// calibrationPageShown fires for a good read while the window is visible; neither a failed read
// nor a good read with the window closed emits it, though the latter still switches the sheet.
TEST_F(NormPageTest, PageShownIsAnnouncedOnlyWhileTheWindowIsOpen)
{
    openPage(Build::Zudu4);
    int shown = 0;
    QObject::connect(window.get(), &SettingsWindow::calibrationPageShown, [&] { ++shown; });
    window->show();
    readTable();
    EXPECT_EQ(shown, 1);
    sim->addFault({CMD_READ_BLOCK, 0}, {sim::FaultKind::WrongCrc});
    readTable();
    EXPECT_EQ(shown, 1); // the page was left
    window->close();
    // Another window's refresh while this one is closed.
    EXPECT_TRUE(window->readCalibrationTable().ok());
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNormir"));
    EXPECT_EQ(shown, 1);
}

// On every build the three buttons, the list, the editor panel and the code edits exist by name,
// with the inner sheets only outside Zudu1a and Zudu1b; the editor starts hidden and the write
// button enabled.
TEST_F(NormPageTest, ControlsKeepTheirNamesAndCaptions)
{
    for (Build b : kAllBuilds) {
        SCOPED_TRACE(profileFor(b).id.toStdString());
        openPage(b);
        const std::pair<const char*, const char*> buttons[] = {
            {"sBitBtn5", "Записать нормировки в ЛУВА"}, {"sBitBtn6", "Применить"}, {"sBitBtn16", "Отмена"}};
        for (const auto& [name, text] : buttons) {
            QPushButton* pb = button(name);
            ASSERT_NE(pb, nullptr) << name;
            EXPECT_EQ(pb->text(), QString::fromUtf8(text));
        }
        QWidget* sheet = window->sheet(QStringLiteral("tsNormir"));
        for (const char* name : {"lvCalibr", "sPanel8", "sLabel8", "Q0", "Q100"})
            EXPECT_NE(sheet->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        const bool inner = b != Build::Zudu1a && b != Build::Zudu1b;
        for (const char* name : {"sPageControl3", "sTabSheet1", "sTabSheet2"})
            EXPECT_EQ(sheet->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr, inner) << name;
        EXPECT_TRUE(page->editor()->isHidden());
        EXPECT_TRUE(page->writeButton()->isEnabled());
    }
}

// Zudu5 and Zudu1b announce nothing; the others send ZuDuNormirLoad on the read and
// ZuDuNormirWrite on the write, after the ZuDuStart that opened the connection.
TEST_F(NormPageTest, WordsOfTheReadAndTheWrite)
{
    const std::pair<Build, const char*> cases[] = {
        {Build::Zudu4, "ZuDuNormirLoadZuDuNormirWrite"}, {Build::Zudu2w, "ZuDuNormirLoadZuDuNormirWrite"},
        {Build::Zudu1a, "ZuDuNormirLoadZuDuNormirWrite"}, {Build::Norda, "ZuDuNormirLoadZuDuNormirWrite"},
        {Build::Zudu5, ""}, {Build::Zudu1b, ""},
    };
    for (const auto& [build, words] : cases) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openPage(build);
        QTcpServer tool;
        ASSERT_TRUE(tool.listen(QHostAddress::LocalHost));
        QByteArray heard;
        QTcpSocket* peer = nullptr;
        QObject::connect(&tool, &QTcpServer::newConnection, [&] {
            peer = tool.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [&] { heard += peer->readAll(); });
        });
        session->notifier.setToolAddress(kLoopback, tool.serverPort());
        session->notifier.setWindowFinder([](const QString&) { return true; });
        // Only builds whose profile has a notifier open the connection here and wait for the peer.
        if (session->profile.hasNotifier) {
            session->announce(QStringLiteral("ZuDuStart")); // opens the connection
            ASSERT_TRUE(waitUntil([&] { return peer != nullptr; }));
        }
        readTable();
        page->writeButton()->click();
        // Silent builds must stay silent through a 200 ms wait, not only at the moment of
        // checking.
        if (*words)
            EXPECT_TRUE(waitUntil([&] { return heard == QByteArray("ZuDuStart") + words; }))
                << heard.toStdString();
        else
            EXPECT_FALSE(waitUntil([&] { return !heard.isEmpty(); }, 200));
    }
}

// How a refresh from another window ends for one kind of reply: the sheet shown afterwards,
// whether polling resumes, and whether a message appears.
struct RefreshCase {
    const char* name;
    std::optional<sim::FaultKind> fault;
    const char* sheetAfter;
    bool pollRunsAfter;
    bool message;
};

TEST_F(NormPageTest, RefreshFromAnotherWindowPausesThePollAndEndsAsTheButtonDoes)
{
    // A good read shows tsNormir and resumes polling; a CRC error switches to tsNone, leaves
    // polling stopped and says nothing; no reply returns to tsTime, resumes polling and shows
    // kReadError.
    const RefreshCase cases[] = {
        {"good", std::nullopt, "tsNormir", true, false},
        {"crc", sim::FaultKind::WrongCrc, "tsNone", false, false},
        {"error", sim::FaultKind::NoReply, "tsTime", true, true},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        openPage(Build::Zudu4);
        window->showSheet(QStringLiteral("tsTime"));
        switchPollOn();
        int pauses = 0;
        QObject::connect(&session->poller, &StatusPoller::paused, [&] { ++pauses; });
        if (c.fault)
            sim->addFault({CMD_READ_BLOCK, 0}, {*c.fault});
        ReadOutcome outcome;
        {
            ScriptedUi ui;
            if (c.message)
                ui.expectMessage(kReadError);
            outcome = window->readCalibrationTable();
            // Every scripted dialog must have appeared before the scope ends.
            EXPECT_EQ(ui.pending(), 0);
        }
        EXPECT_EQ(outcome.ok(), !c.fault);
        // The poll pauses exactly once for the read, whatever the outcome.
        EXPECT_EQ(pauses, 1);
        EXPECT_EQ(pollRunning(), c.pollRunsAfter);
        EXPECT_EQ(window->currentSheet(), QString::fromLatin1(c.sheetAfter));
        // Only a good read makes the cached table writable.
        EXPECT_EQ(session->store->canWrite(BlockId::NormTable), !c.fault);
    }
}

TEST_F(NormPageTest, WheelOverAnUnfocusedCodeEditChangesNothing)
{
    openPage(Build::Zudu4);
    window->show();
    readTable();
    editRow(0);
    // Both code edits must ignore the wheel while unfocused; the editor is open on row 0, so they
    // hold that row's codes.
    for (QSpinBox* s : {page->zeroEdit(), page->fullScaleEdit()}) {
        const int before = s->value();
        QWheelEvent e(QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &e);
        EXPECT_EQ(s->value(), before) << s->objectName().toStdString();
    }
    window->close();
}

// ---- The list from a fixture table --------------------------------------------------------

struct ListCase {
    const char* name;
    Build build;
    int rows;
    // Only the listed rows are compared; the others are covered by the row count.
    std::vector<std::pair<int, QStringList>> expected; // row index, its texts
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class NormListTest : public NormPageTest, public ::testing::WithParamInterface<ListCase> {};

// Mode 1: zero codes 100, 200, 300, 0xFFF6; full-scale codes 9100, 9200, 9300, 5.
// Mode 2: sensor 2 zero 0x1234, full-scale 0xABCD; mode 4 sensor 4: 7 and 8.
QByteArray fixtureTable()
{
    // A zeroed table with three modes filled; each mode takes 16 bytes, four little-endian zero
    // codes then four full-scale codes, so on four-sensor builds row r is mode r/4+1, sensor
    // r%4+1.
    QByteArray t(kBlockSize, '\0');
    t.replace(0, 16, hex("6400 C800 2C01 F6FF 8C23 F023 5424 0500"));
    t.replace(16, 16, hex("0000 3412 0000 0000 0000 CDAB 0000 0000"));
    t.replace(48, 16, hex("0000 0000 0000 0700 0000 0000 0000 0800"));
    return t;
}

// Signed builds read 0xFFF6 as -10 and 0xABCD as -21555, giving deltas 5 - (-10) = 15 and -21555 -
// 4660 = -26215; Zudu5 reads them as 65526 and 43981 and leaves the delta empty; Zudu2w lists only
// sensors 1 and 2 of modes 1 and 2.
const ListCase kLists[] = {
    {"zudu4_signed", Build::Zudu4, 16,
     {{0, {"Режим №1", "Датчик №1", "100", "9100", "9000"}},
      {3, {"Режим №1", "Датчик №4", "-10", "5", "15"}},
      {5, {"Режим №2", "Датчик №2", "4660", "-21555", "-26215"}},
      {15, {"Режим №4", "Датчик №4", "7", "8", "1"}}}},
    {"norda_signed", Build::Norda, 16, {{3, {"Режим №1", "Датчик №4", "-10", "5", "15"}}}},
    {"zudu5_unsigned_empty_delta", Build::Zudu5, 16,
     {{3, {"Режим №1", "Датчик №4", "65526", "5", ""}},
      {5, {"Режим №2", "Датчик №2", "4660", "43981", ""}}}},
    {"zudu2w_four_rows", Build::Zudu2w, 4,
     {{0, {"Режим №1", "Датчик №1", "100", "9100"}},
      {1, {"Режим №1", "Датчик №2", "200", "9200"}},
      {2, {"Режим №2", "Датчик №1", "0", "0"}},
      {3, {"Режим №2", "Датчик №2", "4660", "43981"}}}},
    {"zudu1a_no_delta", Build::Zudu1a, 16, {{3, {"Режим №1", "Датчик №4", "65526", "5"}}}},
    {"zudu1b_no_delta", Build::Zudu1b, 16, {{15, {"Режим №4", "Датчик №4", "7", "8"}}}},
};

TEST_P(NormListTest, RowsShowTheCodesOfTheBuild)
{
    const ListCase& c = GetParam();
    openPage(c.build);
    EXPECT_EQ(page->list()->topLevelItemCount(), 0); // nothing before the first read
    sim->setBlock(0, fixtureTable());
    readTable();
    ASSERT_EQ(page->list()->topLevelItemCount(), c.rows);
    // Zudu4, Norda and Zudu5 have the fifth column, Дельта.
    const bool delta = c.build == Build::Zudu4 || c.build == Build::Norda || c.build == Build::Zudu5;
    ASSERT_EQ(page->list()->columnCount(), delta ? 5 : 4);
    QStringList titles;
    for (int i = 0; i < page->list()->columnCount(); ++i)
        titles << page->list()->headerItem()->text(i);
    QStringList expectedTitles{"№ Реж.", "№ Дат.", "АЦП - \"0%\"", "АЦП - \"100%\""};
    if (delta)
        expectedTitles << "Дельта";
    EXPECT_EQ(titles, expectedTitles);
    for (const auto& [r, texts] : c.expected)
        EXPECT_EQ(row(r), texts) << "row " << r;
}

// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Builds, NormListTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Row editor -------------------------------------------------------------------------

TEST_F(NormPageTest, RowEditorShowsTheRowAndApplyPutsBothCodesIntoTheCache)
{
    openPage(Build::Zudu4);
    sim->setBlock(0, fixtureTable());
    readTable();
    page->list()->clearSelection();
    page->list()->setCurrentItem(nullptr);
    page->openEditor();
    EXPECT_TRUE(page->editor()->isHidden()); // no row: nothing happens

    // Disabled by hand so that opening the editor can be seen to enable it again.
    page->writeButton()->setEnabled(false);
    // Row 6 is mode 2 sensor 3, whose codes sit at bytes 20 and 28.
    editRow(6);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("sLabel8"))->text(),
              QStringLiteral("Режим №2   Датчик №3"));
    EXPECT_TRUE(page->writeButton()->isEnabled());
    page->zeroEdit()->setValue(-1);
    page->fullScaleEdit()->setValue(32767);
    button("sBitBtn6")->click();
    EXPECT_TRUE(page->editor()->isHidden());
    // Apply puts both codes into the cache little-endian, -1 as FF FF and 32767 as FF 7F, and the
    // row's delta becomes 32767 - (-1) = 32768.
    EXPECT_EQ(cached().mid(20, 2), hex("FFFF"));
    EXPECT_EQ(cached().mid(28, 2), hex("FF7F"));
    EXPECT_EQ(row(6), (QStringList{"Режим №2", "Датчик №3", "-1", "32767", "32768"}));

    // Cancel leaves the row as it was.
    editRow(0);
    page->zeroEdit()->setValue(555);
    button("sBitBtn16")->click();
    EXPECT_TRUE(page->editor()->isHidden());
    EXPECT_EQ(row(0)[2], QStringLiteral("100"));
    // Neither apply nor cancel sends anything to the device.
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 0);
}

struct RangeCase {
    const char* name;
    Build build;
    int zero;
    int fullScale;
    const char* refusal; // nullptr: stored
    const char* stored;  // bytes 8..9 of mode 1 sensor 1 after an accepted apply
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class NormRangeTest : public NormPageTest, public ::testing::WithParamInterface<RangeCase> {};

// Zudu5, Zudu1b and Zudu2w take codes from 0 to 65535, Zudu4 and Norda from -32768 to 32767; the
// refusal names the mode, the sensor, which code and the range, and both boundary cases are
// stored, 65535 as FF FF and -32768 as 00 80.
const RangeCase kRanges[] = {
    {"unsigned_70000", Build::Zudu5, 100, 70000,
     "Режим №1   Датчик №1, \"100%\": 70000 вне диапазона от 0 до 65535.", nullptr},
    {"unsigned_minus1", Build::Zudu1b, -1, 9100,
     "Режим №1   Датчик №1, \"0%\": -1 вне диапазона от 0 до 65535.", nullptr},
    {"signed_40000", Build::Zudu4, 100, 40000,
     "Режим №1   Датчик №1, \"100%\": 40000 вне диапазона от -32768 до 32767.", nullptr},
    {"signed_minus32769", Build::Norda, -32769, 9100,
     "Режим №1   Датчик №1, \"0%\": -32769 вне диапазона от -32768 до 32767.", nullptr},
    {"unsigned_65535", Build::Zudu2w, 0, 65535, nullptr, "FFFF"},
    {"signed_minus32768", Build::Zudu4, 0, -32768, nullptr, "0080"},
};

TEST_P(NormRangeTest, ACodeOutsideTheBuildsRangeIsRefusedAndNothingIsStored)
{
    const RangeCase& c = GetParam();
    openPage(c.build);
    sim->setBlock(0, fixtureTable());
    readTable();
    const QByteArray before = cached();
    editRow(0);
    page->zeroEdit()->setValue(c.zero);
    page->fullScaleEdit()->setValue(c.fullScale);
    {
        ScriptedUi ui;
        if (c.refusal)
            ui.expectError(QString::fromUtf8(c.refusal));
        button("sBitBtn6")->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // A refused apply keeps the editor open, with the cache and the row untouched.
    if (c.refusal) {
        EXPECT_EQ(cached(), before); // neither code
        EXPECT_FALSE(page->editor()->isHidden());
        EXPECT_EQ(row(0)[2], QStringLiteral("100"));
    } else {
        EXPECT_EQ(cached().mid(8, 2), hex(c.stored));
        EXPECT_TRUE(page->editor()->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, NormRangeTest, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The list follows the cache ------------------------------------------------------------

TEST_F(NormPageTest, ListFollowsAnotherWindowsWriteSoThePagesWriteKeepsIt)
{
    openPage(Build::Zudu4);
    sim->setBlock(0, fixtureTable());
    readTable();
    // Another window recalibrates mode 1 sensor 2 and writes the table.
    const NormWriteResult other = writeNormTable(*session->store, [](NormTableView& t, BlockEdit& e) {
        // Full-scale 12345 for mode 1 sensor 2 lands at bytes 10..11 as 39 30, and the row's delta
        // becomes 12345 - 200 = 12145.
        e.check(t.setFullScaleCode(1, 2, 12345));
    });
    ASSERT_TRUE(other.ok) << other.message.toStdString();
    EXPECT_EQ(row(1), (QStringList{"Режим №1", "Датчик №2", "200", "12345", "12145"}));

    // The page then writes a code of its own: the other calibration goes out with it.
    editRow(0);
    page->zeroEdit()->setValue(111);
    button("sBitBtn6")->click();
    sim->clearRecord();
    page->writeButton()->click();
    ASSERT_EQ(writes(), 1);
    // Zero code 111 is 6F 00 at bytes 0..1, and the other window's 12345 is still at 10..11 in
    // what the page wrote.
    EXPECT_EQ(sim->block(0).mid(0, 2), hex("6F00"));
    EXPECT_EQ(sim->block(0).mid(10, 2), hex("3930"));
}

// The list also follows a read made straight on the store, and a failed store read leaves the
// shown rows as they were.
TEST_F(NormPageTest, ListFollowsAnotherWindowsGoodReadAndKeepsItsRowsAfterAFailedOne)
{
    openPage(Build::Zudu5);
    sim->setBlock(0, fixtureTable());
    ASSERT_TRUE(session->store->read(BlockId::NormTable).ok()); // not through the page
    ASSERT_EQ(page->list()->topLevelItemCount(), 16);
    EXPECT_EQ(row(1)[3], QStringLiteral("9200"));

    sim->addFault({CMD_READ_BLOCK, 0}, {sim::FaultKind::NoReply});
    EXPECT_EQ(session->store->read(BlockId::NormTable).status, ReadStatus::Failed);
    EXPECT_EQ(row(1)[3], QStringLiteral("9200"));
}

// ---- Write refusals and the button ----------------------------------------------------------

struct FailedReadCase {
    const char* name;
    Build build;
    sim::FaultKind fault;
    const char* readMessage; // shown by the failed read; nullptr: none
};

void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.name; }

class NormFailedReadTest : public NormPageTest, public ::testing::WithParamInterface<FailedReadCase> {};

// A read without reply shows the read error and a CRC error shows nothing; either way the cache is
// left unwritable.
const FailedReadCase kFailedReads[] = {
    {"zudu4_error", Build::Zudu4, sim::FaultKind::NoReply,
     "Нормировки не загружены! Повторите действие ещё раз. Если не поможет, то перезапустите прибор ЛУВА."},
    {"zudu2w_error", Build::Zudu2w, sim::FaultKind::NoReply,
     "Нормировки не загружены! Повторите действие ещё раз. Если не поможет, то перезапустите прибор ЛУВА."},
    {"zudu1a_crc", Build::Zudu1a, sim::FaultKind::WrongCrc, nullptr},
    {"zudu4_crc", Build::Zudu4, sim::FaultKind::WrongCrc, nullptr},
};

TEST_P(NormFailedReadTest, WriteAfterAFailedReadIsRefusedAndSendsNothing)
{
    const FailedReadCase& c = GetParam();
    openPage(c.build);
    // A first good read, of whatever the simulator holds, gives the rows that the failed read must
    // leave in place.
    readTable();
    const QStringList shown = row(0);
    sim->addFault({CMD_READ_BLOCK, 0}, {c.fault});
    {
        ScriptedUi ui;
        if (c.readMessage)
            ui.expectMessage(QString::fromUtf8(c.readMessage));
        readTable();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(row(0), shown); // the rows of the last good read
    session->confirmWrites = true;
    sim->clearRecord();
    {
        ScriptedUi ui; // no question: nothing would be written
        ui.expectError(kNotRead);
        page->writeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);
    // A refused write leaves the button enabled.
    EXPECT_TRUE(page->writeButton()->isEnabled());

    // Nor do codes typed into the editor go into that cache.
    editRow(0);
    EXPECT_EQ(QString::number(page->zeroEdit()->value()), shown[2]); // the row, not the zeros
    {
        ScriptedUi ui;
        ui.expectError(kNotRead);
        button("sBitBtn6")->click();
        EXPECT_EQ(ui.pending(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, NormFailedReadTest, ::testing::ValuesIn(kFailedReads),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh page with nothing cached refuses the write even though its button starts enabled.
TEST_F(NormPageTest, WriteWithoutAnyReadIsRefused)
{
    openPage(Build::Zudu1b);
    ScriptedUi ui;
    ui.expectError(kNotRead);
    page->writeButton()->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(sim->requestCount(), 0);
}

struct WriteFaultCase {
    const char* name;
    sim::FaultKind fault;
    const char* messageStart;
};

// Each fault shows one error and leaves the device block and the enabled button as they were; the
// link is reopened when a fault closed it, and a final fault-free write sets the mark and disables
// the button.
TEST_F(NormPageTest, AFailedWriteSaysSoAndLeavesTheButtonUsable)
{
    const WriteFaultCase cases[] = {
        {"refused", sim::FaultKind::RefuseAck, "Прибор не принял запись (ответ 00 00 00)"},
        // the whole packet went out: the device may hold it
        {"no_answer", sim::FaultKind::NoReply, "Данные блока 0 переданы в прибор, но подтверждение записи не получено."},
        {"dropped", sim::FaultKind::CloseBefore, "Данные блока 0 переданы в прибор, но подтверждение записи не получено."},
    };
    openPage(Build::Zudu4);
    for (const WriteFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // CloseBefore can leave the link closed, and the next read needs it open.
        if (!session->link.isOpen())
            session->link.connectTo(kLoopback, sim->port());
        readTable();
        const QByteArray device = sim->block(0);
        sim->addFault({CMD_WRITE_BLOCK, 0}, {c.fault});
        {
            ScriptedUi ui;
            // Any error text is accepted here; the check below compares only its start.
            ui.expectError();
            page->writeButton()->click();
            ASSERT_EQ(ui.shown().size(), 1u);
            EXPECT_TRUE(ui.shown()[0].text.startsWith(QString::fromUtf8(c.messageStart)))
                << ui.shown()[0].text.toStdString();
        }
        EXPECT_TRUE(page->writeButton()->isEnabled());
        EXPECT_EQ(sim->block(0), device);
    }
    // Repeated, it goes through and the button waits for the next edit.
    if (!session->link.isOpen())
        session->link.connectTo(kLoopback, sim->port());
    readTable();
    page->writeButton()->click();
    EXPECT_FALSE(page->writeButton()->isEnabled());
    EXPECT_EQ(sim->block(0).mid(72, 3), hex("02 00 00"));
}

// Answering No to the confirmation sends nothing and leaves the cached bytes, the block's state
// and the enabled button unchanged.
TEST_F(NormPageTest, ConfirmationNoSendsNothingAndChangesNothing)
{
    openPage(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    readTable();
    const QByteArray before = cached();
    const BlockState state = session->store->state(BlockId::NormTable);
    session->confirmWrites = true;
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectYesNo(false);
        page->writeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_EQ(cached(), before);
    EXPECT_EQ(session->store->state(BlockId::NormTable), state);
    EXPECT_TRUE(page->writeButton()->isEnabled());
}

} // namespace
} // namespace luva::test
