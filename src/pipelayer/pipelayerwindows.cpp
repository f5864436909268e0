#include "pipelayerwindows.h"

#include <QPushButton>

#include "calibrationwindow.h"
#include "fiteditor.h"
#include "guard.h"
#include "pipelayermodepage.h"
#include "pipelayercalibration.h"
#include "session.h"
#include "settingsframe.h"
#include "settingswindow.h"

namespace luva {

namespace {

// The mode page on the settings window's sheet tsRegim, its left button reading block 1.
void installModePage(Session& session, FitEditor* editor)
{
    auto* settings = dynamic_cast<SettingsWindow*>(session.window(WindowKind::Settings));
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

void installPipelayerWindows(Session& session, std::vector<std::unique_ptr<QDialog>>& windows)
{
    // The fit editor lives as long as the program, centred on the main window.
    auto editor = std::make_unique<FitEditor>(session.mainWindow);
    FitEditor* fitEditor = editor.get();
    session.windows[WindowKind::LoadChart] = fitEditor;
    windows.push_back(std::move(editor));
    installModePage(session, fitEditor);
    if (auto* calibration = qobject_cast<CalibrationWindow*>(session.window(WindowKind::Calibration)))
        calibration->setVariant(pipelayerCalibrationVariant());
}

} // namespace luva
