// With accessibility on, a client that walks every window's accessible tree and asks
// each node for every child it last counted never reaches a missing or dead object:
// across the settings window's page switches in every build, the lists its reads
// refill, and the monitoring window while it polls.
#include "../shell/mainwindow_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <map>

#include "link/frame.h"
#include "monitoringcontrols.h"
#include "service/monitoring.h"
#include "settings/settingsframe.h"
#include "settings/settingswindow.h"

namespace luva::test {
namespace {

// Reads a tree as a screen reader does: every node's name, role, state and place, and
// every child up to the count it read the last time (a client's count can be stale).
class AccessibilityClient {
public:
    void readAll(QWidget* window)
    {
        read(QAccessible::queryAccessibleInterface(window), 0);
    }

private:
    void read(QAccessibleInterface* node, int depth)
    {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->isValid());
        const QString name = node->text(QAccessible::Name);
        (void)node->role();
        (void)node->state();
        (void)node->rect();
        const int count = node->childCount();
        int& known = counts_[QAccessible::uniqueId(node)];
        const int asked = std::max(count, known);
        known = count;
        for (int i = 0; i < asked; ++i) {
            QAccessibleInterface* child = node->child(i);
            // Up to the count a child is there; past it there is none to give.
            if (i < count) {
                EXPECT_NE(child, nullptr) << name.toStdString() << " child " << i;
            } else {
                EXPECT_EQ(child, nullptr) << name.toStdString() << " child " << i << " of " << count;
            }
            if (child && depth < 60)
                read(child, depth + 1);
        }
    }

    std::map<QAccessible::Id, int> counts_;
};

const QString kModeNotSetMessage = QStringLiteral(
    "В приборе не заданы некоторые значения режима (прибор не настраивался). Они оставлены "
    "пустыми: задайте их перед применением режима.");

class AccessibilityTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        QAccessible::setActive(false);
        MainWindowTest::TearDown();
    }
};

TEST_F(AccessibilityTest, SettingsPagesSwitchedAndRefilledWhileAClientReadsEveryChild)
{
    for (Build build : kAllBuilds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        freshFolder();
        loggedIn(build);
        auto* settings = qobject_cast<SettingsWindow*>(window(WindowKind::Settings));
        ASSERT_NE(settings, nullptr);
        AccessibilityClient client;
        settings->show();
        client.readAll(settings);
        // The page area keeps its children whether its scroll bars show or not.
        QAccessibleInterface* pageArea =
            QAccessible::queryAccessibleInterface(settings->findChild<QWidget*>(QStringLiteral("sScrollBox2")));
        ASSERT_NE(pageArea, nullptr);
        const int areaChildren = pageArea->childCount();
        // Every page from every other (the one before it shown first), each read twice so
        // that its lists are refilled.
        const auto& buttons = frameLayout(profileFor(build)).buttons;
        for (const PageButton& from : buttons) {
            for (const PageButton& to : buttons) {
                for (const PageButton* page : {&from, &to, &to}) {
                    SCOPED_TRACE(std::string(page->objectName));
                    QPushButton* button = settings->pageButton(QString::fromLatin1(page->sheet));
                    ASSERT_NE(button, nullptr);
                    // The simulated pipelayer's mode holds values never set.
                    if (build == Build::Norda && qstrcmp(page->sheet, kSheetMode) == 0)
                        ui.expectMessage(kModeNotSetMessage);
                    button->click();
                    EXPECT_EQ(pageArea->childCount(), areaChildren);
                    client.readAll(settings);
                }
            }
        }
        settings->close();
        client.readAll(settings);
    }
}

TEST_F(AccessibilityTest, MonitoringWhilePollingWhileAClientReadsEveryChild)
{
    for (Build build : kAllBuilds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        freshFolder();
        loggedIn(build);
        auto* monitoring = qobject_cast<MonitoringWindow*>(window(WindowKind::Monitoring));
        ASSERT_NE(monitoring, nullptr);
        AccessibilityClient client;
        monitoring->show();
        controlsOf(*monitoring).pollingCheck->setChecked(true);
        for (int polls = 1; polls <= 4; ++polls) {
            ASSERT_TRUE(waitUntil([&] { return sim->requestCount(CMD_READ_STATUS) >= polls; }));
            client.readAll(monitoring);
        }
        monitoring->close();
        client.readAll(monitoring);
    }
}

} // namespace
} // namespace luva::test
