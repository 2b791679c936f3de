#pragma once

#include <QPlainTextEdit>
#include <QTextDocument>

#include "qt_text/qt_text.h"

namespace kalupa {

// What the user typed or pasted into a multi-line control, its no-break
// spaces included (toPlainText() would make them blanks).
inline QString PlainText(const QPlainTextEdit& edit) {
    return PlainTextWithNbsp(edit.document()->toRawText());
}

}  // namespace kalupa
