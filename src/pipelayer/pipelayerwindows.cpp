#include "pipelayer/pipelayerwindows.h"

#include <QPushButton>

#include "service/calibrationwindow.h"
#include "pipelayer/fiteditor.h"
#include "platform/guard.h"
#include "pipelayer/pipelayermodepage.h"
#include "pipelayer/pipelayercalibration.h"
#include "shell/session.h"
#include "settings/settingsframe.h"
#include "settings/settingswindow.h"
#include "shell/windowset.h"

namespace luva {

namespace {

// The mode page on the settings window's sheet tsRegim, its left button reading block 1.
void installModePage(Session& session, SettingsWindow* settings, FitEditor* editor)
{
    if (!settings)
        return;
    QWidget* sheet = settings->sheet(QString::fromLatin1(kSheetMode));
    QPushButton* button = settings->pageButton(QString::fromLatin1(kSheetMode));
    if (!sheet || !button)
        return;
    auto* page = new PipelayerModePage(*settings, session, sheet, editor);
    page->setObjectName(QStringLiteral("pipelayerModePage"));
    QObject::connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace

void installPipelayerWindows(Session& session, QWidget* mainWindow, SettingsWindow* settings,
                             CalibrationWindow* calibration, WindowSet& windows)
{
    // The fit editor lives as long as the program, centred on the main window.
    FitEditor* fitEditor = windows.add(WindowKind::LoadChart, std::make_unique<FitEditor>(mainWindow));
    installModePage(session, settings, fitEditor);
    if (calibration)
        calibration->setVariant(pipelayerCalibrationVariant());
}

} // namespace luva
