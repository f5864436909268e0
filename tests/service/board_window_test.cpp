// The board window against the simulated limiter on 127.0.0.1: its own request,
// what a reply, a corrupted reply and a silent device show, the beep requests, the
// panel swap, the keys and the opening and closing rules.
#include <gtest/gtest.h>

#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include "service/boardwindow.h"
#include "fixtures.h"
#include "link/frame.h"
#include "records.h"
#include "scriptedui.h"

namespace luva {
namespace {

using test::kLoopback;
using test::RecordBuilder;

const QByteArray kBoardRequest("\x0B\x03\x00\x00\x00\x00\xA2\xD2\x0D\x0A", 10);
const sim::Match kStatus{CMD_READ_STATUS, -1, -1};
const QColor kLime(0, 255, 0), kYellow(255, 255, 0), kRed(255, 0, 0), kTeal(0, 128, 128);

// Counts each play() call into the fixture's beeps field. The reference stays valid because
// TearDown destroys the board, which owns the player, before the fixture and its counter go away.
class CountingPlayer : public BeepPlayer {
public:
    explicit CountingPlayer(int& count) : count_(count) {}
    void play() override { ++count_; }

private:
    int& count_;
};

// The indicators show state through the WindowText colour of their palette, so every colour check
// below reads that role.
QColor textColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// A board of one build on a link to the simulator, opened without a modal loop; its
// timer is set so long that only the test's own ticks run.
class BoardTest : public test::SimulatorTest {
protected:
    // Builds a fresh session and board for the given build on a live loopback link to the
    // simulator. The ASSERT stops the test before a board is made on a link that failed to open.
    void open(Build build)
    {
        session = std::make_unique<Session>(profileFor(build), dir.path());
        session->link.setReadTimeout(150);
        session->link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        board = std::make_unique<BoardWindow>(*session, std::make_unique<CountingPlayer>(beeps));
        // 3600 * 1000 ms is one hour. The timer still counts as active for the isActive checks,
        // but it never fires during a test, so each reading comes from an explicit onTick.
        board->tickTimer()->setInterval(3600 * 1000);
        board->show();
        // Anything the board sent while it was being built and shown is dropped here. For example,
        // the first tick test can then expect exactly one recorded request.
        sim->clearRecord();
    }
    // The board is closed and destroyed before the link is dropped and the session is reset, so
    // the board never outlives the session it was built on.
    void TearDown() override
    {
        if (board)
            board->close();
        board.reset();
        if (session)
            session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }
    // Loads the reply the simulator will give to the next status request, then runs one tick of
    // the board synchronously.
    void tick(const QByteArray& status)
    {
        sim->setStatus(status, true);
        board->onTick();
    }

    // The board's controls by their object names.
    template <class T> T* child(const char* name) const
    {
        // A missing name is reported as a non-fatal failure that carries the name, so a renamed
        // control is easy to spot.
        T* w = board->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QWidget* upperPanel() const { return child<QWidget>("sPanel1"); }
    IndicatorLabel* upperIndicator() const { return child<IndicatorLabel>("FirstInd"); }
    QSplitter* splitter() const { return child<QSplitter>("sSplitter1"); }
    QWidget* lowerPanel() const { return child<QWidget>("sPanel2"); }
    IndicatorLabel* lowerIndicator() const { return child<IndicatorLabel>("SecondInd"); }
    QWidget* bottomStrip() const { return child<QWidget>("sPanel3"); }
    QToolButton* muteButton() const { return child<QToolButton>("bSound"); }
    QToolButton* closeButton() const { return child<QToolButton>("sSpeedButton1"); }
    // The strip's one label: shown while updates have stopped after a failure.
    QLabel* stoppedLabel() const { return bottomStrip()->findChild<QLabel*>(); }

    test::ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<BoardWindow> board;
    int beeps = 0;
};

// The first argument goes to signed 16-bit field 30 and the second to field 32. In these tests,
// field 30 chooses the upper colour: 0 gives lime, 9000 or 9500 gives yellow, and 11000 or 11500
// gives red.
RecordBuilder loads(std::int16_t a, std::int16_t b = 0)
{
    RecordBuilder r;
    r.s16(30, a).s16(32, b);
    return r;
}

TEST_F(BoardTest, TickSendsItsOwnRequestAndShowsTheReply)
{
    open(Build::Zudu4);
    ASSERT_TRUE(board->tickTimer()->isActive());
    // Field 17 = 10005 would read 100,05 at two decimals, but the test expects 100,1, so one
    // decimal is shown from 100 up. Field 19 = 9999 reads 99,99.
    tick(loads(9000).u16(17, 10005).u16(19, 9999).sealed());
    ASSERT_EQ(sim->requests().size(), 1u);
    // The tick's request must match these ten bytes exactly.
    EXPECT_EQ(sim->requests()[0].bytes, kBoardRequest);
    EXPECT_EQ(session->replyBuffer.size(), 64);
    // The tick keeps the whole 64-byte raw reply in the session, byte for byte as the simulator
    // sent it.
    EXPECT_EQ(session->replyBuffer, sim->lastStatusSent());
    EXPECT_EQ(upperIndicator()->text(), "100,1");
    EXPECT_EQ(lowerIndicator()->text(), "99,99");
    EXPECT_EQ(textColour(upperIndicator()), kYellow);
    EXPECT_EQ(textColour(lowerIndicator()), kTeal);
    EXPECT_TRUE(board->tickTimer()->isActive());

    // With byte 6 = 0x04 and byte 29 = 7, the upper indicator shows the code E-7 in red instead of
    // field 17. The lower one still shows field 19 = 42 as 0,42.
    tick(loads(11000).u16(17, 500).u16(19, 42).u8(6, 0x04).u8(29, 7).sealed());
    EXPECT_EQ(upperIndicator()->text(), "E-7");
    EXPECT_EQ(lowerIndicator()->text(), "0,42");
    EXPECT_EQ(textColour(upperIndicator()), kRed);
}

TEST_F(BoardTest, TwoWinchBuildShowsOneDecimalAlways)
{
    // On this build both indicators show one decimal, so zero reads 0,0 rather than 0,00.
    open(Build::Zudu2w);
    tick(loads(0).sealed());
    EXPECT_EQ(upperIndicator()->text(), "0,0");
    EXPECT_EQ(lowerIndicator()->text(), "0,0");
    EXPECT_EQ(textColour(upperIndicator()), kLime);
}

TEST_F(BoardTest, CorruptedOrMissingReplyKeepsTheLastGoodDisplayDimmed)
{
    struct Case {
        const char* name;
        sim::Fault fault;
    };
    // Each fault is armed for a single status request, so the good reply that follows the faulty
    // one is answered normally.
    const std::vector<Case> cases{{"CRC mismatch", {sim::FaultKind::WrongCrc}},
                                  {"silent device", {sim::FaultKind::NoReply}},
                                  {"short reply", {sim::FaultKind::Short, 10}},
                                  {"link dropped", {sim::FaultKind::CloseBefore}}};
    open(Build::Zudu4);
    tick(loads(9500).u16(17, 1234).u16(19, 5678).sealed());
    ASSERT_EQ(upperIndicator()->text(), "12,34");
    for (const Case& c : cases) {
        sim->addFault(kStatus, c.fault);
        // The faulty tick carries different values (9999, red load 12000). If 12,34 and yellow
        // survive, the reply was not used.
        tick(loads(12000).u16(17, 9999).u16(19, 1).sealed());
        EXPECT_EQ(upperIndicator()->text(), "12,34") << c.name;
        EXPECT_EQ(lowerIndicator()->text(), "56,78") << c.name;
        // QColor::darker(300) gives a third of the brightness; this dimmed colour marks a display
        // that is no longer current.
        EXPECT_EQ(textColour(upperIndicator()), kYellow.darker(300)) << c.name;
        EXPECT_EQ(textColour(lowerIndicator()), kTeal.darker(300)) << c.name;
        EXPECT_TRUE(board->tickTimer()->isActive()) << c.name;
        EXPECT_FALSE(stoppedLabel()->isVisibleTo(board.get())) << c.name;
        // the next good reply is shown as current again
        if (!session->link.isOpen())
            session->link.connectTo(kLoopback, sim->port());
        tick(loads(9500).u16(17, 1234).u16(19, 5678).sealed());
        EXPECT_EQ(textColour(upperIndicator()), kYellow) << c.name;
    }
}

TEST_F(BoardTest, TwoWinchBuildStopsAfterAFailureUntilOpenedAgain)
{
    open(Build::Zudu2w);
    tick(loads(0).u16(17, 1000).sealed());
    sim->addFault(kStatus, {sim::FaultKind::NoReply});
    tick(loads(0).u16(17, 2000).sealed());
    EXPECT_EQ(upperIndicator()->text(), "10,0");
    // Unlike the four-winch build, one failed read here stops the timer and shows the stopped
    // label, while the last good value, 10,0, stays on screen.
    EXPECT_FALSE(board->tickTimer()->isActive());
    EXPECT_TRUE(stoppedLabel()->isVisibleTo(board.get()));
    EXPECT_EQ(stoppedLabel()->text(), "Нет связи с прибором");
    const int requests = sim->requestCount();
    board->onTick(); // a stopped board reads nothing
    EXPECT_EQ(sim->requestCount(), requests);

    // Closing and showing again is the only way shown to restart the board: the timer runs again,
    // the label hides, and the next reply (field 17 = 2000) reads 20,0 in lime.
    board->close();
    board->show();
    EXPECT_TRUE(board->tickTimer()->isActive());
    EXPECT_FALSE(stoppedLabel()->isVisibleTo(board.get()));
    tick(loads(0).u16(17, 2000).sealed());
    EXPECT_EQ(upperIndicator()->text(), "20,0");
    EXPECT_EQ(textColour(upperIndicator()), kLime);
}

TEST_F(BoardTest, BeepRequestsFollowTheCountAndTheMuteButton)
{
    open(Build::Zudu4);
    tick(loads(0).sealed());
    // Only the opening tick beeps on a lime reading.
    EXPECT_EQ(beeps, 1); // the first tick
    for (int i = 0; i < 5; ++i)
        tick(loads(11500).sealed()); // red: ticks 1..5 beep at 3 and 5
    EXPECT_EQ(beeps, 3);
    QTest::mouseClick(muteButton(), Qt::LeftButton);
    EXPECT_TRUE(board->model().muted());
    // These are ticks 6 to 9. Muting stops play() but not the tick count, which is why tick 10
    // after unmuting is not a beat and tick 11 is.
    for (int i = 0; i < 4; ++i)
        tick(loads(11500).sealed());
    EXPECT_EQ(beeps, 3);
    QTest::mouseClick(muteButton(), Qt::LeftButton);
    EXPECT_FALSE(board->model().muted());
    tick(loads(11500).sealed()); // tick 10: not a beat
    EXPECT_EQ(beeps, 3);
    tick(loads(11500).sealed()); // tick 11
    EXPECT_EQ(beeps, 4);
    // a failed read moves nothing
    sim->addFault(kStatus, {sim::FaultKind::NoReply});
    tick(loads(11500).sealed());
    tick(loads(11500).sealed());
    EXPECT_EQ(beeps, 4);
    tick(loads(11500).sealed());
    EXPECT_EQ(beeps, 5);
}

TEST_F(BoardTest, PanelSwapSequences)
{
    struct Press {
        bool upper;
        Qt::MouseButton button;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        bool upperShown, lowerShown;
    };
    // A right press hides the pressed panel. Any press on the one panel left brings the other
    // back, and left presses on two shown panels change nothing.
    const Press rightUpper{true, Qt::RightButton}, rightLower{false, Qt::RightButton},
        leftUpper{true, Qt::LeftButton}, leftLower{false, Qt::LeftButton};
    const std::vector<Case> cases{
        {"right on upper hides it", {rightUpper}, false, true},
        {"right on the lower one left brings the upper back", {rightUpper, rightLower}, true, true},
        {"left on the lower one left brings the upper back", {rightUpper, leftLower}, true, true},
        {"right on lower hides it", {rightLower}, true, false},
        {"right on the upper one left brings the lower back", {rightLower, rightUpper}, true, true},
        {"left presses change nothing", {leftUpper, leftLower}, true, true},
        {"hide, show, hide the other", {rightUpper, rightLower, rightLower}, true, false},
    };
    open(Build::Zudu4);
    for (const Case& c : cases) {
        // All cases share one board, so each starts from a fresh opening.
        board->close();
        board->show(); // both panels at each opening
        ASSERT_FALSE(upperPanel()->isHidden());
        ASSERT_FALSE(lowerPanel()->isHidden());
        for (const Press& p : c.presses) {
            QWidget* indicator = p.upper ? upperIndicator() : lowerIndicator();
            QTest::mousePress(indicator, p.button);
            // released outside the indicator: a press, not a click, and no button left held
            QTest::mouseRelease(indicator, p.button, {}, QPoint(-1, -1));
        }
        EXPECT_EQ(!upperPanel()->isHidden(), c.upperShown) << c.name;
        EXPECT_EQ(!lowerPanel()->isHidden(), c.lowerShown) << c.name;
    }
}

TEST_F(BoardTest, ClicksAndEscapeChangeTheSizeNotTheOpening)
{
    open(Build::Zudu4);
    // The board opens maximized and without a frame.
    EXPECT_TRUE(board->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(board->windowFlags() & Qt::FramelessWindowHint);
    // Escape only leaves the maximized state; the board stays open and keeps its timer.
    QTest::keyClick(board.get(), Qt::Key_Escape);
    EXPECT_TRUE(board->isVisible());
    EXPECT_FALSE(board->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(board->tickTimer()->isActive());
    // Here a left click on the upper indicator maximizes again, and the next one, on the lower
    // indicator, restores.
    QTest::mouseClick(upperIndicator(), Qt::LeftButton);
    EXPECT_TRUE(board->windowState() & Qt::WindowMaximized);
    QTest::mouseClick(lowerIndicator(), Qt::LeftButton);
    EXPECT_FALSE(board->windowState() & Qt::WindowMaximized);

    // Only the close button closes the board; it also stops the timer, so later direct ticks send
    // nothing.
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(board->tickTimer()->isActive());
    const int requests = sim->requestCount();
    board->onTick(); // a closed board reads nothing
    EXPECT_EQ(sim->requestCount(), requests);
}

TEST_F(BoardTest, NamesLayoutAndFonts)
{
    open(Build::Zudu4);
    EXPECT_EQ(board->objectName(), "fTablo");
    // Each name on one control of its kind.
    const std::vector<std::pair<const char*, const char*>> names{
        {"sPanel1", "QWidget"}, {"FirstInd", "luva::IndicatorLabel"},
        {"sSplitter1", "QSplitter"}, {"sPanel2", "QWidget"},
        {"SecondInd", "luva::IndicatorLabel"}, {"sPanel3", "QWidget"},
        {"bSound", "QToolButton"}, {"sSpeedButton1", "QToolButton"}};
    for (const auto& [name, kind] : names) {
        // Counting by name with findChildren catches a name that is used twice, which findChild
        // would hide.
        const QList<QWidget*> found = board->findChildren<QWidget*>(QString::fromLatin1(name));
        ASSERT_EQ(found.size(), 1) << name;
        EXPECT_STREQ(found.front()->metaObject()->className(), kind) << name;
    }
    EXPECT_EQ(upperIndicator()->parentWidget(), upperPanel());
    EXPECT_EQ(lowerIndicator()->parentWidget(), lowerPanel());
    EXPECT_EQ(closeButton()->text(), "X");
    EXPECT_EQ(bottomStrip()->height(), 36);
    EXPECT_EQ(splitter()->handleWidth(), 6);
    EXPECT_EQ(board->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(upperIndicator()->font().family(), "Tahoma");
    EXPECT_TRUE(upperIndicator()->font().bold());

    // The board is un-maximized and given a fixed size so the labels get known sizes.
    // processEvents lets the resize and layout run, and each label's point size must then match
    // boardFontPoints for its own width and height.
    board->setWindowState(Qt::WindowNoState);
    board->resize(700, 560);
    QCoreApplication::processEvents();
    for (QLabel* label : {static_cast<QLabel*>(upperIndicator()),
                          static_cast<QLabel*>(lowerIndicator())})
        EXPECT_EQ(label->font().pointSize(), boardFontPoints(label->width(), label->height()))
            << label->objectName().toStdString() << " " << label->width() << "x" << label->height();
}

} // namespace
} // namespace luva
