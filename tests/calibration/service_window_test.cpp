// The calibration window's controls by name and text, and the words it announces.
#include <QGroupBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "service_fixture.h"

namespace luva::test {
namespace {

// Gives these tests their own suite name over the shared service fixture, without adding anything
// to it.
class ServiceWindow : public ServiceTest {};

// Every control below is looked up by object name on the Zudu4 window, so renaming or retitling a
// control breaks this test.
TEST_F(ServiceWindow, ControlsByNameAndText)
{
    open(Build::Zudu4);
    EXPECT_EQ(window->objectName(), QStringLiteral("FormNormir"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Нормировка датчиков"));
    EXPECT_EQ(window->size(), QSize(503, 488));
    EXPECT_EQ(window->cycleTimer()->objectName(), QStringLiteral("Timer1"));
    // Opening the window alone leaves the cycle timer stopped; the frames test shows entering
    // service mode starting it.
    EXPECT_FALSE(window->cycleTimer()->isActive());
    // Each entry is a child's object name, the class name its meta-object must report exactly, and
    // a caption; the caption is compared only for QToolButton children, and only when it is not
    // null.
    const struct {
        const char* name;
        const char* className;
        const char* text;
    } controls[] = {
        {"lRegim", "QLabel", ""},
        {"eNol", "QLineEdit", ""},
        {"eDelta", "QLineEdit", ""},
        {"eNominal", "QLineEdit", ""},
        {"Label1", "QLabel", ""},
        {"bVibor", "luva::SpeedButton", "Выбор датчика"},
        {"bNol", "luva::SpeedButton", "Нормировка  \"0%\""},
        {"bNominal", "luva::SpeedButton", "Нормировка \"100%\""},
        {"eNeed", "luva::DecimalSpinBox", nullptr},
        {"eFakt", "luva::DecimalSpinBox", nullptr},
        {"bPeres4et", "luva::SpeedButton", ""},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = control(c.name);
        ASSERT_NE(w, nullptr);
        // The most derived class is compared, so the luva:: classes must keep their
        // namespace-qualified names for this to pass.
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        if (auto* b = qobject_cast<QToolButton*>(w); b && c.text)
            EXPECT_EQ(b->text(), QString::fromUtf8(c.text));
    }
    for (int k = 1; k <= 8; ++k)
        EXPECT_NE(relayBox(k), nullptr) << k;
    EXPECT_TRUE(edit("eNol")->isReadOnly());
    EXPECT_TRUE(edit("eDelta")->isReadOnly());
    EXPECT_TRUE(edit("eNominal")->isReadOnly());
    // Disabled at first; the words test sets eFakt to 8.0 before clicking it and still expects
    // ZuDuPereschet.
    EXPECT_FALSE(button("bPeres4et")->isEnabled());
    EXPECT_EQ(button("bPeres4et")->toolTip(), QStringLiteral("Выполнить пересчёт Qном"));
    EXPECT_EQ(control<QLabel>("Label1")->font().pixelSize(), 48);
    EXPECT_TRUE(control<QLabel>("Label1")->font().bold());

    // Titles are gathered from every QGroupBox under the window, so order and extra groups do not
    // matter, only that each listed title is present.
    QStringList groups;
    for (auto* g : window->findChildren<QGroupBox*>())
        groups << g->title();
    for (const char* title : {"Текущие нормировки по выбранному датчику для данного режима",
                              "Текущий код АЦП с выбранного датчика", "Коррекция значений нормировки",
                              "Управление выходами (Реле)"})
        EXPECT_TRUE(groups.contains(QString::fromUtf8(title))) << title;
}

TEST_F(ServiceWindow, EmptyCaptionIsBlankNotTheProgramName)
{
    open(Build::Zudu4);
    // Entry needs a mode block and a status record; here only the first of the four values in each
    // is non-zero.
    setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
    sim->setStatus(statusRecord(0, {1000, 0, 0, 0}));
    window->enterServiceMode();
    ASSERT_FALSE(window->entryFailed());
    // A successful entry sets the title to a single space rather than leaving it empty.
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" "));
    window->show();
    // A spoilt status in a tick still names itself, and a good one blanks it again.
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::WrongCrc}, 1);
    // The two waits must pass in this order: first the CRC error reaches the title during a tick,
    // then a later tick puts the blank title back.
    ASSERT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral("Ошибка CRC!"); }));
    ASSERT_TRUE(waitUntil([&] { return window->windowTitle() == QStringLiteral(" "); }));
    window->close();
}

// Zudu4 and Zudu2w show one decimal in both load fields and the other builds none; the step of
// eFakt is 1.0 on every build.
TEST_F(ServiceWindow, DecimalsOfTheLoadFieldsPerBuild)
{
    const struct {
        Build build;
        int decimals;
    } cases[] = {{Build::Zudu4, 1}, {Build::Zudu2w, 1}, {Build::Zudu5, 0}, {Build::Zudu1a, 0},
                 {Build::Zudu1b, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        open(c.build);
        EXPECT_EQ(spin("eNeed")->decimals(), c.decimals);
        EXPECT_EQ(spin("eFakt")->decimals(), c.decimals);
        EXPECT_EQ(spin("eFakt")->singleStep(), 1.0);
    }
}

TEST_F(ServiceWindow, WheelEditsTheLoadFieldsOnlyWhenFocused)
{
    open(Build::Zudu4);
    window->show();
    QDoubleSpinBox* fact = spin("eFakt");
    fact->setValue(5.0);
    fact->clearFocus();
    // One notch up, 120 in angle delta, at a point inside the box; sending it directly delivers it
    // even though the box has no focus.
    QWheelEvent wheel(QPointF(5, 5), fact->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(fact, &wheel);
    // Had the wheel been taken, the value would have stepped from 5.0 to 6.0 with the 1.0 step
    // checked in the test above.
    EXPECT_EQ(fact->value(), 5.0);
}

TEST_F(ServiceWindow, WordsOfTheWindow)
{
    // Listens on a free local port and appends whatever arrives on the newest accepted connection
    // to bytes.
    struct Tool {
        QTcpServer server;
        QByteArray bytes;
        QTcpSocket* peer = nullptr;
        Tool()
        {
            EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
            QObject::connect(&server, &QTcpServer::newConnection, [this] {
                peer = server.nextPendingConnection();
                QObject::connect(peer, &QTcpSocket::readyRead, [this] { bytes += peer->readAll(); });
            });
        }
    };
    // Zudu4 reports every step as one unbroken string in the order of the actions below:
    // ZuDuServiceOn for the entry, ZuDuBtn3, ZuDuBtn1 and ZuDuBtn2 for the three clicks, then
    // ZuDuPereschet, ZuDuReles and ZuDuServiceOff on close; Zudu1b sends nothing.
    const struct {
        Build build;
        const char* words;
    } cases[] = {
        {Build::Zudu4, "ZuDuStartZuDuServiceOnZuDuBtn3ZuDuBtn1ZuDuBtn2ZuDuPereschetZuDuRelesZuDuServiceOff"},
        {Build::Zudu1b, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        Tool tool;
        open(c.build);
        session->notifier.setToolAddress(kLoopback, tool.server.serverPort());
        // With every window reported present, whether words are sent depends only on the build.
        session->notifier.setWindowFinder([](const QString&) { return true; });
        // The word that opens the tool's connection is not delivered: open it first.
        session->notifier.announce(QStringLiteral("ZuDuServiceOn"));
        // A speaking build's first delivered bytes are ZuDuStart, so waiting for them here keeps
        // the later words from racing the connection.
        if (*c.words)
            ASSERT_TRUE(waitUntil([&] { return tool.bytes == "ZuDuStart"; }));
        setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
        sim->setStatus(statusRecord(0, {1000, 0, 0, 0}));
        window->enterServiceMode();
        window->show();
        for (const char* name : {"bVibor", "bNol", "bNominal"})
            QTest::mouseClick(button(name), Qt::LeftButton);
        spin("eFakt")->setValue(8.0);
        QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
        QTest::mouseClick(relayBox(1), Qt::LeftButton);
        window->close();
        if (*c.words)
            EXPECT_TRUE(waitUntil([&] { return tool.bytes == QByteArray(c.words); }))
                << tool.bytes.toStdString();
        else
            EXPECT_TRUE(tool.bytes.isEmpty());
    }
}

} // namespace
} // namespace luva::test
