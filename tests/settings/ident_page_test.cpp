// The identification page against the simulated limiter: the frames of the read and
// the write, every build's block shown and packed back byte for byte, the checks of
// the packing, the slot limits, the day counts and the service life, the two date
// rules for each way of entering a date, and Ctrl+Alt+N.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include "bytes.h"
#include "link/frame.h"
#include "frame_fixture.h"
#include "settings/identpage.h"
#include "locales.h"
#include "scriptedui.h"
#include "settings/clockpage.h"

namespace luva::test {
namespace {

// Turns spaced hex text such as "0B 01" into bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Frames a request body the way the limiter receives it: the body, its CRC-8 from referenceCrc8,
// then CR LF.
QByteArray framed(const QByteArray& body) { return body + char(referenceCrc8(body)) + hex("0D 0A"); }

// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');

// Names the first differing byte for a failure message. If one array is a prefix of the other it
// returns "sizes differ", and if they are equal it returns "same".
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + QByteArray(1, a[i]).toHex().toStdString()
                   + " instead of " + QByteArray(1, b[i]).toHex().toStdString();
    return a.size() == b.size() ? "same" : "sizes differ";
}

// Each locale from pageLocales() is made current in turn, so the parsing and the day counts are
// checked under every decimal separator the page meets.
TEST(IdentConversions, DayCountsAndServiceLife)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        struct DayCase {
            qint64 days;
            std::optional<QDate> date;
        };
        // Day counts run from 1899-12-30: day 1 is 1899-12-31 and 43831 is 2020-01-01. 2958465
        // (9999-12-31) is the last day accepted; 2958466, -1 and the lowest int32 give no date.
        // Day 0 gives a null QDate, and converting that back must give 0 again.
        const DayCase days[] = {
            {0, QDate()},
            {1, QDate(1899, 12, 31)},
            {43831, QDate(2020, 1, 1)},
            {2958465, QDate(9999, 12, 31)},
            {2958466, std::nullopt},
            {-1, std::nullopt},
            {-2147483647 - 1, std::nullopt},
        };
        for (const DayCase& c : days) {
            EXPECT_EQ(daysToDate(c.days), c.date) << c.days;
            // Only counts that give a date are converted back, to check that the conversion works
            // both ways.
            if (c.date)
                EXPECT_EQ(dateToDays(*c.date), c.days) << c.days;
        }

        struct LifeCase {
            const char* text;
            const char* bytes; // nullptr: no number
        };
        // Either a comma or a point is taken as the separator, and surrounding spaces are dropped.
        // The bytes are the value's four bytes in memory, e.g. 12.5 is 0x41480000, stored low byte
        // first as 00 00 48 41. A value past the float range (1e39), an empty text and non-numbers
        // give no value.
        const LifeCase lives[] = {
            {"12,5", "00 00 48 41"}, {"12.5", "00 00 48 41"}, {" 20 ", "00 00 A0 41"},
            {"0", "00 00 00 00"},    {"", nullptr},           {"abc", nullptr},
            {"1e39", nullptr},
        };
        for (const LifeCase& c : lives) {
            const auto life = parseServiceLife(QString::fromLatin1(c.text));
            if (!c.bytes) {
                EXPECT_FALSE(life.has_value()) << c.text;
                continue;
            }
            ASSERT_TRUE(life.has_value()) << c.text;
            QByteArray b(4, '\0');
            std::memcpy(b.data(), &*life, 4);
            EXPECT_EQ(b, hex(c.bytes)) << c.text;
        }
    }
}

// The four bytes a date is written as: its day count from 1899-12-30 as a host-order int32. For
// 2020-01-01 that is 43831, i.e. 37 AB 00 00.
QByteArray dayBytes(const QDate& date)
{
    const qint32 days = qint32(QDate(1899, 12, 30).daysTo(date));
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &days, 4);
    return b;
}

class IdentPageTest : public FrameTest {
protected:
    // The technician is named before the window is shown, because the write appends that name and
    // the quality-date rule checks it.
    void openPage(Build build)
    {
        open(build);
        session->technicianName = QStringLiteral("Лапкин");
        window->show();
        page = window->findChild<IdentPage*>(QStringLiteral("identPage"));
        ASSERT_NE(page, nullptr);
    }
    // Pressing the page's left button is what reads block 6.
    void read() { window->pageButton(QStringLiteral("tsIndent"))->click(); }
    QLineEdit* edit(const char* name) const { return page->edit(QString::fromLatin1(name)); }
    // The data bytes of the last identification write; empty when none was sent.
    QByteArray writtenBlock() const
    {
        // Takes the first recorded write of word 6 and keeps only its first kBlockSize bytes,
        // which drops the 32-byte technician name and the framing that follow.
        for (const auto& r : sim->requests())
            if (r.command == CMD_WRITE_BLOCK && r.word == 6)
                return r.packet.left(kBlockSize);
        return {};
    }
    int identWrites() const { return sim->requestCount(CMD_WRITE_BLOCK, 3); }
    // The four fields of the installer group. The installation date can be entered only once all
    // of them hold text.
    void fillInstaller(const QString& text)
    {
        for (const char* n : {"eFIO_Naladchika", "eMestoRaboty", "eNomer_Ydostovereniya", "eSrokDeistviya"})
            edit(n)->setText(text);
    }

    IdentPage* page = nullptr;
};

// Every locale is crossed with every build. Each pass reads the simulator's block 6, checks what
// the page shows, and writes it back with nothing edited.
TEST_F(IdentPageTest, EveryBuildShowsTheBlockAndWritesItBackUnchanged)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        for (Build build : kAllBuilds) {
            SCOPED_TRACE(profileFor(build).id.toStdString());
            openPage(build);
            ScriptedUi ui;
            const QByteArray device = sim->block(6);
            // The write button stays disabled until a read succeeds.
            EXPECT_FALSE(page->writeButton()->isEnabled());
            sim->clearRecord();
            read();
            ASSERT_EQ(window->currentSheet(), QStringLiteral("tsIndent"));
            ASSERT_FALSE(sim->requests().empty());
            // The read request for block 6. Its two length bytes 10 02 are 0x0210, i.e. 528.
            EXPECT_EQ(sim->requests()[0].bytes, framed(hex("0B 01 06 00 00 10 02")));
            EXPECT_EQ(edit("eRegNum")->text(), QStringLiteral("00012345"));
            EXPECT_EQ(edit("eMarka")->text(), QStringLiteral("КС-45717"));
            EXPECT_EQ(edit("eYear")->text(), QStringLiteral("2015"));
                // The service life is shown with the current locale's decimal separator, so "20,0"
                // or "20.0".
                EXPECT_EQ(edit("eSrok")->text(), QStringLiteral("20") + QLocale().decimalPoint() + QStringLiteral("0"));
            EXPECT_EQ(edit("eGroup")->text(), QStringLiteral("A5"));
            EXPECT_EQ(edit("eFIO_Naladchika")->text(), QStringLiteral("Лапкин И. П."));
            EXPECT_EQ(page->qualityCheckDate()->date(), QDate(2019, 11, 20));
            EXPECT_EQ(page->installationDate()->date(), QDate(2020, 3, 5));
            // An installation date is stored: the installer's group hides.
            EXPECT_FALSE(page->installerGroup()->isVisible());
            EXPECT_FALSE(page->installationDate()->isEnabled());
            ASSERT_TRUE(page->writeButton()->isEnabled());

            sim->clearRecord();
            page->writeButton()->click();
            ASSERT_TRUE(sim->waitForRequests(1, 2000));
            const auto requests = sim->requests();
            ASSERT_EQ(requests.size(), 1u);
            // The data sent is the unchanged device block followed by the technician's 32-byte
            // name field, framed as one packet.
            EXPECT_EQ(requests[0].bytes, framed(hex("0B 02 06 00 03 31 02")));
            EXPECT_EQ(requests[0].packet, framed(device + kNameField));
            EXPECT_EQ(writtenBlock(), device) << firstDifference(writtenBlock(), device);
            EXPECT_EQ(ui.pending(), 0);
        }
    }
}

// For these builds an edited installer name is not packed into the block, so those bytes go back
// exactly as read. Zudu4 is the one exception: it writes the name at offset 367. Every build
// writes the crane make at 172, padded with zeros to 32 bytes.
TEST_F(IdentPageTest, TheInstallerBytesAreKeptByTheBuildsThatDoNotStoreThem)
{
    for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b, Build::Zudu4}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openPage(build);
        ScriptedUi ui;
        read();
        const QByteArray device = sim->block(6);
        edit("eFIO_Naladchika")->setText(QStringLiteral("Petrov"));
        edit("eMarka")->setText(QStringLiteral("KS-1"));
        sim->clearRecord();
        page->writeButton()->click();
        ASSERT_TRUE(sim->waitForRequests(1, 2000));
        QByteArray expected = device;
        QByteArray crane("KS-1");
        crane.resize(32, '\0');
        expected.replace(172, 32, crane);
        if (build == Build::Zudu4) {
            QByteArray name("Petrov");
            name.resize(32, '\0');
            expected.replace(367, 32, name);
        }
        EXPECT_EQ(writtenBlock(), expected) << firstDifference(writtenBlock(), expected);
    }
}

// The years and the service life are checked before anything is sent. The recorder year must be
// 2000 to 2050 after trimming, and the crane year 1900 to 2050. An empty service life is refused.
TEST_F(IdentPageTest, YearAndServiceLifeChecks)
{
    openPage(Build::Zudu4);
    struct Case {
        const char* field;
        QString text;
        QString message; // empty: written
    };
    const QString recorder = QStringLiteral("Неправильно указан год изготовления регистратора параметров!");
    const QString crane = QStringLiteral("Неправильно указан год изготовления крана!");
    const QString life = QStringLiteral("Неправильно указан нормативный срок службы крана!");
    const Case cases[] = {
        {"eRegYear", QStringLiteral("1999"), recorder}, {"eRegYear", QStringLiteral("2051"), recorder},
        {"eRegYear", QString(), recorder},              {"eRegYear", QStringLiteral(" 2020 "), {}},
        {"eYear", QStringLiteral("1899"), crane},       {"eYear", QStringLiteral("1900"), {}},
        {"eYear", QStringLiteral("2050"), {}},          {"eSrok", QString(), life},
        {"eSrok", QStringLiteral("12,5"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text.toStdString() + "'");
        ScriptedUi ui;
        // Reads again on each pass, so the edit made by the previous case does not carry over.
        read();
        edit(c.field)->setText(c.text);
        if (!c.message.isEmpty())
            ui.expectMessage(c.message);
        sim->clearRecord();
        page->writeButton()->click();
        // Gives a write that did go out time to reach the simulator before the writes are counted.
        QTest::qWait(30);
        EXPECT_EQ(identWrites(), c.message.isEmpty() ? 1 : 0);
        EXPECT_EQ(ui.pending(), 0);
    }
    // Only the first failing check speaks.
    ScriptedUi ui;
    read();
    edit("eRegYear")->setText(QStringLiteral("1"));
    edit("eYear")->setText(QStringLiteral("1"));
    edit("eSrok")->clear();
    ui.expectMessage(recorder);
    page->writeButton()->click();
    EXPECT_EQ(ui.shown().size(), 1u);
}

// The maker's slot is 59 bytes at offset 222. A device text that fills the slot with no zero after
// it is shown in full.
TEST_F(IdentPageTest, SlotsCutTheStoredTextAndTheTypingButNotTheDeviceText)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    QByteArray block = sim->block(6);
    // A maker of 59 bytes with no terminating zero.
    block.replace(222, 59, QByteArray(59, 'M'));
    sim->setBlock(6, block);
    read();
    EXPECT_EQ(edit("eProd")->text(), QString(59, QLatin1Char('M')));
    // The 64 typed characters are cut to the slot's 59. The installer field ending at 476 keeps
    // 28, and the owner's slot at 281 is written back as it was read.
    edit("eProd")->setText(QString(64, QLatin1Char('P')));
    edit("eSrokDeistviya")->setText(QString(32, QLatin1Char('S')));
    edit("eSrok")->setText(QStringLiteral("12,5"));
    sim->clearRecord();
    page->writeButton()->click();
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    const QByteArray w = writtenBlock();
    EXPECT_EQ(w.mid(222, 59), QByteArray(59, 'P'));
    EXPECT_EQ(w.mid(281, 59), block.mid(281, 59)); // the owner
    EXPECT_EQ(w.mid(476, 28), QByteArray(28, 'S'));
    EXPECT_EQ(w.mid(504, 4), hex("00 00 48 41"));

    // Typing stops at the slot; the service life takes "12,5" typed with a point.
    edit("eGroup")->clear();
    // eGroup accepts only two characters, so the "C" is dropped.
    QTest::keyClicks(edit("eGroup"), QStringLiteral("ABC"));
    EXPECT_EQ(edit("eGroup")->text(), QStringLiteral("AB"));
    edit("eSrok")->clear();
    // In the service life the letter is rejected and the typed point is shown as a comma.
    QTest::keyClicks(edit("eSrok"), QStringLiteral("1x2.5"));
    EXPECT_EQ(edit("eSrok")->text(), QStringLiteral("12,5"));
}

// Offset 109 holds the installation date and 363 the quality-check date. Day 0 and day -1 both
// give the blank date, and exactly one message is shown for this read.
TEST_F(IdentPageTest, DayCountsOutOfRangeGiveAnEmptyDateAndAMessage)
{
    openPage(Build::Zudu4);
    QByteArray block = sim->block(6);
    block.replace(109, 4, hex("00 00 00 00"));
    block.replace(363, 4, hex("FF FF FF FF")); // -1
    sim->setBlock(6, block);
    ScriptedUi ui;
    ui.expectMessage();
    read();
    EXPECT_EQ(page->qualityCheckDate()->date(), blankDate());
    EXPECT_EQ(page->installationDate()->date(), blankDate());
    EXPECT_EQ(ui.pending(), 0);
    // No installation date: the group shows and the date may be entered.
    EXPECT_TRUE(page->installerGroup()->isVisible());
    EXPECT_TRUE(page->installationDate()->isEnabled());
    edit("eMestoRaboty")->clear();
    EXPECT_FALSE(page->installationDate()->isEnabled());
    edit("eMestoRaboty")->setText(QStringLiteral("x"));
    EXPECT_TRUE(page->installationDate()->isEnabled());
}

// A never-identified device: both dates 0.
TEST_F(IdentPageTest, BlankDatesStayBlankUntilADateIsTypedOrPicked)
{
    openPage(Build::Zudu4);
    QByteArray block = sim->block(6);
    block.replace(109, 4, hex("00 00 00 00"));
    block.replace(363, 4, hex("00 00 00 00"));
    sim->setBlock(6, block);
    ScriptedUi ui;
    // Fixes the moment the UI treats as now, so the calendar's opening month is known.
    ui.setNow(QDateTime(QDate(2025, 6, 15), QTime(10, 30)));
    read();
    QDateEdit* otk = page->qualityCheckDate();
    QDateEdit* setup = page->installationDate();
    for (QDateEdit* d : {otk, setup}) {
        EXPECT_EQ(d->date(), blankDate());
        EXPECT_TRUE(d->text().trimmed().isEmpty()) << d->text().toStdString();
    }

    // Left alone, both are written as no date.
    page->writeButton()->click();
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_EQ(writtenBlock().mid(109, 4), hex("00 00 00 00"));
    EXPECT_EQ(writtenBlock().mid(363, 4), hex("00 00 00 00"));

    // The calendar of a blank edit opens at the current month.
    QTest::mouseClick(otk, Qt::LeftButton, {}, QPoint(otk->width() - 6, otk->height() / 2));
    ASSERT_TRUE(otk->calendarWidget()->isVisible());
    EXPECT_EQ(otk->calendarWidget()->yearShown(), 2025);
    EXPECT_EQ(otk->calendarWidget()->monthShown(), 6);
    // Escaping the calendar leaves the date blank.
    QTest::keyClick(otk->calendarWidget(), Qt::Key_Escape);
    EXPECT_EQ(otk->date(), blankDate());

    // Typed dates, today's included.
    const struct {
        const char* typed;
        QDate date;
    } typed[] = {
        {"01.02.2025", QDate(2025, 2, 1)},
        {"15.06.2025", QDate(2025, 6, 15)},
        {"3.4.2024", QDate(2024, 4, 3)},
        {"31122030", QDate(2030, 12, 31)},
        {"29.02.2024", QDate(2024, 2, 29)},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        otk->setDate(blankDate());
        ASSERT_EQ(otk->date(), blankDate());
        otk->setFocus();
        QTest::keyClicks(otk, QString::fromLatin1(t.typed));
        QTest::keyClick(otk, Qt::Key_Return);
        EXPECT_EQ(otk->date(), t.date);
        sim->clearRecord();
        page->writeButton()->click();
        ASSERT_TRUE(sim->waitForRequests(1, 2000));
        EXPECT_EQ(writtenBlock().mid(363, 4), dayBytes(t.date));
    }

    // The installation date, typed once the installer is named.
    fillInstaller(QStringLiteral("x"));
    ASSERT_TRUE(setup->isEnabled());
    setup->setFocus();
    QTest::keyClicks(setup, QStringLiteral("20.05.2025"));
    QTest::keyClick(setup, Qt::Key_Return);
    EXPECT_EQ(setup->date(), QDate(2025, 5, 20));
    EXPECT_EQ(ui.pending(), 0);
}

// Only a technician whose name matches one of these two exactly may change the quality date.
// Another case or added initials count as a different name. A refused change puts back the stored
// 2019-11-20, whether the date was picked, typed and confirmed with Return, or cleared.
TEST_F(IdentPageTest, OnlyTheQualityTechniciansSetTheQualityDateHoweverItIsEntered)
{
    struct Case {
        QString technician;
        bool allowed;
    };
    const Case technicians[] = {
        {QStringLiteral("Лапкин"), true},
        {QStringLiteral("Мирошкина"), true},
        {QStringLiteral("лапкин"), false},
        {QStringLiteral("Лапкин И. П."), false},
    };
    for (const Case& c : technicians) {
        SCOPED_TRACE(c.technician.toStdString());
        openPage(Build::Zudu4);
        session->technicianName = c.technician;
        ScriptedUi ui;
        read();
        QDateEdit* otk = page->qualityCheckDate();
        const QDate before(2019, 11, 20);
        // picked in the calendar
        otk->setDate(QDate(2021, 6, 1));
        EXPECT_EQ(otk->date(), c.allowed ? QDate(2021, 6, 1) : before);
        // typed, judged when the edit is finished
        otk->setFocus();
        otk->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(otk, QStringLiteral("2022"));
        QTest::keyClick(otk, Qt::Key_Return);
        EXPECT_EQ(otk->date().year(), c.allowed ? 2022 : 2019);
        // cleared
        otk->setDate(blankDate());
        EXPECT_EQ(otk->date(), c.allowed ? blankDate() : before);
    }
}

// The installation date must come strictly after the quality date. A date on the same day or
// earlier is refused without a message.
TEST_F(IdentPageTest, TheInstallationDateNeedsAnEarlierQualityDateAndTheInstaller)
{
    openPage(Build::Zudu4);
    QByteArray block = sim->block(6);
    block.replace(109, 4, hex("00 00 00 00"));
    sim->setBlock(6, block);
    ScriptedUi ui;
    read();
    QDateEdit* setup = page->installationDate();
    QDateEdit* otk = page->qualityCheckDate();
    ASSERT_EQ(otk->date(), QDate(2019, 11, 20));
    setup->setDate(QDate(2019, 11, 20)); // the same day: refused, no message
    EXPECT_EQ(setup->date(), blankDate());
    setup->setDate(QDate(2019, 11, 1)); // earlier
    EXPECT_EQ(setup->date(), blankDate());
    // A field holding only a space still counts as filled.
    edit("eSrokDeistviya")->setText(QStringLiteral(" ")); // a blank counts as filled
    setup->setDate(QDate(2020, 1, 1));
    EXPECT_EQ(setup->date(), QDate(2020, 1, 1));
    EXPECT_EQ(ui.pending(), 0);

    sim->clearRecord();
    page->writeButton()->click();
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    // 2020-01-01 is day 43831 = 0xAB37, written low byte first.
    EXPECT_EQ(writtenBlock().mid(109, 4), hex("37 AB 00 00"));

    // With the installer's data missing the date is refused with a message.
    read();
    block.replace(109, 4, hex("00 00 00 00"));
    sim->setBlock(6, block);
    read();
    edit("eNomer_Ydostovereniya")->clear();
    fillInstaller(QStringLiteral("x"));
    edit("eNomer_Ydostovereniya")->clear();
    // The edit is forced on, so that setting the date reaches the check of the installer's fields
    // while one of them is empty.
    setup->setEnabled(true);
    ui.expectMessage(QStringLiteral(
        "Необходимо заполнить все поля в группе 'Идентификация наладчика производившего установку прибора на кран'"));
    setup->setDate(QDate(2021, 1, 1));
    EXPECT_EQ(setup->date(), blankDate());
    EXPECT_EQ(ui.pending(), 0);

    // Without a quality-control date every installation date is refused; typed too.
    session->technicianName = QStringLiteral("Лапкин");
    otk->setDate(blankDate());
    fillInstaller(QStringLiteral("x"));
    setup->setFocus();
    setup->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(setup, QStringLiteral("2024"));
    QTest::keyClick(setup, Qt::Key_Return);
    EXPECT_EQ(setup->date(), blankDate());
}

// Per build: whether Ctrl+Alt+N empties the installer name and the installation date, and whether
// it also sets clearSetupDate. The builds that ignore the shortcut leave the other fields, such as
// the crane make, as read.
TEST_F(IdentPageTest, CtrlAltNEmptiesTheInstallationRecordByBuild)
{
    struct Case {
        Build build;
        bool empties;
        bool storesZeroDate;
    };
    for (const Case c : {Case{Build::Zudu4, true, true}, Case{Build::Norda, true, false},
                         Case{Build::Zudu5, true, false}, Case{Build::Zudu2w, false, false},
                         Case{Build::Zudu1a, false, false}}) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        read();
        QTest::keyClick(edit("eMarka"), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(edit("eFIO_Naladchika")->text().isEmpty(), c.empties);
        EXPECT_EQ(page->installationDate()->date() == blankDate(), c.empties);
        EXPECT_EQ(session->clearSetupDate, c.storesZeroDate);
        if (c.empties)
            continue;
        EXPECT_EQ(edit("eMarka")->text(), QStringLiteral("КС-45717"));
    }
    // luva-zudu-4: the flag makes a write store no installation date.
    openPage(Build::Zudu4);
    session->clearSetupDate = true;
    ScriptedUi ui;
    read();
    sim->clearRecord();
    page->writeButton()->click();
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_EQ(writtenBlock().mid(109, 4), hex("00 00 00 00"));
}

// A failed read leaves the typed text in place, shows the load message, and disables the write
// button.
TEST_F(IdentPageTest, AFailedReadKeepsTheEditsAndSpeaksByBuild)
{
    struct Case {
        Build build;
        bool message;
    };
    for (const Case c : {Case{Build::Zudu4, true}, Case{Build::Norda, true}, Case{Build::Zudu2w, true},
                         Case{Build::Zudu5, true}}) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        read();
        edit("eMarka")->setText(QStringLiteral("typed"));
        sim->addFault({CMD_READ_BLOCK, 6, 0}, {sim::FaultKind::NoReply});
        if (c.message)
            ui.expectMessage(QStringLiteral("Информация не загружена! Повторите действие ещё раз. "
                                            "Если не поможет, то перезапустите прибор ЛУВА."));
        read();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(edit("eMarka")->text(), QStringLiteral("typed"));
        EXPECT_FALSE(page->writeButton()->isEnabled());
    }
}

TEST_F(IdentPageTest, AWriteNeedsAGoodReadAndAFailedOneIsReported)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    // A CRC mismatch moves the window to the tsNone page and leaves the write button disabled. The
    // next, good read enables it.
    sim->addFault({CMD_READ_BLOCK, 6, 0}, {sim::FaultKind::WrongCrc});
    read();
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    EXPECT_FALSE(page->writeButton()->isEnabled());
    read();
    ASSERT_TRUE(page->writeButton()->isEnabled());
    // The limiter refuses to acknowledge the write, which shows the error box.
    sim->addFault({CMD_WRITE_BLOCK, 6, 3}, {sim::FaultKind::RefuseAck});
    ui.expectError();
    page->writeButton()->click();
    EXPECT_EQ(ui.pending(), 0);
}

} // namespace
} // namespace luva::test
