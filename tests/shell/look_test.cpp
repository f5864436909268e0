// How the program looks: where the main window opens on a screen, that a disabled
// control looks disabled in every skin, and that Qt's standard texts read Russian.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <cmath>
#include <memory>

#include "builds/app.h"
#include "shell/mainwindow.h"
#include "qtprint.h"

namespace luva {
namespace {

TEST(MainWindowPlacement, DesignedOrRememberedPlaceIsKeptOnlyWhereTheWindowFits)
{
    const QSize frame(508, 294); // the window in its tallest state, with title bar and borders
    const QRect small(0, 0, 1024, 740);     // 1024x768 less a 28-pixel panel at the bottom
    const QRect wide(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 1024); // a second screen to the right
    const struct {
        const char* label;
        QPoint wanted;
        QList<QRect> screens;
        QPoint placed;
    } cases[] = {
        {"designed place on a large screen", {686, 386}, {wide}, {686, 386}},
        {"designed place on 1024x768", {686, 386}, {small}, {516, 386}},
        {"remembered place fits", {10, 20}, {small}, {10, 20}},
        {"beyond the bottom", {100, 700}, {small}, {100, 446}},
        {"beyond both edges", {3000, 3000}, {small}, {516, 446}},
        {"negative position", {-300, -50}, {small}, {0, 0}},
        {"on the second screen", {2000, 100}, {wide, right}, {2000, 100}},
        {"across two screens: onto the one it is most on", {1800, 100}, {wide, right}, {1920, 100}},
        {"off every screen: onto the first", {5000, 100}, {wide, right}, {1412, 100}},
        {"screen smaller than the window", {50, 50}, {QRect(0, 0, 400, 200)}, {0, 0}},
        {"no screen known", {686, 386}, {}, {686, 386}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(placeOnScreen(QRect(c.wanted, frame), c.screens), c.placed);
    }
}

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b)
{
    auto lum = [](const QColor& c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    double la = lum(a), lb = lum(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

TEST(SkinPalettes, DisabledTextIsVisiblyDimmedAndStillReadable)
{
    const QStringList names = skinNames();
    ASSERT_GE(names.size(), 3);
    const struct {
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    } roles[] = {{QPalette::ButtonText, QPalette::Button},
                 {QPalette::Text, QPalette::Base},
                 {QPalette::WindowText, QPalette::Window}};
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QPalette p = skinPalette(i);
        for (const auto& r : roles) {
            const QColor normal = p.color(QPalette::Active, r.text);
            const QColor disabled = p.color(QPalette::Disabled, r.text);
            const QColor ground = p.color(QPalette::Disabled, r.background);
            SCOPED_TRACE(int(r.text));
            // Against the normal text, the dimmed one shows a clear difference ...
            EXPECT_GE(contrast(normal, disabled), 1.8)
                << normal.name().toStdString() << " / " << disabled.name().toStdString();
            // ... against its background it has less contrast than the normal text, yet some.
            EXPECT_LT(contrast(disabled, ground), contrast(normal, ground));
            EXPECT_GE(contrast(disabled, ground), 1.5)
                << disabled.name().toStdString() << " on " << ground.name().toStdString();
        }
    }
}

TEST(SkinPalettes, AppliedSkinReachesADisabledButton)
{
    for (int i = 0; i < skinNames().size(); ++i) {
        SCOPED_TRACE(skinNames()[i].toStdString());
        applySkinByIndex(i, true);
        QPushButton b(QStringLiteral("ОК"));
        b.setEnabled(false);
        EXPECT_EQ(b.palette().color(QPalette::Disabled, QPalette::ButtonText),
                  skinPalette(i).color(QPalette::Disabled, QPalette::ButtonText));
        EXPECT_NE(b.palette().color(QPalette::Disabled, QPalette::ButtonText),
                  b.palette().color(QPalette::Active, QPalette::ButtonText));
    }
    applySkinByIndex(0, false);
}

TEST(QtTranslations, StandardButtonsReadRussian)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << file.toStdString() << " is absent (package qt6-translations-l10n)";
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    const QString cancelBefore = english.button(QDialogButtonBox::Cancel)->text();

    std::unique_ptr<QTranslator> installed(installQtTranslations(*qApp));
    ASSERT_NE(installed, nullptr);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                         | QDialogButtonBox::No | QDialogButtonBox::Open);
    // Qt's Russian file keeps "OK" in Latin letters; the rest read Russian.
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&Нет"));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("Открыть"));
    installed.reset(); // the translator leaves the application with its deletion
    QDialogButtonBox after(QDialogButtonBox::Cancel);
    EXPECT_EQ(after.button(QDialogButtonBox::Cancel)->text(), cancelBefore);
}

} // namespace
} // namespace luva
