// Until the mode page exists its left button only shows the empty sheet.
#include <QPushButton>

#include "settingswindow.h"

namespace luva {

void SettingsWindow::installModePage()
{
    if (QPushButton* button = pageButton(QString::fromLatin1(kSheetMode)))
        connect(button, &QPushButton::clicked, this,
                [this] { showSheet(QString::fromLatin1(kSheetMode)); });
}

} // namespace luva
