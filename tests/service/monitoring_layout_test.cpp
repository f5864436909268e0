// The monitoring window at its designed size, in every build: every name of every bit
// list and every value row readable without scrolling, and no control moving when a
// view is switched.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <map>

#include "service/chartview.h"
#include "monitoring_rig.h"

namespace luva {
namespace {

using test::controlsOf;
using test::MonitoringRig;

// The window's designed size. Every layout check runs at it.
const QSize kDesigned(899, 548);

// Shows the rig's window at the designed size for the test's lifetime. processEvents lets the
// layout settle before any geometry is measured. The destructor hides the window before the rig
// member destroys the form.
struct Shown {
    explicit Shown(Build build) : rig(build)
    {
        rig.form->resize(kDesigned);
        rig.form->show();
        QCoreApplication::processEvents();
    }
    ~Shown() { rig.form->hide(); }
    MonitoringRig rig;
};

// One instance per build, named below from the build's profile.
class MonitoringLayout : public ::testing::TestWithParam<Build> {};

TEST_P(MonitoringLayout, EveryListNameFitsItsList)
{
    Shown s(GetParam());
    MonitoringWindow& f = *s.rig.form;
    ASSERT_EQ(f.size(), kDesigned);
    for (int n = 1; n <= 8; ++n) {
        // Lists are indexed by their number, 1 to 8. A build without a list has a null entry
        // there, and the null check short-circuits before the group is touched.
        QListWidget* l = controlsOf(f).bitLists[std::size_t(n)];
        QGroupBox* box = controlsOf(f).bitListGroups[std::size_t(n)];
        if (!l || !box->isVisible())
            continue;
        SCOPED_TRACE(box->title().toStdString());
        EXPECT_FALSE(l->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(l->verticalScrollBar()->isVisible());
        // The group's title must fit its width too.
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()), box->width());
        const QRect viewport = l->viewport()->rect();
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem* item = l->item(i);
            const QRect at = l->visualItemRect(item);
            // the item's whole text with its check box, inside what the list shows
            const int needed = l->sizeHintForIndex(l->model()->index(i, 0)).width();
            EXPECT_LE(needed, viewport.width()) << item->text().toStdString();
            // Besides the size hint, the bare text must fit the rectangle the item is drawn in.
            EXPECT_LE(l->fontMetrics().horizontalAdvance(item->text()), at.width()) << item->text().toStdString();
            // The item must lie wholly inside the viewport, so nothing of it is scrolled out of
            // view.
            EXPECT_TRUE(viewport.contains(at)) << item->text().toStdString();
        }
    }
}

TEST_P(MonitoringLayout, EveryValueRowShowsWithoutScrolling)
{
    Shown s(GetParam());
    MonitoringWindow& f = *s.rig.form;
    for (QTableWidget* t : {controlsOf(f).valueList1, controlsOf(f).valueList2}) {
        SCOPED_TRACE(t->objectName().toStdString());
        EXPECT_FALSE(t->verticalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll even where a bar's policy keeps it
        // hidden.
        EXPECT_EQ(t->verticalScrollBar()->maximum(), 0);
        const QRect viewport = t->viewport()->rect();
        for (int r = 0; r < t->rowCount(); ++r) {
            const QString name = t->item(r, 0)->text();
            EXPECT_TRUE(viewport.contains(t->visualItemRect(t->item(r, 0)))) << name.toStdString();
            EXPECT_TRUE(viewport.contains(t->visualItemRect(t->item(r, 1)))) << name.toStdString();
            // The name column is wide enough for each row's name.
            EXPECT_LE(t->fontMetrics().horizontalAdvance(name), t->columnWidth(0)) << name.toStdString();
        }
    }
}

// Where each shown control sits in the window.
std::map<QString, QRect> placesOf(MonitoringWindow& f)
{
    // Keyed by object name. Unnamed or hidden widgets are skipped, and a later widget with a
    // repeated name overwrites an earlier one. Positions are mapped to window coordinates, so a
    // moved ancestor shows up as a moved child.
    std::map<QString, QRect> places;
    for (QWidget* w : f.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !w->isVisible())
            continue;
        places[w->objectName()] = QRect(w->mapTo(&f, QPoint(0, 0)), w->size());
    }
    return places;
}

TEST_P(MonitoringLayout, NoControlMovesWhenAViewIsSwitched)
{
    Shown s(GetParam());
    MonitoringWindow& f = *s.rig.form;
    const auto before = placesOf(f);
    // These two controls must be in the map, showing it picks up the lists' buttons and the sensor
    // boxes.
    ASSERT_TRUE(before.count("sBitBtn3"));
    ASSERT_TRUE(before.count("cbD1"));
    // Every control shown after a switch must have been shown before, at the same rectangle. A
    // control that disappears is caught by the size check at the end.
    auto expectInPlace = [&](const char* what) {
        QCoreApplication::processEvents();
        for (const auto& [name, place] : placesOf(f)) {
            auto was = before.find(name);
            ASSERT_NE(was, before.end()) << what << ": " << name.toStdString() << " appeared";
            EXPECT_EQ(place, was->second) << what << ": " << name.toStdString() << " at " << place.x() << ","
                                          << place.y() << " " << place.width() << "x" << place.height()
                                          << ", was at " << was->second.x() << "," << was->second.y() << " "
                                          << was->second.width() << "x" << was->second.height();
        }
    };
    // The load view switch is shown only in some builds.
    if (controlsOf(f).loadViewCheck->isVisible()) {
        controlsOf(f).loadViewCheck->click();
        ASSERT_TRUE(controlsOf(f).loadViewCheck->isChecked());
        expectInPlace("load view");
        controlsOf(f).loadViewCheck->click();
        expectInPlace("ADC view");
    }
    // Each shown sensor box is turned off and back on, with the layout checked after each click.
    for (QCheckBox* box : controlsOf(f).seriesChecks) {
        if (!box->isVisible())
            continue;
        box->click();
        expectInPlace("sensor box off");
        box->click();
        expectInPlace("sensor box on");
    }
    controlsOf(f).graphCheck->click();
    expectInPlace("graph switch");
    // the chart-only view hides the lists on purpose; back from it, all is where it was
    controlsOf(f).chartOnlyButton->click();
    controlsOf(f).chartOnlyButton->click();
    expectInPlace("chart-only view and back");
    // With every shown name already checked in place, an equal count means no control vanished
    // either.
    EXPECT_EQ(placesOf(f).size(), before.size());
}

// A list widens for its names, but a name typed longer than a list can sensibly be
// scrolls in its list and leaves the window at its size.
TEST(MonitoringLayoutNames, AnEditedNameWidensItsListButNotTheWindow)
{
    Shown s(Build::Zudu4);
    MonitoringWindow& f = *s.rig.form;
    // The group's width before a longer name is applied.
    const int before = controlsOf(f).bitListGroups[6]->width();
    // Opens the name editor on list 6. Closing the editor applies its lines as the list's names.
    f.onListTitleDoubleClicked(6);
    controlsOf(f).nameEditor->setPlainText("Выход на сирену и проблесковый маячок\nВыход 2");
    f.onCloseEditorClicked();
    QCoreApplication::processEvents();
    EXPECT_GT(controlsOf(f).bitListGroups[6]->width(), before);
    f.onListTitleDoubleClicked(6);
    controlsOf(f).nameEditor->setPlainText(QString(400, QChar(u'Ж')));
    f.onCloseEditorClicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), kDesigned);
    // The window's minimum width still fits the designed width, so the long name cannot force the
    // window wider.
    EXPECT_LE(f.minimumSizeHint().width(), kDesigned.width());
    QTest::qWait(20); // the list lays its items out late
    EXPECT_GT(controlsOf(f).bitLists[6]->horizontalScrollBar()->maximum(), 0); // the rest is a scroll away
}

INSTANTIATE_TEST_SUITE_P(PerBuild, MonitoringLayout, ::testing::ValuesIn(kAllBuilds),
                         [](const auto& info) {
                             // Drops the first five characters of the profile id and turns dashes
                             // into underscores, because a test name may hold only letters, digits
                             // and underscores.
                             return profileFor(info.param).id.mid(5).replace('-', '_').toStdString();
                         });

} // namespace
} // namespace luva
