// Where a window's frame may stand on the screen, and a caption that never falls back to
// the program's name.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/windowframe.h"

namespace luva::test {
namespace {

TEST(WindowFrame, PlacedInsideTheAvailableArea)
{
    const QRect screen(0, 0, 1024, 728);  // 1024 x 768 with a 40-pixel panel at the bottom
    const QRect second(1024, 0, 1024, 728); // a second screen on its right
    const struct {
        const char* name;
        QRect frame, area;
        QPoint topLeft;
    } cases[] = {
        {"inside stays", QRect(100, 50, 646, 557), screen, QPoint(100, 50)},
        {"past the bottom moves up", QRect(189, 262, 646, 557), screen, QPoint(189, 171)},
        {"past the right moves left", QRect(600, 10, 646, 557), screen, QPoint(378, 10)},
        {"past both", QRect(900, 700, 646, 557), screen, QPoint(378, 171)},
        {"above and left of the area", QRect(-30, -5, 280, 166), screen, QPoint(0, 0)},
        {"exactly filling it", QRect(0, 0, 1024, 728), screen, QPoint(0, 0)},
        {"larger than the area: its top left edge", QRect(50, 40, 1200, 900), screen, QPoint(0, 0)},
        {"a screen off the origin", QRect(1900, 300, 646, 557), second, QPoint(1402, 171)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placedInside(c.frame, c.area), c.topLeft);
    }
}

TEST(WindowFrame, EmptyCaptionShowsBlank)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Нормировка датчиков"));
    showEmptyCaptionBlank(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Нормировка датчиков"));
    // Every later empty caption is a blank; others stand as they are.
    for (const QString& caption : {QString(), QStringLiteral("Ошибка CRC!"), QStringLiteral(""),
                                   QStringLiteral("Ошибка CRC! "), QString()}) {
        window.setWindowTitle(caption);
        EXPECT_EQ(window.windowTitle(), caption.isEmpty() ? QStringLiteral(" ") : caption);
    }
    // A window whose caption is empty when the rule is set.
    QWidget untitled;
    showEmptyCaptionBlank(&untitled);
    EXPECT_EQ(untitled.windowTitle(), QStringLiteral(" "));
}

} // namespace
} // namespace luva::test
