#include "jibwindows.h"

#include "loadcharteditor.h"
#include "modepage.h"
#include "reachsetting.h"
#include "session.h"
#include "settingsframe.h"
#include "settingswindow.h"
#include "zonegrid.h"

namespace luva {

void installJibWindows(Session& session, std::vector<std::unique_ptr<QDialog>>& windows)
{
    const Profile& profile = session.profile;
    auto* settings = qobject_cast<SettingsWindow*>(session.window(WindowKind::Settings));
    ModePage* page = nullptr;
    if (settings)
        if (QWidget* sheet = settings->sheet(QString::fromLatin1(kSheetMode)))
            page = sheet->findChild<ModePage*>();

    LoadChartEditor* editor = nullptr;
    if (profile.has(WindowKind::LoadChart)) {
        auto dialog = std::make_unique<LoadChartEditor>(session);
        editor = dialog.get();
        session.windows[WindowKind::LoadChart] = dialog.get();
        windows.push_back(std::move(dialog));
    }

    if (page) {
        // The zones and limits under the base fields; the page owns the widget.
        auto* zones = new ZoneGrid(session, [page] { return page->selectedMode() - 1; }, page->content());
        zones->setEditor(editor);
        page->setExtension(zones);
    }

    if (profile.has(WindowKind::ReachSetting)) {
        auto window = std::make_unique<ReachSettingWindow>(session);
        session.windows[WindowKind::ReachSetting] = window.get();
        windows.push_back(std::move(window));
    }
}

} // namespace luva
