// The field binder over a small block of every control kind, in the C and the Russian
// locale: what each control shows of literal bytes, the bytes an apply without an edit
// gives back (erased floats, blank and impossible dates, bytes outside a control's
// range among them), what an edit stores, and the refusals that store nothing.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "settings/blankdateedit.h"
#include "settings/fieldbinder.h"
#include "locales.h"
#include "settings/optioncontrols.h"

namespace luva::test {
namespace {

using T = FieldType;

// Stored as one byte with a field range of 1..255, while the page's spin shows only 1..100. In the
// second case byte C8 (200) shows 100, and in the third byte 00 shows 1; fill reports the spin as
// unshown in both.
constexpr Field kSpin = numberField("preStop", "spin", 0, T::U8, {1, 255});
// Bit 3 of byte 1. In "plain values" that byte is 08, so the box is checked, and 474 relies on
// this bit being kept apart from bits 5..7.
constexpr Field kCheck = bitField("lsb", "check", 1, 3);
// The cases bear this out: byte 04 shows item 1, so item n sits on bit n+1. Byte 20 would be item
// 4, past the four-item combo, so it shows none and is reported unshown. Byte 00 also shows none
// but is not reported.
constexpr Field kCombo = choiceBits("speed", "combo", 2, 1, 5);
// The byte is the index of the checked button. 07 lies past the three buttons and leaves none
// checked, yet fill does not report it and apply gives the byte back.
constexpr Field kRadio = numberField("protocol", "radio", 3, T::U8, {0, 2}, Shown::Index);
// A little-endian single at bytes 4..7. 1234.5f is 00 50 9A 44, and the binding's one decimal
// shows it as 1234.5 or 1234,5. All-FF bytes show blank.
constexpr Field kFloat = numberField("weight", "number", 4, T::F32, {0, 9999.99});
// An 8-byte text slot from byte 8. The third case fills all eight bytes with no zero, and the edit
// still shows the full ABCDEFGH.
constexpr Field kText = textField("name", "text", 8, 8);
// A day count at bytes 16..19, shown by the blank-date edit. Zero shows no date. FF FF FF 7F lies
// past the last date the edit can show, so it is blank and reported unshown.
constexpr Field kDate = Field{"setup", "date", 16, T::DayCount, -1, 0, {}, Shown::Date};
// A little-endian S16 at bytes 20..21, e.g. DC 07 is 2012. The field allows 1900..2050, but the
// binding narrows what it accepts at 87.
constexpr Field kYear = numberField("year", "year", 20, T::S16, {1900, 2050});
// With Shown::Hundreds the spin shows the byte times 100: 05 shows 500. FF clamps to 5000 and 00
// clamps to 100, and both are reported unshown.
constexpr Field kInterval = numberField("interval", "interval", 22, T::U8, {1, 50}, Shown::Hundreds);

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the case strings
// only make them readable.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A page of one control per kind, bound in the order above.
struct Page {
    // Declared first, so that it exists before the members below take its address. As their
    // parent, it deletes every control when the page ends.
    QWidget root;
    QSpinBox* spin = new QSpinBox(&root);
    QCheckBox* check = new QCheckBox(&root);
    QComboBox* combo = new QComboBox(&root);
    // Given object name "radio" at 71, which is how bind finds it.
    ChoiceGroup* radio = new ChoiceGroup(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"),
                                                               QStringLiteral("c")}, 3, &root);
    QLineEdit* number = new QLineEdit(&root);
    QLineEdit* text = new QLineEdit(&root);
    // Starts at blankDate(), the value the tests use for "no date".
    BlankDateEdit* date = new BlankDateEdit(blankDate(), &root);
    QLineEdit* year = new QLineEdit(&root);
    OptionSpin* interval = new OptionSpin(&root);
    // Declared last, so it is built after every control it must look up by object name.
    FieldBinder binder{&root};

    // Each control gets its object name before any bind call. Binding a name that no child carries
    // throws (see 686).
    Page()
    {
        spin->setObjectName(QStringLiteral("spin"));
        // Narrower than the field's 1..255 on purpose, so a stored byte above 100 cannot be shown
        // as it is.
        spin->setRange(1, 100);
        check->setObjectName(QStringLiteral("check"));
        combo->setObjectName(QStringLiteral("combo"));
        // With four items, the field's fifth choice (byte 20) has nothing to show.
        combo->addItems({QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                         QStringLiteral("38400")}); // one item less than the field has
        radio->setObjectName(QStringLiteral("radio"));
        number->setObjectName(QStringLiteral("number"));
        text->setObjectName(QStringLiteral("text"));
        date->setObjectName(QStringLiteral("date"));
        year->setObjectName(QStringLiteral("year"));
        interval->setObjectName(QStringLiteral("interval"));
        // 100..5000 in steps of 100 matches the field's 1..50 times 100. A step of one moves the
        // stored byte by one (180).
        interval->setRange(100, 5000);
        interval->setSingleStep(100);
        binder.bind(kSpin, ControlKind::Spin);
        binder.bind(kCheck, ControlKind::Check);
        binder.bind(kCombo, ControlKind::ComboIndex);
        binder.bind(kRadio, ControlKind::RadioGroup);
        // One decimal makes 1.0f show as "1.0" and 1234.5f as "1234.5", with the locale's
        // separator.
        binder.bind(kFloat, ControlKind::NumberText).decimals = 1;
        // Trimming makes "  Лебёдка  " store as 7 bytes with no spaces (177).
        binder.bind(kText, ControlKind::Text).trims = true;
        binder.bind(kDate, ControlKind::Date);
        // The page accepts only 2000..2050 and refuses with its own message. So 1999 is refused
        // (see 199) although the field's own range starts at 1900.
        Binding& y = binder.bind(kYear, ControlKind::NumberText);
        y.accepted = Range(2000, 2050);
        y.wrongText = QStringLiteral("Неправильно указан год!");
        binder.bind(kInterval, ControlKind::Spin);
    }
};

// 24 bytes and 8 that no field owns.
QByteArray block(const char* fields) { return hex(fields) + hex("A5A5A5A5A5A5A5A5"); }

// One row per fill: the bytes as read, then what each control must show. The number is given twice
// because the decimal separator follows the locale.
struct FillCase {
    const char* what;
    const char* bytes;
    int spin;
    bool check;
    int combo;
    int radio;
    const char* numberC;  // in the C locale
    const char* numberRu; // in the Russian one
    const char* text;
    QDate date; // blankDate() for none
    const char* year;
    int interval;
    // Object names of the bindings that fill reports as unable to show their bytes, in binding
    // order.
    std::vector<const char*> unshown;
};

// Built once and shared. Other tests take a row by its index: 0 is plain values, 1 is the erased
// and blank one, 2 is the out-of-range one.
const std::vector<FillCase>& fillCases()
{
    // The trailing A5 bytes that block() adds must also come back unchanged from every apply.
    static const std::vector<FillCase> cases{
        {"plain values",
         // spin 2, bit 3, speed bit 2 (item 1), protocol 1, 1234.5f, "Кран", 45000 days, 2012, 5
         "02 08 04 01 00 50 9A 44 CA F0 E0 ED 00 00 00 00 C8 AF 00 00 DC 07 05 00",
         2, true, 1, 1, "1234.5", "1234,5", "Кран", QDate(2023, 3, 15), "2012", 500, {}},
        {"erased float, blank date, no speed bit, byte past the spin's range",
         "C8 00 00 02 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 D0 07 FF 00",
         100, false, -1, 2, "", "", "", blankDate(), "2000", 5000, {"spin", "number", "interval"}},
        {"a day count past 31.12.9999, items past the list and the group, a full text slot",
         "00 00 20 07 00 00 80 3F 41 42 43 44 45 46 47 48 FF FF FF 7F E2 07 00 00",
         1, false, -1, -1, "1.0", "1,0", "ABCDEFGH", blankDate(), "2018", 100,
         {"spin", "combo", "date", "interval"}},
    };
    return cases;
}

// Every TEST_P below runs once per locale from pageLocales().
class FieldBinderLocale : public ::testing::TestWithParam<QLocale> {};

// For each row: a fresh page, one fill, a check of every control, then an apply with no edits. The
// result must equal the read block byte for byte, even where a control could not show its value.
TEST_P(FieldBinderLocale, FillsEveryKindAndGivesBackTheBytesUntouched)
{
    // Makes the parameter's locale the one in force for this test, which decides the separator
    // expected at 147.
    const LocaleScope scope(GetParam());
    const bool russian = GetParam().language() == QLocale::Russian;
    for (const FillCase& c : fillCases()) {
        SCOPED_TRACE(c.what);
        // A new page per row, so no shown value or kept byte carries over from an earlier row.
        Page page;
        const QByteArray read = block(c.bytes);
        std::vector<QString> unshown;
        // fill returns the bindings whose control could not show the stored value.
        for (const Binding* b : page.binder.fill(read))
            unshown.push_back(b->control->objectName());
        EXPECT_EQ(page.spin->value(), c.spin);
        EXPECT_EQ(page.check->isChecked(), c.check);
        EXPECT_EQ(page.combo->currentIndex(), c.combo);
        EXPECT_EQ(page.radio->index(), c.radio);
        EXPECT_EQ(page.number->text(), QString::fromLatin1(russian ? c.numberRu : c.numberC));
        EXPECT_EQ(page.text->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(page.date->date(), c.date);
        EXPECT_EQ(page.year->text(), QString::fromLatin1(c.year));
        EXPECT_EQ(page.interval->value(), c.interval);
        std::vector<QString> expected;
        for (const char* name : c.unshown)
            expected.push_back(QString::fromLatin1(name));
        EXPECT_EQ(unshown, expected);

        // apply writes into a copy, so read stays intact for the comparison.
        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        EXPECT_TRUE(refusal.ok()) << refusal.message.toStdString();
        // A radio group with none checked and a list with none selected keep the byte;
        // the erased float left blank keeps its bytes; all else round-trips.
        EXPECT_EQ(back.toHex(' '), read.toHex(' '));
    }
}

// Fills from row 2, edits every control, and checks the whole block. Traced: spin 7 gives 07. The
// check sets bit 3 of byte 1, giving 08. Item 3 is bit 4, giving 10. Button 0 gives 00. 12.5f is
// 00 00 48 41. 1900-01-01 is day count 2. " 2050 " is 02 08 after trimming. The interval stepped
// from 100 to 200 gives 02.
TEST_P(FieldBinderLocale, StoresWhatTheTechnicianChanged)
{
    const LocaleScope scope(GetParam());
    Page page;
    const QByteArray read = block(fillCases()[2].bytes);
    page.binder.fill(read);
    page.spin->setValue(7);
    page.check->setChecked(true);
    page.combo->setCurrentIndex(3);
    page.radio->setIndex(0);
    // Both separators are read whatever the locale, so this is 12.5 in C and in Russian.
    page.number->setText(QStringLiteral("12,5")); // a comma or a point in every locale
    page.text->setText(QStringLiteral("  Лебёдка  "));
    page.date->setDate(QDate(1900, 1, 1));
    page.year->setText(QStringLiteral(" 2050 "));
    // One step from the shown 100 gives 200, stored as 02.
    page.interval->stepBy(1);
    QByteArray back = read;
    const BindRefusal refusal = page.binder.apply(back);
    ASSERT_TRUE(refusal.ok()) << refusal.message.toStdString();
    // "Лебёдка" in code page 1251 is 7 bytes: the slot's last byte is zeroed.
    EXPECT_EQ(back.toHex(' '),
              block("07 08 10 00 00 00 48 41 CB E5 E1 B8 E4 EA E0 00 02 00 00 00 02 08 02 00").toHex(' '));
}

// The accessor picks the edit to type into on each case's fresh page.
struct Refusal {
    const char* what;
    QLineEdit* (*control)(Page&);
    QString text;
    const char* message; // a part of it
};

// Every refusal must leave the copy equal to read, including the spin set to 9 at 214, so apply
// writes nothing unless every binding stores. The refusal names the control by object name.
TEST_P(FieldBinderLocale, ARefusalStoresNothingAndNamesTheControl)
{
    const LocaleScope scope(GetParam());
    // "1 234" is refused because this binding has no groups setting, unlike those at 548 and 746.
    // 10000 passes the text check but lies past the field's 9999.99. Both bad years get the page's
    // own message from 88.
    const std::vector<Refusal> cases{
        {"no number", [](Page& p) { return p.number; }, QStringLiteral("12x"), "«12x» не число"},
        {"grouped digits", [](Page& p) { return p.number; }, QStringLiteral("1 234"), "не число"},
        {"past the field's range", [](Page& p) { return p.number; }, QStringLiteral("10000"),
         "вне диапазона"},
        {"a year outside what the page accepts", [](Page& p) { return p.year; },
         QStringLiteral("1999"), "Неправильно указан год!"},
        {"a year that is no number", [](Page& p) { return p.year; }, QStringLiteral("20l2"),
         "Неправильно указан год!"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        const QByteArray read = block(fillCases()[0].bytes);
        page.binder.fill(read);
        page.spin->setValue(9); // stored only if everything is
        QLineEdit* edit = c.control(page);
        edit->setText(c.text);
        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        EXPECT_FALSE(refusal.ok());
        EXPECT_EQ(refusal.control, edit->objectName());
        EXPECT_TRUE(refusal.message.contains(QString::fromUtf8(c.message))) << refusal.message.toStdString();
        EXPECT_EQ(back, read);
    }
}

// A clock record at byte 1 of its bytes, shown by a time and a date edit.
constexpr Field kClockTime =
    notWritten(Field{"clockTime", "time", 1, T::ClockRecord, -1, 0, {}, Shown::Stamp});
// Both fields read the same record from byte 1. notWritten keeps every apply from writing it, as
// the loop below checks after changing both controls.
constexpr Field kClockDate =
    notWritten(Field{"clockDate", "day", 1, T::ClockRecord, -1, 0, {}, Shown::Stamp});

// The bytes hold the record itself, with no surrounding block.
struct ClockCase {
    const char* what;
    const char* bytes; // a byte no field owns, then second, minute, hour, day, month, year byte, weekday
    QTime time;
    QDate date; // blankDate() for none
    std::vector<const char*> unshown;
};

// One page for every case, in order: a record that makes no date leaves nothing of the
// one shown before.
TEST_P(FieldBinderLocale, ShowsAClockRecordAndNeverStoresIt)
{
    // One binder and one pair of controls serve every case in turn. So a case that shows nothing
    // must also clear what the case before it showed, e.g. "erased" after 2100-12-31.
    const LocaleScope scope(GetParam());
    QWidget root;
    auto* time = new QTimeEdit(&root);
    time->setObjectName(QStringLiteral("time"));
    auto* day = new QDateEdit(&root);
    day->setObjectName(QStringLiteral("day"));
    // Lets the date edit hold blankDate(), which the cases use for "no date".
    day->setMinimumDate(blankDate());
    FieldBinder binder(&root);
    binder.bind(kClockTime, ControlKind::ClockTime);
    binder.bind(kClockDate, ControlKind::ClockDate);
    // Traced for "a Monday": second 1E=30, minute 0F=15, hour 0A=10, day 0E=14, month 0C=12, year
    // byte 1A=26, giving 2026 (byte 64 gives 2100, byte 0 gives 2000). An impossible date leaves
    // both controls at none, even with a good time. A bad time with a good date blanks only the
    // time.
    const ClockCase cases[] = {
        {"a Monday", "A5 1E 0F 0A 0E 0C 1A 02", QTime(10, 15, 30), QDate(2026, 12, 14), {}},
        {"a clock never set", "A5 00 00 00 00 00 00 00", QTime(0, 0), blankDate(), {"time", "day"}},
        {"the last moment of year byte 100", "A5 3B 3B 17 1F 0C 64 06", QTime(23, 59, 59), QDate(2100, 12, 31), {}},
        {"erased", "FF FF FF FF FF FF FF FF", QTime(0, 0), blankDate(), {"time", "day"}},
        {"year byte 0", "A5 00 00 00 01 01 00 07", QTime(0, 0), QDate(2000, 1, 1), {}},
        {"30 February", "A5 00 00 0C 1E 02 1A 01", QTime(0, 0), blankDate(), {"time", "day"}},
        {"a good date, hour 24 and second 60", "A5 3C 00 18 01 01 1A 05", QTime(0, 0), QDate(2026, 1, 1),
         {"time"}},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray read = hex(c.bytes);
        std::vector<QString> unshown;
        for (const Binding* b : binder.fill(read))
            unshown.push_back(b->control->objectName());
        EXPECT_EQ(time->time(), c.time);
        EXPECT_EQ(day->date(), c.date);
        std::vector<QString> expected;
        for (const char* name : c.unshown)
            expected.push_back(QString::fromLatin1(name));
        EXPECT_EQ(unshown, expected);
        // Changing both controls before apply shows that the unwritten record still comes back
        // byte for byte.
        time->setTime(QTime(1, 2, 3));
        day->setDate(QDate(2030, 5, 6));
        QByteArray back = read;
        ASSERT_TRUE(binder.apply(back).ok());
        EXPECT_EQ(back, read);
    }
    // These bind checks run on the same binder, after the loop.
    static constexpr Field kWrittenClock = Field{"clock", "time", 1, T::ClockRecord, -1, 0, {}, Shown::Stamp};
    static constexpr Field kDayCount = Field{"clock", "day", 1, T::DayCount, -1, 0, {}, Shown::Date};
    // A written clock record cannot be bound to store. Bound with BindUse::Fill only, it is
    // accepted. A day count cannot back a clock date, and the date edit "day" cannot be bound as a
    // clock time.
    EXPECT_THROW(binder.bind(kWrittenClock, ControlKind::ClockTime), std::logic_error);
    EXPECT_NO_THROW(binder.bind(kWrittenClock, ControlKind::ClockTime, BindUse::Fill));
    EXPECT_THROW(binder.bind(kDayCount, ControlKind::ClockDate, BindUse::Fill), std::logic_error);
    EXPECT_THROW(binder.bind(kClockDate, ControlKind::ClockTime), std::logic_error);
}

// Names each instance by localeName, so a failure shows which locale ran.
INSTANTIATE_TEST_SUITE_P(Locales, FieldBinderLocale, ::testing::ValuesIn(pageLocales()),
                         [](const auto& info) { return localeName(info.param); });

// Row 2's spin byte 00 shows 1 and its day count shows blank. After any change, each stores what
// it shows: 01, and 2000-01-01 as AE 8E 00 00, i.e. 0x8EAE = 36526.
TEST(FieldBinder, UnshownValuesKeepTheirBytesOnlyUntilChanged)
{
    Page page;
    const QByteArray read = block(fillCases()[2].bytes); // spin byte 0, a day count past the last
    page.binder.fill(read);
    page.spin->setValue(100);
    page.spin->setValue(1); // back to what the fill showed: changed all the same
    page.date->setDate(QDate(2000, 1, 1));
    QByteArray back = read;
    ASSERT_TRUE(page.binder.apply(back).ok());
    EXPECT_EQ(back.mid(0, 1).toHex(), "01");
    EXPECT_EQ(back.mid(16, 4).toHex(' '), "ae 8e 00 00"); // 36526 days
}

// With keepsUnshown off, the blank date from row 2 stores as zero days instead of returning FF FF
// FF 7F.
TEST(FieldBinder, AControlThatKeepsNothingStoresWhatItShows)
{
    Page page;
    page.binder.find(kDate)->keepsUnshown = false;
    const QByteArray read = block(fillCases()[2].bytes);
    page.binder.fill(read);
    QByteArray back = read;
    ASSERT_TRUE(page.binder.apply(back).ok());
    EXPECT_EQ(back.mid(16, 4).toHex(' '), "00 00 00 00");
}

// A notWritten field and a binding made with BindUse::Fill both show the read bytes. Neither
// writes after its control is changed.
TEST(FieldBinder, FillOnlyAndUnwrittenFieldsAreNeverStored)
{
    static constexpr Field kShownOnly = notWritten(textField("name", "text", 8, 8));
    QWidget root;
    auto* text = new QLineEdit(&root);
    text->setObjectName(QStringLiteral("text"));
    auto* check = new QCheckBox(&root);
    check->setObjectName(QStringLiteral("check"));
    FieldBinder binder(&root);
    binder.bind(kShownOnly, ControlKind::Text);
    binder.bind(kCheck, ControlKind::Check, BindUse::Fill);
    const QByteArray read = block(fillCases()[0].bytes);
    binder.fill(read);
    EXPECT_EQ(text->text(), QStringLiteral("Кран"));
    EXPECT_TRUE(check->isChecked());
    text->setText(QStringLiteral("other"));
    check->setChecked(false);
    QByteArray back = read;
    ASSERT_TRUE(binder.apply(back).ok());
    EXPECT_EQ(back, read);
}

// Relay lists (one bit per item), function lists whose codes below 0 show the first
// item, and spare bits no control shows: what a fill shows, what an apply stores.
struct ListCase {
    // Three bytes, one per binding below, with no padding.
    const char* what;
    const char* bytes;    // relay byte, function code, spare byte
    int relay;            // item shown
    int function;
    const char* unshown;  // controls, in binding order
    const char* keeping;  // an apply keeping what the lists could not show
    const char* storing;  // an apply storing what the lists show
};

// Traced: relay 04 is bit 2, item 2. 90 has bits 4 and 7, so it shows item 4 and, storing, writes
// 10. 40 is bit 6, past five items, so none. Function FF (-1) and 80 show item 0 through
// belowZeroItem, yet are reported unshown and store 00. Code 07 is past three items and stores FF.
// The spare bits 5..7 of byte 2 are cleared in every column.
TEST(FieldBinder, BitListsFunctionListsAndFixedValues)
{
    static constexpr Field kRelay = numberField("relay", "relay", 0, T::U8, {}, Shown::OutputMask);
    static constexpr Field kFunction = numberField("function", "function", 1, T::S8, {-1, 127}, Shown::Index);
    static constexpr Field kSpare = spareBits("spare", 2, 5, 3);
    const ListCase cases[] = {
        {"one bit each", "04 02 1F", 2, 2, "", "04 02 1F", "04 02 1F"},
        {"nothing set, no function", "00 FF E1", -1, 0, "function", "00 FF 01", "00 00 01"},
        {"two bits, a code of 0x80", "90 80 FF", 4, 0, "relay function", "90 80 1F", "10 00 1F"},
        {"a bit past the list, a code past it", "40 07 00", -1, -1, "relay function", "40 07 00", "00 FF 00"},
        {"every bit", "FF 00 A0", -1, 0, "relay", "FF 00 00", "00 00 00"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice on a fresh widget tree, once keeping unshown bytes and once storing
        // what the lists show.
        for (bool keeps : {true, false}) {
            QWidget root;
            auto* relay = new QComboBox(&root);
            relay->setObjectName(QStringLiteral("relay"));
            relay->addItems({QStringLiteral("Out 1"), QStringLiteral("Out 2"), QStringLiteral("Out 3"),
                             QStringLiteral("Out 4"), QStringLiteral("Out 5")});
            auto* function = new QComboBox(&root);
            function->setObjectName(QStringLiteral("function"));
            function->addItems({QStringLiteral("none"), QStringLiteral("a"), QStringLiteral("b")});
            FieldBinder binder(&root);
            binder.bind(kRelay, ControlKind::BitList).keepsUnshown = keeps;
            Binding& f = binder.bind(kFunction, ControlKind::ComboIndex);
            f.belowZeroItem = 0;
            f.keepsUnshown = keeps;
            // Writes 0 into bits 5..7 of byte 2 on each apply, whatever keepsUnshown says. It
            // leaves bits 0..4 alone: E1 becomes 01.
            binder.bindFixed(kSpare, qint64(0));

            const QByteArray read = hex(c.bytes);
            QStringList unshown;
            for (const Binding* b : binder.fill(read))
                unshown << b->control->objectName();
            EXPECT_EQ(relay->currentIndex(), c.relay);
            EXPECT_EQ(function->currentIndex(), c.function);
            EXPECT_EQ(unshown.join(QLatin1Char(' ')), QString::fromLatin1(c.unshown));
            QByteArray back = read;
            ASSERT_TRUE(binder.apply(back).ok());
            EXPECT_EQ(back.toHex(' '), hex(keeps ? c.keeping : c.storing).toHex(' ')) << keeps;
        }
    }
}

// After filling 90, picking an item stores that item's bit alone: 2 gives 04, 0 gives 01. No pick
// gives 00, and none of the read bits survive.
TEST(FieldBinder, AnItemPickedInABitListStoresOnlyItsBit)
{
    static constexpr Field kRelay = numberField("relay", "relay", 0, T::U8, {}, Shown::OutputMask);
    QWidget root;
    auto* relay = new QComboBox(&root);
    relay->setObjectName(QStringLiteral("relay"));
    relay->addItems({QStringLiteral("Out 1"), QStringLiteral("Out 2"), QStringLiteral("Out 3")});
    FieldBinder binder(&root);
    binder.bind(kRelay, ControlKind::BitList);
    const QByteArray read = hex("90");
    binder.fill(read);
    for (auto [item, byte] : {std::pair{2, "04"}, std::pair{0, "01"}, std::pair{-1, "00"}}) {
        relay->setCurrentIndex(item);
        QByteArray back = read;
        ASSERT_TRUE(binder.apply(back).ok());
        EXPECT_EQ(back.toHex(), QByteArray(byte)) << item;
    }
}

// A fixed value on a notWritten field is never written, so 5A stays. A binder with no root still
// takes a fixed binding.
TEST(FieldBinder, FixedValuesOfFieldsNeverWrittenAreNotStored)
{
    static constexpr Field kSpare = notWritten(spareBits("spare", 0, 0, 8));
    FieldBinder binder(nullptr);
    binder.bindFixed(kSpare, qint64(0));
    QByteArray back = hex("5A");
    ASSERT_TRUE(binder.apply(back).ok());
    EXPECT_EQ(back.toHex(), "5a");
}

// An erased float shown blank: by default typing in the edit ends the keeping, so a
// blank left after it is no number; without editEndsKeeping the blank keeps the bytes.
TEST(FieldBinder, ABlankEditKeepsAnErasedFloatAfterTypingOnlyWhenAsked)
{
    // Row 1's erased float shows blank. Typing "5" then Backspace leaves it blank again, so only
    // editEndsKeeping decides between a "не число" refusal and keeping FF FF FF FF.
    for (bool endsKeeping : {true, false}) {
        SCOPED_TRACE(endsKeeping);
        Page page;
        // find returns the binding that bind made, so its flags can change before the fill.
        page.binder.find(kFloat)->editEndsKeeping = endsKeeping;
        const QByteArray read = block(fillCases()[1].bytes);
        page.binder.fill(read);
        ASSERT_EQ(page.number->text(), QString());
        QTest::keyClicks(page.number, QStringLiteral("5"));
        QTest::keyClick(page.number, Qt::Key_Backspace);
        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        if (endsKeeping) {
            EXPECT_EQ(refusal.control, QStringLiteral("number"));
            EXPECT_TRUE(refusal.message.contains(QStringLiteral("не число"))) << refusal.message.toStdString();
            continue;
        }
        ASSERT_TRUE(refusal.ok()) << refusal.message.toStdString();
        EXPECT_EQ(back.mid(4, 4).toHex(), "ffffffff");
    }
}

// bindIfPresent returns nullptr where bind would throw (686). fillControl fills one binding alone,
// even one made for BindUse::Store, and leaves the check unfilled although byte 1 has bit 3.
TEST(FieldBinder, BindsOnlyControlsThatArePresentAndFillsOneAlone)
{
    static constexpr Field kMissing = numberField("missing", "nowhere", 0, T::U8);
    Page page;
    // A second binder over the page's controls. The page's own binder is never filled here.
    FieldBinder binder(&page.root);
    EXPECT_EQ(binder.bindIfPresent(kMissing, ControlKind::Spin), nullptr);
    Binding* spin = binder.bindIfPresent(kSpin, ControlKind::Spin, BindUse::Store);
    ASSERT_NE(spin, nullptr);
    binder.bind(kCheck, ControlKind::Check);
    EXPECT_EQ(binder.bindings().size(), 2u);
    const QByteArray read = block(fillCases()[0].bytes);
    EXPECT_TRUE(binder.fillControl(*spin, read)); // shown though the binding only stores
    EXPECT_EQ(page.spin->value(), 2);
    EXPECT_FALSE(page.check->isChecked());
}

// Bits no control shows, cleared by every apply in the binding's place; the fill never
// touches them.
TEST(FieldBinder, AFixedValueIsStoredByEveryApply)
{
    // Bits 5..7 of byte 1 share that byte with the check's bit 3.
    static constexpr Field kSpare = spareBits("spare", 1, 5, 3);
    Page page;
    page.binder.bindFixed(kSpare, qint64(0));
    QByteArray read = block(fillCases()[0].bytes);
    read[1] = char(0xE8); // bit 3 (the check box) and the spare bits 5..7
    page.binder.fill(read);
    EXPECT_TRUE(page.check->isChecked());
    QByteArray back = read;
    ASSERT_TRUE(page.binder.apply(back).ok());
    QByteArray expected = read;
    // E8 with bits 5..7 cleared leaves 08, the check's bit kept.
    expected[1] = char(0x08);
    EXPECT_EQ(back.toHex(' '), expected.toHex(' '));
}

// ---- Controls that keep their bytes until changed -------------------------------------

constexpr Field kPercent = numberField("preStop", "kPercent", 0, T::S8, {0, 125}, Shown::Percent);
// The cases store 02 here, so "checked" is read from a byte that is not just 0 or 1.
constexpr Field kFlag = flagField("inUse", "kFlag", 1);
// Byte 0B lies past the four items, so fill shows none (594).
constexpr Field kList = numberField("equipment", "kList", 2, T::S8, {-1, 3}, Shown::Index);
// 12.34f shown with one decimal is "12.3". Retyped as shown, it stores 12.3f (CDCC4441), not the
// read bytes.
constexpr Field kTonnes = numberField("crane", "kTonnes", 4, T::F32, {0, 9999.9}, Shown::Tonnes1);
constexpr Field kWeight = numberField("weight", "kWeight", 8, T::F32, {0, 9999.99}, Shown::Tonnes2);
// Bits 2 and 3 as one item: 1 with bit 2, else 2 with bit 3, else 0.
constexpr Field kItem = Field{"info", "kItem", 12, T::Bits, 2, 2, {}, Shown::Index};
// The hoist binding divides by storedPerShown 100: stored 1250.0f shows 12.5, and 2.5 stores
// 250.0f (00 00 7A 43).
constexpr Field kHoist = numberField("hoist", "kHoist", 16, T::F32);

// One control of each kind a mode page binds, every one kept until changed.
struct KeptPage {
    // Declared first, so it outlives every control it owns.
    QWidget root;
    QSpinBox* percent = new QSpinBox(&root);
    QCheckBox* flag = new QCheckBox(&root);
    QComboBox* list = new QComboBox(&root);
    QLineEdit* tonnes = new QLineEdit(&root);
    QLineEdit* weight = new QLineEdit(&root);
    QGroupBox* item = new QGroupBox(&root);
    // The button group is a child of the box, which is how a RadioGroup binding on a group box
    // finds its buttons (see 847).
    QButtonGroup* items = new QButtonGroup(item);
    QDoubleSpinBox* hoist = new QDoubleSpinBox(&root);
    FieldBinder binder{&root};

    // The tonnes and weight edits are bound first, so their refusals come before any other (623).
    KeptPage()
    {
        percent->setObjectName(QStringLiteral("kPercent"));
        percent->setRange(0, 125);
        flag->setObjectName(QStringLiteral("kFlag"));
        list->setObjectName(QStringLiteral("kList"));
        list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        tonnes->setObjectName(QStringLiteral("kTonnes"));
        weight->setObjectName(QStringLiteral("kWeight"));
        item->setObjectName(QStringLiteral("kItem"));
        auto* row = new QHBoxLayout(item);
        for (int i = 0; i < 3; ++i) {
            auto* r = new QRadioButton(QString::number(i), item);
            items->addButton(r, i);
            row->addWidget(r);
        }
        hoist->setObjectName(QStringLiteral("kHoist"));
        hoist->setDecimals(1);
        hoist->setRange(0, 9999.9);
        binder.bind(kTonnes, ControlKind::NumberText);
        binder.bind(kWeight, ControlKind::NumberText);
        binder.bind(kPercent, ControlKind::Spin);
        binder.bind(kFlag, ControlKind::Check);
        binder.bind(kList, ControlKind::ComboIndex);
        Binding& info = binder.bind(kItem, ControlKind::RadioGroup);
        // Traced with byte 12 = 0C: the two-bit value is 3, and bit 0 wins, giving item 1. That is
        // why fill checks button 1 though both bits are set.
        info.readsNumber = [](const BlockReader& r) -> qint64 {
            const qint64 bits = r.integer(kItem);
            return bits & 1 ? 1 : bits & 2 ? 2 : 0;
        };
        // Item 2 stores value 2 in the two bits, i.e. 08 in byte 12. Any other item besides 1
        // stores 0.
        info.storesNumber = [](BlockView& view, qint64 v) {
            return view.setInteger(kItem, v == 1 ? 1 : v == 2 ? 2 : 0);
        };
        binder.bind(kHoist, ControlKind::DecimalSpin).storedPerShown = 100.0;
        // Every binding gives back its read bytes until its control is touched, and from then on
        // stores what it shows. keepsUnshown is off, so keeping rests on touching alone.
        for (Binding& b : binder.bindings()) {
            b.keepsFilled = FilledKeeping::UntilTouched;
            b.keepsUnshown = false;
        }
        // Each edit gets decimals from its Shown kind (1 or 2). Group separators are shown and
        // read. checksField makes even a kept value pass the field's own range (see 623).
        for (const Field* f : {&kTonnes, &kWeight}) {
            Binding& b = *binder.find(*f);
            b.decimals = f->shown == Shown::Tonnes2 ? 2 : 1;
            b.groups = Groups::Shown;
            b.checksField = true;
        }
    }
    // QLineEdit emits textEdited only for user edits, not on setText, so the helper emits it by
    // hand to count as typing.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
    }
};

// Values no control shows as stored: 127 above the spin, a flag of 2, an item past the
// list, 12.34 t shown with one decimal, both item bits, 12.5 stored times 100.
QByteArray oddKept()
{
    // Offsets: 0 percent, 1 flag, 2 list, 4..7 tonnes, 8..11 weight, 12 item, 16..19 hoist, then 8
    // bytes no field owns.
    return hex("7F 02 0B 00 A4704541 0000A03F 0C 00 00 00 00409C44") + hex("A5A5A5A5A5A5A5A5");
}

// offset and bytes give the only part of the block the edit may change. Every other byte must come
// back as read.
struct KeptCase {
    const char* what;
    std::function<void(KeptPage&)> edit;
    int offset;
    const char* bytes; // what the field holds after the apply
};

TEST_P(FieldBinderLocale, KeptControlsGiveBackTheirBytesUntilChanged)
{
    const LocaleScope scope(GetParam());
    // The list case emits activated by hand because setCurrentIndex does not emit it.
    const std::vector<KeptCase> cases{
        {"nothing changed", [](KeptPage&) {}, 0, "7F"},
        {"a spin stepped and back", [](KeptPage& p) { p.percent->setValue(124); p.percent->setValue(125); }, 0, "7D"},
        {"a box clicked twice", [](KeptPage& p) { p.flag->click(); p.flag->click(); }, 1, "01"},
        {"a box set by a rule", [](KeptPage& p) { p.flag->setChecked(false); }, 1, "00"},
        {"a list picked", [](KeptPage& p) { p.list->setCurrentIndex(2); emit p.list->activated(2); }, 2, "02"},
        {"a list touched by a rule",
         [](KeptPage& p) { FieldBinder::touch(*p.binder.find(kList)); }, 2, "FF"},
        {"a capacity retyped as shown", [](KeptPage& p) { p.type(p.tonnes, p.tonnes->text()); }, 4, "CDCC4441"},
        {"an item clicked", [](KeptPage& p) { p.items->button(2)->click(); }, 12, "08"},
        {"a limit changed", [](KeptPage& p) { p.hoist->setValue(2.5); }, 16, "00007A43"},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeptPage page;
        const QByteArray read = oddKept();
        page.binder.fill(read);
        // What fill shows before any edit: 127 clamped to 125, no list item, item 1 from both
        // bits, and 1250 shown as 12.5.
        EXPECT_EQ(page.percent->value(), 125);
        EXPECT_EQ(page.list->currentIndex(), -1);
        EXPECT_EQ(page.items->checkedId(), 1);
        EXPECT_EQ(page.hoist->value(), 12.5);
        c.edit(page);
        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        ASSERT_TRUE(refusal.ok()) << refusal.message.toStdString();
        QByteArray expected = read;
        expected.replace(c.offset, hex(c.bytes).size(), hex(c.bytes));
        EXPECT_EQ(back.toHex(' '), expected.toHex(' '));
    }
}

// In the Russian locale 1234.5 t shows with a no-break space between groups and a comma. In C it
// shows plain. Text typed with that space and comma is read back as 2000.5f in either locale.
TEST_P(FieldBinderLocale, GroupedTonnesShowAndReadBackTheirSeparators)
{
    const LocaleScope scope(GetParam());
    const bool russian = GetParam().language() == QLocale::Russian;
    KeptPage page;
    QByteArray read = oddKept();
    read.replace(4, 4, hex("00509A44")); // 1234.5 t
    page.binder.fill(read);
    EXPECT_EQ(page.tonnes->text(), russian ? QStringLiteral("1\u00A0234,5") : QStringLiteral("1234.5"));
    EXPECT_EQ(page.weight->text(), russian ? QStringLiteral("1,25") : QStringLiteral("1.25"));
    page.type(page.tonnes, QStringLiteral("2\u00A0000,5"));
    QByteArray back = read;
    ASSERT_TRUE(page.binder.apply(back).ok());
    EXPECT_EQ(back.mid(4, 4).toHex(' '), "00 10 fa 44"); // 2000.5
}

// The weight always gets "abc". The tonnes case decides whether the refusal comes from the tonnes,
// bound first, or the weight. A kept -5.0f (0000A0C0) is still checked against the field's range.
// A kept erased float is not refused. 9999,95 is past the range once stored as a single.
TEST(FieldBinder, TheFieldsOwnCheckNamesTheFirstRefusalInBindingOrder)
{
    struct Case {
        const char* what;
        const char* tonnesBytes; // as read
        const char* tonnesText;  // typed; nullptr: left as filled
        const char* control;     // refused; nullptr: none
        const char* message;
    };
    const Case cases[] = {
        {"out of range before no number", "00000000", "-3", "kTonnes", "Поле «kTonnes»: -3 вне диапазона от 0 до "},
        {"a kept value out of range", "0000A0C0", nullptr, "kTonnes", "Поле «kTonnes»: -5 вне диапазона от 0 до "},
        {"a kept erased float", "FFFFFFFF", nullptr, "kWeight", "Поле «kWeight»: «abc» не число."},
        {"a typed value within range", "00000000", "9999,9", "kWeight", "Поле «kWeight»: «abc» не число."},
        {"just above the range as a single", "00000000", "9999,95", "kTonnes", "Поле «kTonnes»: 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptPage page;
        QByteArray read = oddKept();
        read.replace(4, 4, hex(c.tonnesBytes));
        page.binder.fill(read);
        if (c.tonnesText)
            page.type(page.tonnes, QString::fromUtf8(c.tonnesText));
        page.type(page.weight, QStringLiteral("abc"));
        page.percent->setValue(9); // stored only if everything is
        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        EXPECT_EQ(refusal.control, QString::fromLatin1(c.control));
        EXPECT_TRUE(refusal.message.startsWith(QString::fromUtf8(c.message))) << refusal.message.toStdString();
        EXPECT_EQ(back, read);
    }
}

// collect gathers the values to store. With every control still untouched it is empty.
// setControlState shows 95 as the control's own change. put replaces the earlier 90 for the same
// binding. store writes only byte 0.
TEST(FieldBinder, APageRuleStoresIntoAKeptControl)
{
    KeptPage page;
    const QByteArray read = oddKept();
    page.binder.fill(read);
    BoundValues values = page.binder.collect();
    ASSERT_TRUE(values.ok());
    EXPECT_TRUE(values.values.empty()); // every control kept
    Binding& percent = *page.binder.find(kPercent);
    // Shown by the rule, the value is the control's own change since the fill.
    FieldBinder::setControlState(percent, 95);
    EXPECT_EQ(page.percent->value(), 95);
    EXPECT_TRUE(FieldBinder::changedSinceFill(percent));
    values.put(percent, qint64(90));
    values.put(percent, qint64(95)); // replaced, not added twice
    EXPECT_EQ(values.values.size(), 1u);
    BlockEdit edit(read);
    ASSERT_TRUE(FieldBinder::store(edit.view(), edit, values).ok());
    QByteArray expected = read;
    expected[0] = char(95);
    EXPECT_EQ(edit.result().toHex(' '), expected.toHex(' '));
}

// A line edit cannot back a Spin binding, and a name no child carries throws as well.
TEST(FieldBinder, RefusesAControlOfAnotherKind)
{
    Page page;
    FieldBinder binder(&page.root);
    EXPECT_THROW(binder.bind(kText, ControlKind::Spin), std::logic_error);
    static constexpr Field kMissing = numberField("missing", "nowhere", 0, T::U8);
    EXPECT_THROW(binder.bind(kMissing, ControlKind::Spin), std::logic_error);
}

// ---- Grid cells, a decimal spin, a box of radio buttons, keeping by value -------------------

constexpr Field kCellA = numberField("reachA", "grid", 0, T::F32, {0, 1000});
// Shares the object name "grid" with the first cell. Row and column pick the cell of the one
// table.
constexpr Field kCellB = numberField("reachB", "grid", 4, T::F32);
constexpr Field kDecimal = numberField("sensitivity", "decimal", 8, T::F32, {0, 9999});
// Bit 0 of byte 12, shown as the index of the checked button.
constexpr Field kDirection = Field{"down", "direction", 12, T::Bit, 0, 0, {}, Shown::Index};
// The spin shows only 0..100, so the stored 120 shows 100 and is reported unshown.
constexpr Field kValuePercent = numberField("percent", "percent", 13, T::S8, {0, 125});
constexpr Field kOffset = numberField("offset", "offset", 14, T::F32);

// QString::number ignores the locale, so cells and the offset show a point in every locale. A
// non-finite value, such as the NaN that all-FF bytes make, shows blank.
QString twoDecimals(double v) { return std::isfinite(v) ? QString::number(v, 'f', 2) : QString(); }

// One control of each of these kinds; the edit and the cells keep what they showed.
struct ValuePage {
    QWidget root;
    QTableWidget* grid = new QTableWidget(2, 2, &root);
    QDoubleSpinBox* decimal = new QDoubleSpinBox(&root);
    QGroupBox* direction = new QGroupBox(&root);
    QButtonGroup* buttons = new QButtonGroup(direction);
    QSpinBox* percent = new QSpinBox(&root);
    QLineEdit* offset = new QLineEdit(&root);
    FieldBinder binder{&root};
    Binding* cellA = nullptr;
    Binding* spin = nullptr;

    ValuePage()
    {
        grid->setObjectName(QStringLiteral("grid"));
        // Only cell (0, 1) exists before the fill. The fill creates (1, 1) (767).
        grid->setItem(0, 1, new QTableWidgetItem); // (1, 1) has none until the fill
        decimal->setObjectName(QStringLiteral("decimal"));
        decimal->setDecimals(2);
        decimal->setRange(-1, 9999); // one step below the field: no number
        // At its minimum the spin shows " ", which is how an erased float shows (809).
        decimal->setSpecialValueText(QStringLiteral(" "));
        direction->setObjectName(QStringLiteral("direction"));
        for (int i = 0; i < 2; ++i)
            buttons->addButton(new QRadioButton(direction), i);
        percent->setObjectName(QStringLiteral("percent"));
        percent->setRange(0, 100);
        offset->setObjectName(QStringLiteral("offset"));
        // WhileShownAsFilled keeps the read bytes while the cell's text still equals what fill
        // showed, so 1.23456f comes back although "1.23" is shown. The message takes the name as
        // %1 and the text as %2.
        cellA = &binder.bind(kCellA, ControlKind::TableCell);
        cellA->row = 0;
        cellA->column = 1;
        cellA->showReal = twoDecimals;
        cellA->keepsFilled = FilledKeeping::WhileShownAsFilled;
        cellA->unreadableText = QStringLiteral("Поле «%1»: «%2» не число.");
        Binding& cellB = binder.bind(kCellB, ControlKind::TableCell);
        cellB.row = 1;
        cellB.column = 1;
        // With keepsUnshown off, an erased float at the spin's minimum is refused with its own
        // message (816).
        Binding& d = binder.bind(kDecimal, ControlKind::DecimalSpin);
        d.keepsFilled = FilledKeeping::WhileShownAsFilled;
        d.keepsUnshown = false;
        d.unreadableText = QStringLiteral("«%1» пусто");
        binder.bind(kDirection, ControlKind::RadioGroup);
        // Kept by value: 120 shown as 100 stores 120 again whenever the spin reads 100.
        spin = &binder.bind(kValuePercent, ControlKind::Spin);
        spin->keepsFilled = FilledKeeping::WhileShownAsFilled;
        // Groups::Typed lets typed text carry group separators, so "1 000" reads as 1000. That
        // lies outside the accepted -100..100 and is refused with outsideText, name as %1 and
        // typed text as %2.
        Binding& o = binder.bind(kOffset, ControlKind::NumberText);
        o.showReal = twoDecimals;
        o.keepsFilled = FilledKeeping::WhileShownAsFilled;
        o.groups = Groups::Typed;
        o.accepted = Range(-100, 100);
        o.outsideText = QStringLiteral("%1: %2 слишком велико");
    }
};

// 1.23456f, 7.5f, 12.345678f, bit 0 set, 120 %, 3.14159f; four bytes no field owns.
const char* kValueBytes = "10 06 9E 3F 00 00 F0 40 17 87 45 41 01 78 D0 0F 49 40 A5 A5 A5 A5";

// Loops over the locales itself and checks fill, a round trip, a change and change-back, then real
// edits. Traced: 12.345678f shows 12.35. Bit 1 checks button 1. 3.14159f shows "3.14".
TEST(FieldBinderValues, CellsSpinsAndRadioBoxesFillAndGiveBackTheBytes)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        ValuePage page;
        const QByteArray read = hex(kValueBytes);
        std::vector<QString> unshown;
        for (const Binding* b : page.binder.fill(read))
            unshown.push_back(b->control->objectName());
        EXPECT_EQ(unshown, std::vector<QString>{QStringLiteral("percent")});
        EXPECT_EQ(page.grid->item(0, 1)->text(), QStringLiteral("1.23"));
        ASSERT_NE(page.grid->item(1, 1), nullptr); // made by the fill
        EXPECT_EQ(page.grid->item(1, 1)->text(), singleText(7.5));
        EXPECT_DOUBLE_EQ(page.decimal->value(), 12.35);
        EXPECT_EQ(page.buttons->checkedId(), 1);
        EXPECT_EQ(page.percent->value(), 100);
        EXPECT_EQ(page.offset->text(), QStringLiteral("3.14"));
        // What the fill showed, rounded or clamped, stores the bytes it came from.
        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        ASSERT_TRUE(refusal.ok()) << refusal.message.toStdString();
        EXPECT_EQ(back.toHex(' '), read.toHex(' '));

        // Changed away and back, each still counts as untouched.
        page.grid->item(0, 1)->setText(QStringLiteral("5"));
        // Text equal to the fill's again counts as untouched, even after "5".
        page.grid->item(0, 1)->setText(QStringLiteral("1.23"));
        page.decimal->setValue(3);
        page.decimal->setValue(12.35);
        page.percent->setValue(50);
        page.percent->setValue(100);
        page.offset->setText(QStringLiteral("3.14"));
        ASSERT_TRUE(page.binder.apply(back).ok());
        EXPECT_EQ(back.toHex(' '), read.toHex(' '));
        // While kept, readNumber gives the stored single, not the shown 1.23.
        EXPECT_EQ(FieldBinder::readNumber(*page.cellA), double(1.23456f));

        // Edited, each stores what it shows.
        page.grid->item(0, 1)->setText(QStringLiteral("2,5"));
        page.decimal->setValue(100.25);
        page.buttons->button(0)->setChecked(true);
        page.percent->setValue(99);
        page.offset->setText(QStringLiteral("-2.5"));
        // Edits: "2,5" stores 2.5f as 00 00 20 40. 100.25 stores 00 80 C8 42. Button 0 clears bit
        // 0 of byte 12. 99 stores 63. -2.5 stores 00 00 20 C0. The untouched cell (1, 1) keeps
        // 7.5f.
        ASSERT_TRUE(page.binder.apply(back).ok());
        EXPECT_EQ(back.toHex(' '), hex("00 00 20 40 00 00 F0 40 00 80 C8 42 00 63 00 00 20 C0 A5 A5 A5 A5").toHex(' '));
        EXPECT_EQ(FieldBinder::readNumber(*page.cellA), 2.5);
    }
}

// The read has all-FF floats in cell A, cell B, the decimal spin and the offset, plus a direction
// byte of 00 and a percent of 50 (80), within the spin's range.
TEST(FieldBinderValues, AnErasedFloatShowsBlankAndIsRefusedUntilEntered)
{
    ValuePage page;
    const QByteArray read = hex("FF FF FF FF FF FF FF FF FF FF FF FF 00 50 FF FF FF FF A5 A5 A5 A5");
    page.binder.fill(read);
    EXPECT_EQ(page.grid->item(0, 1)->text(), QString());
    EXPECT_EQ(page.decimal->text(), QStringLiteral(" ")); // its minimum
    EXPECT_EQ(page.offset->text(), QString());
    EXPECT_EQ(FieldBinder::readNumber(*page.cellA), std::nullopt);
    // The cells and the edit left blank keep their bytes; the decimal spin keeps none.
    QByteArray back = read;
    BindRefusal refusal = page.binder.apply(back);
    EXPECT_EQ(refusal.control, QStringLiteral("decimal"));
    EXPECT_EQ(refusal.message, QStringLiteral("«decimal» пусто"));
    EXPECT_EQ(back, read);
    page.decimal->setValue(5);
    ASSERT_TRUE(page.binder.apply(back).ok());
    // Only the decimal spin changed: 5.0f is 00 00 A0 40.
    EXPECT_EQ(back.toHex(' '), hex("FF FF FF FF FF FF FF FF 00 00 A0 40 00 50 FF FF FF FF A5 A5 A5 A5").toHex(' '));
    // A cell that keeps nothing must be entered.
    page.cellA->keepsUnshown = false;
    refusal = page.binder.apply(back);
    EXPECT_EQ(refusal.control, QStringLiteral("grid"));
    EXPECT_EQ(refusal.message, QStringLiteral("Поле «grid»: «» не число."));
    page.grid->item(0, 1)->setText(QStringLiteral("1"));
    ASSERT_TRUE(page.binder.apply(back).ok());
    EXPECT_EQ(back.mid(0, 4).toHex(' '), "00 00 80 3f");
}

// The offset accepts -100..100. Grouped digits are read, and the refusal quotes the typed text.
TEST(FieldBinderValues, GroupsAndTheOwnMessageOfANumberBeyondWhatIsAccepted)
{
    ValuePage page;
    const QByteArray read = hex(kValueBytes);
    page.binder.fill(read);
    // Grouped digits are skipped where the binding allows them.
    page.offset->setText(QStringLiteral("1 000"));
    QByteArray back = read;
    const BindRefusal refusal = page.binder.apply(back);
    EXPECT_EQ(refusal.control, QStringLiteral("offset"));
    EXPECT_EQ(refusal.message, QStringLiteral("offset: 1 000 слишком велико"));
    EXPECT_EQ(back, read);
    // The text "-2 0" is refused, and nothing is stored.
    page.offset->setText(QStringLiteral("-2 0"));
    EXPECT_FALSE(page.binder.apply(back).ok());
}

// A group box bound as a RadioGroup needs a QButtonGroup child. Binding throws until one exists.
TEST(FieldBinderValues, ARadioBoxNeedsItsButtonGroup)
{
    QWidget root;
    auto* box = new QGroupBox(&root);
    box->setObjectName(QStringLiteral("direction"));
    FieldBinder binder(&root);
    EXPECT_THROW(binder.bind(kDirection, ControlKind::RadioGroup), std::logic_error);
    new QButtonGroup(box);
    EXPECT_NO_THROW(binder.bind(kDirection, ControlKind::RadioGroup));
}

} // namespace
} // namespace luva::test
