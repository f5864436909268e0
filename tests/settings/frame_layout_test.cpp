// The settings window of each build: its left buttons with their names, captions and
// order, the sheets of the page area, how it opens, the wheel hook, and the bit
// functions of the pages.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "frame_fixture.h"
#include "settings/settingsframe.h"
#include "settings/settingswindow.h"

namespace luva::test {
namespace {

// One panel item as the table expects it, compared with the (objectName, text) pair that
// panelItems reads off the widget; both strings are turned from UTF-8 before comparing, so
// captions keep their line breaks and padding spaces exactly.
struct ButtonRow {
    const char* objectName;
    const char* caption;
};

// One build's expected window, checked by the three FramePerBuild tests; the last three flags
// steer only how each test checks, not what it builds.
struct FrameCase {
    Build build;
    const char* name;
    // The panel from the top: buttons, "bar" for the progress bar, "-" for the gap.
    std::vector<ButtonRow> panel;
    // Object names of the stacked pages of sPageControl1 in index order; zudu1a and zudu1b have no
    // tsOnOff.
    std::vector<const char*> sheets;
    // Compared with isMaximized after show; zudu4, zudu2w and norda open maximised.
    bool maximised;
    // True only for norda: its restored rectangle is checked against the 40,20 placement, the
    // others against the screen centre.
    bool designedPosition;
    // Whether the window owns Timer1; norda is the one build without it.
    bool captionTimer;
};

// Lets gtest print a case by its short name in failure output instead of dumping the whole struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Shared by every build; the leading and trailing spaces are part of the expected button text, and
// NoButtonCaptionIsCut trims them before measuring.
const char* const kJournal = " Информация о последних произведенных операциях ";

// Six builds; only zudu4 lists the progress bar, and the two zudu1 builds have no on/off button.
const FrameCase kFrames[] = {
    {Build::Zudu4, "zudu4",
     {{"sBitBtn2", "ИДЕНТИФИКАЦИОННАЯ ИНФОРМАЦИЯ"},
      {"sBitBtn1", "РЕЖИМЫ \nРАБОТЫ КРАНА"},
      {"sBitBtn4", "НОРМИРОВКИ \nИ НАСТРОЙКИ"},
      {"sBitBtn17", "НАСТРОЙКА ЧАСОВ"},
      {"sBitBtn14", "ГЛОБАЛЬНЫЕ НАСТРОЙКИ"},
      {"sBitBtn24", "ВКЛЮЧЕНИЕ/ВЫКЛЮЧЕНИЕ ПРИБОРА"},
      {"sProgressBar1", "bar"},
      {"-", "-"},
      {"sBitBtn20", kJournal}},
     {"tsIndent", "tsRegim", "tsNormir", "tsOptions", "tsTime", "tsNone", "tsOnOff"},
     true, false, true},
    {Build::Zudu2w, "zudu2w",
     {{"sBitBtn2", "Идентификационная \nинформация"},
      {"sBitBtn1", "Режимы \nработы крана"},
      {"sBitBtn4", "Нормировки \nи настройки"},
      {"sBitBtn17", "Настройка часов"},
      {"sBitBtn14", "Глобальные настройки"},
      {"bOnOff", "Включение/Выключение  прибора"},
      {"-", "-"},
      {"sBitBtn20", kJournal}},
     {"tsIndent", "tsRegim", "tsNormir", "tsOptions", "tsTime", "tsNone", "tsOnOff"},
     true, false, true},
    {Build::Zudu5, "zudu5",
     {{"sBitBtn2", "ИДЕНТИФИКАЦИОННАЯ \nИНФОРМАЦИЯ"},
      {"sBitBtn1", "РЕЖИМЫ \nРАБОТЫ КРАНА"},
      {"sBitBtn4", "ПРОЧИТАТЬ НОРМИРОВКИ \n         НАСТРОЙКИ"},
      {"sBitBtn17", "НАСТРОЙКА ЧАСОВ"},
      {"sBitBtn14", "ГЛОБАЛЬНЫЕ НАСТРОЙКИ"},
      {"sBitBtn21", "ВКЛЮЧЕНИЕ/ВЫКЛЮЧЕНИЕ ПРИБОРА"},
      {"-", "-"},
      {"sBitBtn20", kJournal}},
     {"tsIndent", "tsRegim", "tsNormir", "tsOptions", "tsTime", "tsNone", "tsOnOff"},
     false, false, true},
    {Build::Zudu1a, "zudu1a",
     {{"sBitBtn2", "Идентификационная \nинформация"},
      {"sBitBtn1", "Режимы \nработы крана"},
      {"sBitBtn4", "Прочитать нормировки\n         датчиков"},
      {"sBitBtn17", "Настройка часов"},
      {"sBitBtn14", "Глобальные настройки"},
      {"-", "-"},
      {"sBitBtn20", kJournal}},
     {"tsIndent", "tsRegim", "tsNormir", "tsOptions", "tsTime", "tsNone"},
     false, false, true},
    {Build::Zudu1b, "zudu1b",
     {{"sBitBtn2", "Идентификационная \nинформация"},
      {"sBitBtn1", "Режимы \nработы крана"},
      {"sBitBtn4", "Прочитать нормировки\n         датчиков"},
      {"sBitBtn17", "Настройка часов"},
      {"sBitBtn14", "Глобальные настройки"},
      {"-", "-"},
      {"sBitBtn20", kJournal}},
     {"tsIndent", "tsRegim", "tsNormir", "tsOptions", "tsTime", "tsNone"},
     false, false, true},
    {Build::Norda, "norda",
     {{"sBitBtn2", "ИДЕНТИФИКАЦИОННАЯ ИНФОРМАЦИЯ"},
      {"sBitBtn1", "РЕЖИМЫ \nРАБОТЫ КРАНА"},
      {"sBitBtn4", "НОРМИРОВКИ \nИ НАСТРОЙКИ"},
      {"sBitBtn17", "НАСТРОЙКА ЧАСОВ"},
      {"sBitBtn14", "ГЛОБАЛЬНЫЕ НАСТРОЙКИ"},
      {"sBitBtn24", "ВКЛЮЧЕНИЕ/ВЫКЛЮЧЕНИЕ ПРИБОРА"},
      {"-", "-"},
      {"sBitBtn20", kJournal}},
     {"tsIndent", "tsRegim", "tsNormir", "tsOptions", "tsTime", "tsNone", "tsOnOff"},
     true, true, false},
};

// Each test calls open itself with the parameter's build, so the base SetUp needs no build.
class FramePerBuild : public FrameTest, public ::testing::WithParamInterface<FrameCase> {};

// The panel's items from the top, as the table writes them.
std::vector<std::pair<QString, QString>> panelItems(QWidget* panel)
{
    // Items that are neither a button, the progress bar nor a spacer are skipped, so labels or
    // other widgets in the panel never enter the comparison.
    std::vector<std::pair<QString, QString>> items;
    QLayout* layout = panel->layout();
    // Index order of the layout is taken as top-to-bottom order, matching the order of the table's
    // rows.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A spacer item has no widget, so both casts get null and it falls through to the
        // spacerItem test.
        if (auto* button = qobject_cast<QPushButton*>(item->widget()))
            items.emplace_back(button->objectName(), button->text());
        else if (auto* bar = qobject_cast<QProgressBar*>(item->widget()))
            items.emplace_back(bar->objectName(), QStringLiteral("bar"));
        else if (item->spacerItem())
            items.emplace_back(QStringLiteral("-"), QStringLiteral("-"));
    }
    return items;
}

TEST_P(FramePerBuild, HasItsButtonsSheetsAndTimersInOrder)
{
    const FrameCase& c = GetParam();
    open(c.build);
    // Object name and title are checked literally as they stand.
    EXPECT_EQ(window->objectName(), QStringLiteral("Form10"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Изменение папаметров"));

    auto* panel = window->findChild<QWidget*>(QStringLiteral("sPanel5"));
    // ASSERT stops the test here so panelItems is never handed a null panel.
    ASSERT_NE(panel, nullptr);
    std::vector<std::pair<QString, QString>> expected;
    for (const ButtonRow& r : c.panel)
        expected.emplace_back(QString::fromUtf8(r.objectName), QString::fromUtf8(r.caption));
    // The whole sequence is compared, so a missing, extra or reordered item fails as well as a
    // changed caption.
    EXPECT_EQ(panelItems(panel), expected);

    auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("sPageControl1"));
    ASSERT_NE(pages, nullptr);
    QStringList sheets, wanted;
    for (int i = 0; i < pages->count(); ++i)
        sheets << pages->widget(i)->objectName();
    for (const char* s : c.sheets)
        wanted << QString::fromLatin1(s);
    EXPECT_EQ(sheets, wanted);
    EXPECT_NE(window->findChild<QScrollArea*>(QStringLiteral("sScrollBox2")), nullptr);
    // The window opens on tsNone whatever the build.
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));

    // Only builds whose panel has the bar reach these checks; it starts empty at 0 of 54.
    if (auto* bar = window->findChild<QProgressBar*>(QStringLiteral("sProgressBar1"))) {
        EXPECT_EQ(bar->maximum(), 54);
        EXPECT_EQ(bar->value(), 0);
    }
    // Presence must match the table, and when present it runs every 500 ms; the clock timer below
    // exists in every build.
    EXPECT_EQ(window->captionTimer() != nullptr, c.captionTimer);
    if (window->captionTimer()) {
        EXPECT_EQ(window->captionTimer()->objectName(), QStringLiteral("Timer1"));
        EXPECT_EQ(window->captionTimer()->interval(), 500);
    }
    EXPECT_EQ(window->clockTimer()->objectName(), QStringLiteral("Timer2"));
    EXPECT_EQ(window->clockTimer()->interval(), 1000);
}

TEST_P(FramePerBuild, OpensMaximisedOrCentredAtLeast800By600)
{
    const FrameCase& c = GetParam();
    open(c.build);
    window->show();
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    EXPECT_EQ(window->isMaximized(), c.maximised);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // When maximised, geometry() is the screen's, so the rectangle the window would restore to is
    // taken instead.
    const QRect restored = window->isMaximized() ? window->normalGeometry() : window->geometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // inside the available area, up to the window frame's margins
    EXPECT_TRUE(screen.adjusted(-2, -2, 2, 2).contains(restored)) << restored.x() << "," << restored.y() << " " << restored.width()
                                           << "x" << restored.height();
    // Example: available 0,0 1366x728 and width 1180 give right 1365, 1365-1180+1 = 186,
    // min(40,186) = 40; on a 1024-wide screen the same sum is -156, which the max below lifts to
    // the screen's left edge 0.
    if (c.designedPosition) {
        // at 40,20 where the screen has room for it there, else as near as fits
        const QPoint designed(std::min(40, screen.right() - restored.width() + 1),
                              std::min(20, screen.bottom() - restored.height() + 1));
        EXPECT_EQ(restored.topLeft(), QPoint(std::max(designed.x(), screen.left()), std::max(designed.y(), screen.top())));
    } else {
        // within the window frame's margins
        const QPoint off = restored.center() - screen.center();
        // Up to 2 px off centre is allowed for the frame margins.
        EXPECT_LE(std::abs(off.x()), 2);
        EXPECT_LE(std::abs(off.y()), 2);
    }
    window->close();
}

TEST_P(FramePerBuild, NoButtonCaptionIsCut)
{
    const FrameCase& c = GetParam();
    open(c.build);
    // Sized at the minimum, the narrowest case, so any caption cut off at this size fails.
    window->resize(800, 600);
    window->show();
    for (QPushButton* b : window->findChild<QWidget*>(QStringLiteral("sPanel5"))
                              ->findChildren<QPushButton*>()) {
        // A width or height below sizeHint means the text is clipped.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
    }
    // The long journal caption takes two lines rather than widening the panel.
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("sPanel5"));
    // Trimmed so the padding spaces don't count; a panel narrower than the one-line caption proves
    // the caption wraps.
    EXPECT_LT(panel->width(), panel->fontMetrics().horizontalAdvance(QString::fromUtf8(kJournal).trimmed()));
    window->close();
}

// Test names come from the name field, lower case with no hyphen, so gtest accepts them as they
// are.
INSTANTIATE_TEST_SUITE_P(Builds, FramePerBuild, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// The window opens with its title bar and borders inside the available area of
// small and large screens, at its designed place or centred.
TEST(OpeningGeometry, KeepsTheFramedWindowInsideTheAvailableArea)
{
    const QSize designed(1180, 820), minimum(800, 600);
    const QPoint designedAt(40, 20);
    const QMargins frame(4, 24, 4, 4);
    // Traced with frame 4,24,4,4: on 1366x728 centred, 1180+8 = 1188 wide fits, x =
    // (1366-1188)/2+4 = 93, height is cut to 728-28 = 700 at y 24; on 1024x740 the width drops to
    // 1024-8 = 1016 at x 4; the designed 20 for y becomes 24, the frame's top, in each framed
    // case.
    const struct {
        const char* name;
        QRect available;
        QMargins frame;
        bool atDesignedPlace;
        QRect opened;
    } cases[] = {
        {"1366x768 centred", {0, 0, 1366, 728}, frame, false, {93, 24, 1180, 700}},
        {"1366x768 designed place", {0, 0, 1366, 728}, frame, true, {40, 24, 1180, 700}},
        {"1024x768 designed place", {0, 0, 1024, 740}, frame, true, {4, 24, 1016, 712}},
        {"1920x1080 designed place", {0, 0, 1920, 1040}, frame, true, {40, 24, 1180, 820}},
        {"1920x1080 centred, no frame", {0, 0, 1920, 1040}, {}, false, {370, 110, 1180, 820}},
        {"800x600 at least the minimum", {0, 0, 800, 560}, frame, false, {4, 24, 800, 600}},
    };
    // In the 800x560 case the minimum 800x600 wins over the available area, so the frame cannot
    // fit and the containment check is skipped for it.
    for (const auto& c : cases) {
        const QRect opened = openingGeometry(designed, minimum, c.available, c.frame,
                                             c.atDesignedPlace ? &designedAt : nullptr);
        EXPECT_EQ(opened, c.opened) << c.name;
        // Containment is asserted only where the minimum plus the frame fits the available area.
        if (c.available.width() >= minimum.width() + c.frame.left() + c.frame.right()
            && c.available.height() >= minimum.height() + c.frame.top() + c.frame.bottom())
            EXPECT_TRUE(c.available.contains(opened.marginsAdded(c.frame))) << c.name;
    }
}

TEST_F(FrameTest, TheOtherPagesButtonsShowTheirSheet)
{
    open(Build::Zudu4);
    for (const char* sheet : {"tsTime"}) { // the global settings button reads block 5
        window->pageButton(QString::fromLatin1(sheet))->click();
        EXPECT_EQ(window->currentSheet(), QString::fromLatin1(sheet));
    }
    // A click on this page button must only switch the sheet, with no request sent to the
    // simulator.
    EXPECT_EQ(sim->requestCount(), 0);
}

// The wheel turned over the page area: one message moves the scroll box by 20 px.
class WheelTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        open(Build::Zudu5);
        // The tall child and the sheet's minimum height of 3000 give the scroll box a range well
        // past 100, which the wheel test asserts before relying on it.
        QWidget* tall = new QWidget(window->sheet(QStringLiteral("tsIndent")));
        tall->setMinimumSize(300, 3000);
        window->sheet(QStringLiteral("tsIndent"))->setMinimumHeight(3000);
        window->showSheet(QStringLiteral("tsIndent"));
        bar = window->findChild<QScrollArea*>(QStringLiteral("sScrollBox2"))->verticalScrollBar();
    }

    // One wheel message as the window system delivers it: to the top-level window.
    void turn(int delta, int horizontal = 0)
    {
        // The point is set from the window's right edge so it lands at the same place whatever the
        // window's width.
        const QPoint inside(window->width() - 200, 200);
        QWheelEvent e(inside, window->mapToGlobal(inside), QPoint(), QPoint(horizontal, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the QWindow rather than the widget, as the window system does; windowHandle is
        // null until the window is shown, so every caller shows the window first.
        QCoreApplication::sendEvent(window->windowHandle(), &e);
    }

    QScrollBar* bar = nullptr;
};

// Traced: 100, then -120 gives 120, again 140, +120 back to 120; a zero vertical delta with no
// horizontal part still scrolls down to 140, while a horizontal-only turn leaves 140.
TEST_F(WheelTest, TowardsTheUserScrollsDownAndAwayScrollsUpBy20PerMessage)
{
    window->show();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    turn(-120);
    EXPECT_EQ(bar->value(), 120);
    turn(-120);
    EXPECT_EQ(bar->value(), 140);
    turn(120);
    EXPECT_EQ(bar->value(), 120);
    turn(0);
    EXPECT_EQ(bar->value(), 140);
    turn(0, 120); // a sideways wheel is not this hook's
    EXPECT_EQ(bar->value(), 140);
    window->close();
}

// After close, a downward message to another top-level window must leave the bar at 100.
TEST_F(WheelTest, MovesNothingWhileTheWindowIsClosed)
{
    window->show();
    bar->setValue(100);
    window->close();
    QWidget other;
    other.show();
    const QPoint inside(10, 10);
    QWheelEvent e(inside, other.mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(other.windowHandle(), &e);
    EXPECT_EQ(bar->value(), 100);
}

// The bit functions at the edges the pages rely on, and for every other n.
TEST(BitFunctions, AnswerTheEdgesOfTheContract)
{
    // The expected answers pin the ends: 0xFF gives -1 and 0x00 gives 8, one past the last bit
    // index, while the other bytes give an index from 0 to 7.
    EXPECT_EQ(firstSetBit(0xFF), -1);
    EXPECT_EQ(firstSetBit(0x00), 8);
    EXPECT_EQ(firstSetBit(0x90), 4);
    EXPECT_EQ(firstSetBit(0x01), 0);
    EXPECT_EQ(firstSetBit(0x80), 7);
    EXPECT_EQ(firstSetBit(0xFE), 1);
    // Any n outside 0..7 gives a mask of 0, so 8 gives 0 rather than 0x100.
    EXPECT_EQ(bitMask(-1), 0);
    EXPECT_EQ(bitMask(0), 0x01);
    EXPECT_EQ(bitMask(7), 0x80);
    EXPECT_EQ(bitMask(8), 0);
    EXPECT_EQ(bitMask(31), 0);
    // The mask is ORed into the value: 0x12|0x01 = 0x13, 0x12|0x80 = 0x92, bit 4 is already set in
    // 0x12, and -1 adds nothing.
    EXPECT_EQ(setBit(-1, 0x12), 0x12);
    EXPECT_EQ(setBit(0, 0x12), 0x13);
    EXPECT_EQ(setBit(7, 0x12), 0x92);
    EXPECT_EQ(setBit(4, 0x12), 0x12);
    // The answer is exactly 1 or 0, and 0 for any index past bit 7.
    EXPECT_EQ(bitIsSet(3, 0x08), 1);
    EXPECT_EQ(bitIsSet(2, 0x08), 0);
    EXPECT_EQ(bitIsSet(7, 0x80), 1);
    EXPECT_EQ(bitIsSet(8, 0xFF), 0);
    EXPECT_EQ(bitIsSet(31, 0xFF), 0);
    // a mask of 0 selects the ninth, empty item of an eight-item list and comes back
    EXPECT_EQ(bitMask(std::int8_t(firstSetBit(0))), 0);
}

TEST(BitFunctions, AreTotalOverEverySignedN)
{
    // Every int8_t value; the expected shift 1<<n is formed only when n is 0..7, so no negative or
    // oversized shift is evaluated.
    for (int n = -128; n <= 127; ++n) {
        const auto s = std::int8_t(n);
        const bool inByte = n >= 0 && n <= 7;
        EXPECT_EQ(bitIsSet(s, 0xFF), inByte ? 1 : 0) << n;
        EXPECT_EQ(bitMask(s), inByte ? (1 << n) : 0) << n;
        EXPECT_EQ(setBit(s, 0x00), inByte ? (1 << n) : 0) << n;
        EXPECT_EQ(setBit(s, 0x5A), inByte ? (0x5A | (1 << n)) : 0x5A) << n;
    }
}

// The caption after a read whose CRC did not match, per build and read.
TEST(CrcCaption, NamesBothCrcsInUpperCaseHex)
{
    // The standard prefix ends in three spaces before the two hex bytes.
    const QString standard = QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ");
    struct Case {
        Build build;
        ReadKind kind;
        std::uint8_t computed, received;
        QString caption;
    } cases[] = {
        {Build::Zudu4, ReadKind::Mode, 0x3A, 0x07, standard + QStringLiteral("3A и 07")},
        {Build::Zudu4, ReadKind::LastOps, 0x05, 0xAB, standard + QStringLiteral("05 и AB")},
        {Build::Zudu2w, ReadKind::Mode, 0x3A, 0x07, standard + QStringLiteral("3A и 07")},
        {Build::Zudu1a, ReadKind::Mode, 0x00, 0xFF, standard + QStringLiteral("00 и FF")},
        {Build::Zudu1b, ReadKind::NormTable, 0x3A, 0x07, standard + QStringLiteral("3A и 07")},
        {Build::Norda, ReadKind::Mode, 0x3A, 0x07, standard + QStringLiteral("3A и 07")},
        {Build::Zudu5, ReadKind::Mode, 0x3A, 0x07,
         QStringLiteral("Ошибка CRC по прямой связи!   3A и 07")},
        {Build::Zudu5, ReadKind::Ident, 0x3A, 0x07, standard + QStringLiteral("3A и 07")},
        {Build::Zudu5, ReadKind::LastOps, 0xC4, 0x0D, standard + QStringLiteral("C4 и 0D")},
    };
    // Each byte is written as two upper-case hex digits joined by " и ", e.g. 0x05 and 0xAB give
    // "05 и AB"; among these cases only zudu5's mode read has its own prefix.
    for (const Case& c : cases)
        EXPECT_EQ(crcErrorCaption(profileFor(c.build), c.kind, c.computed, c.received), c.caption)
            << profileFor(c.build).id.toStdString();
}

} // namespace
} // namespace luva::test
