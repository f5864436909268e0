/*
 * Adds the jib builds' extras to the windows the app has already made. When the profile lists
 * them, the load-chart editor and the reach-setting window go into the set. When the settings
 * window has a mode sheet, a zone grid is mounted on its mode page and linked to the editor.
 */
#include "jib/jibwindows.h"

#include "jib/loadcharteditor.h"
#include "settings/modepage.h"
#include "jib/reachsetting.h"
#include "shell/session.h"
#include "settings/settingsframe.h"
#include "settings/settingswindow.h"
#include "shell/windowset.h"
#include "jib/zonegrid.h"

namespace luva {

void installJibWindows(Session& session, const QWidget* mainWindow, SettingsWindow* settings,
                       WindowSet& windows)
{
    const Profile& profile = session.profile;
    // Stays null without a settings window or a mode sheet; then no zone grid is made.
    ModePage* page = nullptr;
    if (settings)
        if (QWidget* sheet = settings->sheet(QString::fromLatin1(kSheetMode)))
            page = sheet->findChild<ModePage*>();

    LoadChartEditor* editor = nullptr;
    if (profile.has(WindowKind::LoadChart)) {
        editor = windows.add(WindowKind::LoadChart, std::make_unique<LoadChartEditor>(session));
        editor->setMainWindow(mainWindow);
    }

    if (page) {
        // The zones and limits under the base fields; the page owns the widget.
        auto* zones = new ZoneGrid(session, [page] { return page->selectedMode() - 1; }, page->content());
        zones->setEditor(editor);
        page->setExtension(zones);
    }

    if (profile.has(WindowKind::ReachSetting)) {
        windows.add(WindowKind::ReachSetting, std::make_unique<ReachSettingWindow>(session));
    }
}

} // namespace luva
