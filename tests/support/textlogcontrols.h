#pragma once
// The text log's controls as tests reach them: by their pinned object names
// (controls.h). A missing or doubled name throws.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls.h"
#include "shell/textlog.h"

namespace luva::test {

struct TextLogControls {
    explicit TextLogControls(const TextLogWindow& w)
        : loggingCheck(findControl<QCheckBox>(w, "cbTextLog")),
          logView(findControl<QPlainTextEdit>(w, "Memo1")),
          copyButton(findControl<QPushButton>(w, "sBitBtn1")),
          saveButton(findControl<QPushButton>(w, "sBitBtn2")),
          clearButton(findControl<QPushButton>(w, "sBitBtn3"))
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
