// The main window's "ТАБЛО" opens the indicator board modally once logged in; the
// board then asks the device for its status on its own.
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "link/frame.h"
#include "mainwindow_fixture.h"

namespace luva::test {
namespace {

class BoardButtonTest : public MainWindowTest, public ::testing::WithParamInterface<Build> {};

TEST_P(BoardButtonTest, OpensTheBoardModallyAndTheBoardPollsTheDevice)
{
    MainWindow& f = loggedIn(GetParam());
    QDialog* board = window(WindowKind::Board);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(controlsOf(f).boardButton->isVisible());

    bool wasModal = false;
    bool polled = false;
    QTimer::singleShot(0, [&] {
        wasModal = QApplication::activeModalWidget() == board;
        polled = waitUntil([&] { return sim->requestCount(CMD_READ_STATUS) > 0; }, 3000);
        board->close();
    });
    controlsOf(f).boardButton->click();

    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(polled);
    ASSERT_FALSE(sim->requests().empty());
    EXPECT_EQ(sim->requests().front().bytes, QByteArray::fromHex("0B0300000000A2D20D0A"));
    // Closed, it asks nothing more.
    const int polls = sim->requestCount(CMD_READ_STATUS);
    QTest::qWait(700);
    EXPECT_EQ(sim->requestCount(CMD_READ_STATUS), polls);
}

INSTANTIATE_TEST_SUITE_P(Builds, BoardButtonTest, ::testing::Values(Build::Zudu4, Build::Zudu2w),
                         [](const auto& info) { return profileFor(info.param).id.mid(10).toStdString(); });

} // namespace
} // namespace luva::test
