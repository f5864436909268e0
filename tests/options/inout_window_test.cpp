// The input and output sheet inside the settings window: which builds have it, and the
// page button's read, the sheet's apply and the page's write end to end.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "bytes.h"
#include "link/frame.h"
#include "../settings/frame_fixture.h"
#include "settings/inputoutput.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the literals below can put
// spaces between their byte pairs.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

class InOutWindowTest : public FrameTest {
protected:
    // Goes from the window's "tsOptions" page to its "tsInputOut" child, then to the first
    // InputOutputSheet under it. A missing step at any level gives nullptr instead of a
    // dereference, so builds without the sheet can be asked too.
    InputOutputSheet* installedSheet() const
    {
        QWidget* page = window->sheet(QStringLiteral("tsOptions"));
        QWidget* target = page ? page->findChild<QWidget*>(QStringLiteral("tsInputOut")) : nullptr;
        return target ? target->findChild<InputOutputSheet*>() : nullptr;
    }
};

TEST_F(InOutWindowTest, OnlyTheBuildsThatShowTheSheetHaveIt)
{
    for (Build build : kAllBuilds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        open(build);
        // Only these two builds may carry the sheet and its "In1" list; for every other build both
        // lookups must come back null.
        EXPECT_EQ(installedSheet() != nullptr, build == Build::Zudu4 || build == Build::Zudu2w);
        EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("In1")) != nullptr,
                  build == Build::Zudu4 || build == Build::Zudu2w);
    }
}

TEST_F(InOutWindowTest, TheSimulatedLimitersOwnBlockComesBackThroughTheSheet)
{
    const std::pair<Build, sim::ModeContent> cases[] = {
        {Build::Zudu4, sim::ModeContent::Crane},
        {Build::Zudu2w, sim::ModeContent::TwoWinch},
    };
    for (auto [build, content] : cases) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        sim::DeviceSimulator::Options options;
        options.modes = content;
        // The window, then the link, then the session are dropped before the simulator restarts
        // with this case's modes, and open() builds them again against it.
        window.reset();
        if (session)
            session->link.disconnect();
        session.reset();
        restartSimulator(options);
        open(build);
        // Copied after open and before any button is pressed; this is the block the write must
        // hand back unchanged.
        const QByteArray device = sim->block(5);
        ScriptedUi ui;
        window->pageButton(QStringLiteral("tsOptions"))->click();
        // An apply with no edit and then the write button: exactly one write request (command 2),
        // the device block byte for byte as it was, and no dialog.
        installedSheet()->applyButton()->click();
        window->findChild<QPushButton*>(QStringLiteral("sBitBtn15"))->click();
        EXPECT_EQ(sim->requestCount(2), 1);
        EXPECT_EQ(sim->block(5).toHex(' '), device.toHex(' '));
        EXPECT_EQ(ui.shown().size(), 0u);
    }
}

TEST_F(InOutWindowTest, ThePageReadFillsTheSheetAndItsWriteSendsTheApply)
{
    for (Build build : {Build::Zudu4, Build::Zudu2w}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        QByteArray device = randomBytes(kBlockSize);
        // Only the first 36 bytes are set to a known assignment. The rest stays random, so the
        // comparison below also checks that bytes outside the edited ones pass through.
        device.replace(0, 36, hex("00 06 03 01 02 05 00 04 00 00 00 00 00 00 00 00"
                                  "01 02 04 08 01 02 04 08 04 08 00 00 00 00 00"
                                  "32 00 03 00 E0"));
        sim->setBlock(5, device);
        open(build);
        InputOutputSheet* sheet = installedSheet();
        ASSERT_NE(sheet, nullptr);
        ScriptedUi ui;
        window->pageButton(QStringLiteral("tsOptions"))->click();
        ASSERT_TRUE(sheet->content()->isEnabled());
        EXPECT_EQ(sheet->input(2)->currentIndex(), 6);
        EXPECT_EQ(sheet->output(4)->currentIndex(), 3);

        // "Блокировка" moves from input 6 to input 3; function 1 takes "Out 4" from
        // functions 8 and 10.
        sheet->input(3)->setCurrentIndex(5);
        // QComboBox::setCurrentIndex does not emit activated, so the signal is raised by hand to
        // run the sheet's handler the way a user's choice would.
        emit sheet->input(3)->activated(5);
        sheet->output(1)->setCurrentIndex(3);
        emit sheet->output(1)->activated(3);
        sheet->applyButton()->click();
        EXPECT_TRUE(window->optionsApplied().inputOutput);
        window->findChild<QPushButton*>(QStringLiteral("sBitBtn15"))->click();
        // The expected block is the device block with only the listed bytes replaced; every other
        // byte, random ones included, must survive the apply and the write.
        QByteArray expected = device;
        expected.replace(2, 1, hex("05"));
        expected.replace(5, 1, hex("00"));
        expected.replace(16, 1, hex("08"));
        expected.replace(23, 1, hex("00"));
        expected.replace(25, 1, hex("00"));
        EXPECT_EQ(sim->block(5).toHex(' '), expected.toHex(' '));
        // The write clears every apply flag it used.
        EXPECT_FALSE(window->optionsApplied().any());
        EXPECT_EQ(ui.shown().size(), 0u);
    }
}

} // namespace
} // namespace luva::test
