// A read of the settings window that gets no reply, in every build: the technician is
// told, and the page of that block marks that it holds no device data until a good
// read, so zeros in its controls are never taken for the device's values.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "link/frame.h"
#include "settings/journalpage.h"
#include "settings/normsettings.h"
#include "scriptedui.h"
#include "settings/settingsframe.h"

namespace luva::test {
namespace {

const QString kRestartHint = QStringLiteral(" Если не поможет, то перезапустите прибор ЛУВА.");

struct FailedRead {
    Build build;
    ReadKind kind;
};

std::string readName(ReadKind kind)
{
    switch (kind) {
    case ReadKind::Mode:
        return "mode";
    case ReadKind::NormTable:
        return "calibration";
    case ReadKind::Ident:
        return "identification";
    case ReadKind::Options:
        return "settings";
    case ReadKind::OptionsSheet:
        return "settings_sheet";
    case ReadKind::LastOps:
        return "journal";
    case ReadKind::Clock:
        break;
    }
    return "clock";
}

std::string buildName(Build build) { return profileFor(build).id.toStdString(); }

void PrintTo(const FailedRead& c, std::ostream* os) { *os << buildName(c.build) << " " << readName(c.kind); }

// Every block read of the window in every build.
std::vector<FailedRead> allFailedReads()
{
    std::vector<FailedRead> cases;
    for (Build b : kAllBuilds)
        for (ReadKind k : {ReadKind::Mode, ReadKind::NormTable, ReadKind::Ident, ReadKind::Options,
                           ReadKind::OptionsSheet, ReadKind::LastOps})
            // the pipelayer's mode page comes with its own edition (tested there)
            if ((k != ReadKind::OptionsSheet || normSettingsLayout(b))
                && !(b == Build::Norda && k == ReadKind::Mode))
                cases.push_back({b, k});
    return cases;
}

BlockId blockOf(ReadKind kind)
{
    switch (kind) {
    case ReadKind::Mode:
        return BlockId::Mode1;
    case ReadKind::NormTable:
        return BlockId::NormTable;
    case ReadKind::Ident:
        return BlockId::Ident;
    case ReadKind::LastOps:
        return BlockId::LastOps;
    default:
        return BlockId::Options;
    }
}

const char* sheetOf(ReadKind kind)
{
    switch (kind) {
    case ReadKind::Mode:
        return kSheetMode;
    case ReadKind::NormTable:
    case ReadKind::OptionsSheet:
        return kSheetNorm;
    case ReadKind::Ident:
        return kSheetIdent;
    case ReadKind::Options:
        return kSheetOptions;
    default:
        return kSheetNone;
    }
}

class FailedReads : public FrameTest, public ::testing::WithParamInterface<FailedRead> {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        sim::DeviceSimulator::Options o;
        o.modes = simulatedModesOf(GetParam().build);
        o.statusSize = profileFor(GetParam().build).statusSize;
        restartSimulator(o);
    }

    // The read as the technician starts it: its left button, or the sheet "Настройки".
    void startRead(ReadKind kind)
    {
        if (kind == ReadKind::OptionsSheet) {
            window->findChild<NormSettings*>(QStringLiteral("normSettings"))->readBlock();
            return;
        }
        window->pageButton(QString::fromLatin1(sheetOf(kind)))->click();
    }

    // The page of the read shown, with the calibration page on the sheet of that block.
    void showPageOf(ReadKind kind)
    {
        window->showSheet(QString::fromLatin1(sheetOf(kind)));
        if (auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("sPageControl3")))
            tabs->setCurrentIndex(kind == ReadKind::OptionsSheet ? 1 : 0);
    }

    bool marked() const { return window->noDeviceDataMark()->isVisibleTo(window.get()); }
};

TEST_P(FailedReads, ATimeOutIsSaidAndThePageHoldsNoDeviceData)
{
    const FailedRead& c = GetParam();
    open(c.build);
    {
        // a good read of the journal first; the sheet "Настройки" read from its sheet
        ScriptedUi quiet;
        window->pageButton(QStringLiteral("tsNone"))->click();
        if (c.kind == ReadKind::OptionsSheet)
            showPageOf(c.kind);
    }
    const BlockId id = blockOf(c.kind);
    sim->addFault({CMD_READ_BLOCK, blockNumber(id)}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        if (c.kind == ReadKind::LastOps)
            ui.expectError(linkErrorText(LinkError::Kind::Timeout));
        else
            ui.expectMessage(noDeviceDataText(id) + kRestartHint);
        startRead(c.kind);
        EXPECT_EQ(ui.pending(), 0) << "the failed read was not said";
    }
    EXPECT_EQ(session->store->state(id), BlockState::ReadFailed);

    if (c.kind == ReadKind::LastOps) {
        for (const char* e : {"eChangeRTC", "eChangePassport", "eProgramChange", "eNormChange"})
            EXPECT_EQ(window->journal()->edit(QString::fromLatin1(e))->text(), QString()) << e;
        return;
    }
    showPageOf(c.kind);
    ASSERT_TRUE(marked()) << "the page shows its controls as if read";
    EXPECT_EQ(window->noDeviceDataMark()->text(), noDeviceDataText(id));
    // another page of a good read carries no mark
    window->showSheet(QStringLiteral("tsNone"));
    EXPECT_FALSE(marked());

    // a good read of the block takes the mark away
    {
        ScriptedUi quiet;
        if (c.kind == ReadKind::OptionsSheet)
            showPageOf(c.kind);
        startRead(c.kind);
    }
    EXPECT_TRUE(session->store->canWrite(id));
    showPageOf(c.kind);
    EXPECT_FALSE(marked());
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FailedReads, ::testing::ValuesIn(allFailedReads()),
                         [](const auto& info) {
                             std::string n = buildName(info.param.build) + "_" + readName(info.param.kind);
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

} // namespace
} // namespace luva::test
