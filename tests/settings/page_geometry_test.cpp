// Every page of the settings window of every program, read from the simulated limiter
// and shown with the window filling the available area of the screens technicians
// carry: nothing scrolls sideways, the apply and write buttons are in view, no label
// wraps onto more than two lines, and every control can be reached by scrolling.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "builds/app.h"
#include "fixtures.h"
#include "shell/mainwindow.h"
#include "../shell/maincontrols.h"
#include "shell/session.h"
#include "settings/settingswindow.h"

namespace luva::test {
namespace {

// A screen and the window's inside when it fills the screen's available area: the
// task bar and the title bar taken off.
struct ScreenCase {
    const char* name;
    QSize inside;
    bool wide; // a screen on which nothing may scroll sideways
};

const ScreenCase kScreens[] = {
    {"1366x768", {1366, 768 - 40 - 30}, true},
    {"1280x1024", {1280, 1024 - 40 - 30}, true},
    {"1024x768", {1024, 768 - 40 - 30}, false},
};

const std::pair<Build, const char*> kBuilds[] = {
    {Build::Zudu4, "zudu4"}, {Build::Zudu2w, "zudu2w"}, {Build::Zudu5, "zudu5"},
    {Build::Zudu1a, "zudu1a"}, {Build::Zudu1b, "zudu1b"}, {Build::Norda, "norda"},
};

std::string where(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty())
            path = p->objectName() + (path.isEmpty() ? QString() : QStringLiteral("/") + path);
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        path += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    if (const auto* l = qobject_cast<const QLabel*>(w))
        path += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    return path.toStdString();
}

// A button that sends a page's values on: its apply or its write.
bool appliesOrWrites(const QPushButton* b)
{
    const QString t = b->text().trimmed().toLower();
    return t.startsWith(QStringLiteral("применить")) || t.startsWith(QStringLiteral("записать"))
           || t.startsWith(QStringLiteral("синхронизировать"));
}

// Lines the label's text takes at the label's width.
int linesOf(const QLabel* label)
{
    const QFontMetrics fm = label->fontMetrics();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect text = fm.boundingRect(QRect(0, 0, label->contentsRect().width(), 100000), flags, label->text());
    return int(std::lround(double(text.height()) / fm.lineSpacing()));
}

class PageGeometry : public SimulatorTest,
                     public ::testing::WithParamInterface<std::pair<Build, const char*>> {
protected:
    void TearDown() override
    {
        if (windows.session)
            windows.session->link.disconnect();
        windows.others.clear();
        windows.main.reset();
        windows.session.reset();
        SimulatorTest::TearDown();
    }

    void open(Build build)
    {
        sim::DeviceSimulator::Options options;
        options.modes = simulatedModesOf(build);
        restartSimulator(options);
        windows = createWindows(profileFor(build), dir.path() + QStringLiteral("/LUVA_ZUDU"));
        controlsOf(*windows.main).keepAliveTimer->stop();
        Session& session = *windows.session;
        session.technicianName = QStringLiteral("Лапкин");
        session.link.setReadTimeout(300);
        session.link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session.link.isOpen());
        settings = windows.others.find<SettingsWindow>(WindowKind::Settings);
        ASSERT_NE(settings, nullptr);
        scrollBox = settings->findChild<QScrollArea*>(QStringLiteral("sScrollBox2"));
        ASSERT_NE(scrollBox, nullptr);
        settings->show();
        settings->setWindowState(Qt::WindowNoState);
    }

    void fill(const QSize& inside)
    {
        settings->resize(inside);
        settings->move(0, 0);
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Checks the page now shown; `what` names it in the failures.
    void checkShownPage(const ScreenCase& screen, const std::string& what)
    {
        settle();
        const std::string at = what + " at " + screen.name;
        QWidget* page = scrollBox->widget();
        ASSERT_NE(page, nullptr);
        const QRect view = scrollBox->viewport()->rect();
        if (screen.wide)
            EXPECT_FALSE(scrollBox->horizontalScrollBar()->isVisible())
                << at << ": page " << page->width() << " wide in a view of " << view.width();

        // The apply and write buttons: in view without scrolling on the wide screens,
        // inside the window everywhere.
        scrollBox->verticalScrollBar()->setValue(0);
        scrollBox->horizontalScrollBar()->setValue(0);
        settle();
        for (QPushButton* b : settings->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(settings) || !appliesOrWrites(b))
                continue;
            const QRect inWindow(b->mapTo(settings, QPoint()), b->size());
            EXPECT_TRUE(settings->rect().contains(inWindow)) << at << ": " << where(b);
            if (screen.wide && scrollBox->isAncestorOf(b)) {
                const QRect inView(b->mapTo(scrollBox->viewport(), QPoint()), b->size());
                EXPECT_TRUE(view.contains(inView))
                    << at << ": " << where(b) << " at y " << inView.y() << " in a view of " << view.height();
            }
        }

        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(settings) || label->text().isEmpty())
                continue;
            EXPECT_LE(linesOf(label), 2) << at << ": " << where(label) << " " << label->width() << " wide";
        }

        // Every control lies inside the page (so scrolling reaches it) and inside each
        // of its parents (so none is cut off).
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                                 || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                                 || qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractItemView*>(w);
            if (!control || !w->isVisibleTo(settings) || qobject_cast<QLineEdit*>(w->parentWidget()))
                continue;
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
                continue; // the editor's own parts
            if (qobject_cast<QAbstractItemView*>(w->parentWidget()) || qobject_cast<QTabBar*>(w->parentWidget()))
                continue;
            for (QWidget* child = w; child != page; child = child->parentWidget()) {
                QWidget* parent = child->parentWidget();
                const QRect inParent(w->mapTo(parent, QPoint()), w->size());
                if (!parent->rect().contains(inParent)) {
                    ADD_FAILURE() << at << ": " << where(w) << " cut by " << where(parent);
                    break;
                }
            }
        }
    }

    // Shows the sheet by its left button and checks each of its tabs.
    void checkSheet(const QString& sheetName, const ScreenCase& screen)
    {
        QPushButton* button = settings->pageButton(sheetName);
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
        if (settings->currentSheet() != sheetName)
            settings->showSheet(sheetName); // a page that shows itself only after a good read
        ASSERT_EQ(settings->currentSheet(), sheetName);
        const std::string what = std::string(GetParam().second) + " " + sheetName.toStdString();
        QWidget* sheet = settings->sheet(sheetName);
        bool tabbed = false;
        for (QTabWidget* tabs : sheet->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(settings))
                continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i))
                    continue;
                tabbed = true;
                tabs->setCurrentIndex(i);
                checkShownPage(screen, what + " " + tabs->widget(i)->objectName().toStdString());
            }
            tabs->setCurrentIndex(was);
        }
        if (!tabbed)
            checkShownPage(screen, what);
    }

    QTemporaryDir dir;
    AppWindows windows;
    SettingsWindow* settings = nullptr;
    QScrollArea* scrollBox = nullptr;
};

TEST_P(PageGeometry, EveryPageFitsTheScreensTechniciansCarry)
{
    open(GetParam().first);
    const char* const order[] = {kSheetIdent, kSheetMode, kSheetNorm, kSheetOptions,
                                 kSheetTime,  kSheetOnOff, kSheetNone};
    for (const ScreenCase& screen : kScreens) {
        fill(screen.inside);
        for (const char* sheet : order)
            if (settings->pageButton(QString::fromLatin1(sheet)))
                checkSheet(QString::fromLatin1(sheet), screen);
    }
    settings->close();
}

INSTANTIATE_TEST_SUITE_P(Builds, PageGeometry, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.second); });

} // namespace
} // namespace luva::test
