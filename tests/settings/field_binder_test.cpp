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
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "settings/blankdateedit.h"
#include "settings/fieldbinder.h"
#include "locales.h"
#include "settings/optioncontrols.h"

namespace luva::test {
namespace {

using T = FieldType;

constexpr Field kSpin = numberField("preStop", "spin", 0, T::U8, {1, 255});
constexpr Field kCheck = bitField("lsb", "check", 1, 3);
constexpr Field kCombo = choiceBits("speed", "combo", 2, 1, 5);
constexpr Field kRadio = numberField("protocol", "radio", 3, T::U8, {0, 2}, Shown::Index);
constexpr Field kFloat = numberField("weight", "number", 4, T::F32, {0, 9999.99});
constexpr Field kText = textField("name", "text", 8, 8);
constexpr Field kDate = Field{"setup", "date", 16, T::DayCount, -1, 0, {}, Shown::Date};
constexpr Field kYear = numberField("year", "year", 20, T::S16, {1900, 2050});
constexpr Field kInterval = numberField("interval", "interval", 22, T::U8, {1, 50}, Shown::Hundreds);

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A page of one control per kind, bound in the order above.
struct Page {
    QWidget root;
    QSpinBox* spin = new QSpinBox(&root);
    QCheckBox* check = new QCheckBox(&root);
    QComboBox* combo = new QComboBox(&root);
    ChoiceGroup* radio = new ChoiceGroup(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"),
                                                               QStringLiteral("c")}, 3, &root);
    QLineEdit* number = new QLineEdit(&root);
    QLineEdit* text = new QLineEdit(&root);
    BlankDateEdit* date = new BlankDateEdit(blankDate(), &root);
    QLineEdit* year = new QLineEdit(&root);
    OptionSpin* interval = new OptionSpin(&root);
    FieldBinder binder{&root};

    Page()
    {
        spin->setObjectName(QStringLiteral("spin"));
        spin->setRange(1, 100);
        check->setObjectName(QStringLiteral("check"));
        combo->setObjectName(QStringLiteral("combo"));
        combo->addItems({QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                         QStringLiteral("38400")}); // one item less than the field has
        radio->setObjectName(QStringLiteral("radio"));
        number->setObjectName(QStringLiteral("number"));
        text->setObjectName(QStringLiteral("text"));
        date->setObjectName(QStringLiteral("date"));
        year->setObjectName(QStringLiteral("year"));
        interval->setObjectName(QStringLiteral("interval"));
        interval->setRange(100, 5000);
        interval->setSingleStep(100);
        binder.bind(kSpin, ControlKind::Spin);
        binder.bind(kCheck, ControlKind::Check);
        binder.bind(kCombo, ControlKind::ComboIndex);
        binder.bind(kRadio, ControlKind::RadioGroup);
        binder.bind(kFloat, ControlKind::NumberText).decimals = 1;
        binder.bind(kText, ControlKind::Text).trims = true;
        binder.bind(kDate, ControlKind::Date);
        Binding& y = binder.bind(kYear, ControlKind::NumberText);
        y.accepted = Range(2000, 2050);
        y.wrongText = QStringLiteral("Неправильно указан год!");
        binder.bind(kInterval, ControlKind::Spin);
    }
};

// 24 bytes and 8 that no field owns.
QByteArray block(const char* fields) { return hex(fields) + hex("A5A5A5A5A5A5A5A5"); }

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
    std::vector<const char*> unshown;
};

const std::vector<FillCase>& fillCases()
{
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

class FieldBinderLocale : public ::testing::TestWithParam<QLocale> {};

TEST_P(FieldBinderLocale, FillsEveryKindAndGivesBackTheBytesUntouched)
{
    const LocaleScope scope(GetParam());
    const bool russian = GetParam().language() == QLocale::Russian;
    for (const FillCase& c : fillCases()) {
        SCOPED_TRACE(c.what);
        Page page;
        const QByteArray read = block(c.bytes);
        std::vector<QString> unshown;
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

        QByteArray back = read;
        const BindRefusal refusal = page.binder.apply(back);
        EXPECT_TRUE(refusal.ok()) << refusal.message.toStdString();
        // A radio group with none checked and a list with none selected keep the byte;
        // the erased float left blank keeps its bytes; all else round-trips.
        EXPECT_EQ(back.toHex(' '), read.toHex(' '));
    }
}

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
    page.number->setText(QStringLiteral("12,5")); // a comma or a point in every locale
    page.text->setText(QStringLiteral("  Лебёдка  "));
    page.date->setDate(QDate(1900, 1, 1));
    page.year->setText(QStringLiteral(" 2050 "));
    page.interval->stepBy(1);
    QByteArray back = read;
    const BindRefusal refusal = page.binder.apply(back);
    ASSERT_TRUE(refusal.ok()) << refusal.message.toStdString();
    // "Лебёдка" in code page 1251 is 7 bytes: the slot's last byte is zeroed.
    EXPECT_EQ(back.toHex(' '),
              block("07 08 10 00 00 00 48 41 CB E5 E1 B8 E4 EA E0 00 02 00 00 00 02 08 02 00").toHex(' '));
}

struct Refusal {
    const char* what;
    QLineEdit* (*control)(Page&);
    QString text;
    const char* message; // a part of it
};

TEST_P(FieldBinderLocale, ARefusalStoresNothingAndNamesTheControl)
{
    const LocaleScope scope(GetParam());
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

INSTANTIATE_TEST_SUITE_P(Locales, FieldBinderLocale, ::testing::ValuesIn(pageLocales()),
                         [](const auto& info) { return localeName(info.param); });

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
constexpr Field kCellB = numberField("reachB", "grid", 4, T::F32);
constexpr Field kDecimal = numberField("sensitivity", "decimal", 8, T::F32, {0, 9999});
constexpr Field kDirection = Field{"down", "direction", 12, T::Bit, 0, 0, {}, Shown::Index};
constexpr Field kPercent = numberField("percent", "percent", 13, T::S8, {0, 125});
constexpr Field kOffset = numberField("offset", "offset", 14, T::F32);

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
        grid->setItem(0, 1, new QTableWidgetItem); // (1, 1) has none until the fill
        decimal->setObjectName(QStringLiteral("decimal"));
        decimal->setDecimals(2);
        decimal->setRange(-1, 9999); // one step below the field: no number
        decimal->setSpecialValueText(QStringLiteral(" "));
        direction->setObjectName(QStringLiteral("direction"));
        for (int i = 0; i < 2; ++i)
            buttons->addButton(new QRadioButton(direction), i);
        percent->setObjectName(QStringLiteral("percent"));
        percent->setRange(0, 100);
        offset->setObjectName(QStringLiteral("offset"));
        cellA = &binder.bind(kCellA, ControlKind::TableCell);
        cellA->row = 0;
        cellA->column = 1;
        cellA->showReal = twoDecimals;
        cellA->keepsAsFilled = true;
        cellA->unreadableText = QStringLiteral("Поле «%1»: «%2» не число.");
        Binding& cellB = binder.bind(kCellB, ControlKind::TableCell);
        cellB.row = 1;
        cellB.column = 1;
        Binding& d = binder.bind(kDecimal, ControlKind::DecimalSpin);
        d.keepsAsFilled = true;
        d.keepsUnshown = false;
        d.unreadableText = QStringLiteral("«%1» пусто");
        binder.bind(kDirection, ControlKind::RadioGroup);
        spin = &binder.bind(kPercent, ControlKind::Spin);
        spin->keepsAsFilled = true;
        Binding& o = binder.bind(kOffset, ControlKind::NumberText);
        o.showReal = twoDecimals;
        o.keepsAsFilled = true;
        o.groups = GroupsTyped::Accepted;
        o.accepted = Range(-100, 100);
        o.outsideText = QStringLiteral("%1: %2 слишком велико");
    }
};

// 1.23456f, 7.5f, 12.345678f, bit 0 set, 120 %, 3.14159f; four bytes no field owns.
const char* kValueBytes = "10 06 9E 3F 00 00 F0 40 17 87 45 41 01 78 D0 0F 49 40 A5 A5 A5 A5";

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
        page.grid->item(0, 1)->setText(QStringLiteral("1.23"));
        page.decimal->setValue(3);
        page.decimal->setValue(12.35);
        page.percent->setValue(50);
        page.percent->setValue(100);
        page.offset->setText(QStringLiteral("3.14"));
        ASSERT_TRUE(page.binder.apply(back).ok());
        EXPECT_EQ(back.toHex(' '), read.toHex(' '));
        EXPECT_EQ(FieldBinder::readNumber(*page.cellA), double(1.23456f));

        // Edited, each stores what it shows.
        page.grid->item(0, 1)->setText(QStringLiteral("2,5"));
        page.decimal->setValue(100.25);
        page.buttons->button(0)->setChecked(true);
        page.percent->setValue(99);
        page.offset->setText(QStringLiteral("-2.5"));
        ASSERT_TRUE(page.binder.apply(back).ok());
        EXPECT_EQ(back.toHex(' '), hex("00 00 20 40 00 00 F0 40 00 80 C8 42 00 63 00 00 20 C0 A5 A5 A5 A5").toHex(' '));
        EXPECT_EQ(FieldBinder::readNumber(*page.cellA), 2.5);
    }
}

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
    page.offset->setText(QStringLiteral("-2 0"));
    EXPECT_FALSE(page.binder.apply(back).ok());
}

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
