#pragma once
// The text log's controls as tests reach them: by their pinned object names
// (owncontrols.h). A missing or doubled name throws.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "owncontrols.h"
#include "shell/textlog.h"

namespace luva::test {

struct TextLogControls {
    explicit TextLogControls(const TextLogWindow& w)
        : loggingCheck(requiredChild<QCheckBox>(w, "cbTextLog")),
          logView(requiredChild<QPlainTextEdit>(w, "Memo1")),
          copyButton(requiredChild<QPushButton>(w, "sBitBtn1")),
          saveButton(requiredChild<QPushButton>(w, "sBitBtn2")),
          clearButton(requiredChild<QPushButton>(w, "sBitBtn3"))
    {
    }

    QCheckBox* loggingCheck;
    QPlainTextEdit* logView;
    QPushButton* copyButton; // "Копировать в буфер обмена"
    QPushButton* saveButton; // "Сохранить на диск"
    QPushButton* clearButton; // "Очистить лог"
};

inline TextLogControls controlsOf(const TextLogWindow& w) { return TextLogControls(w); }

} // namespace luva::test
