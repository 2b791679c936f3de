#pragma once

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <memory>
#include <string>

#include "document/document.h"

namespace kalupa {

// What the window shows and a command may change: the document and the input
// text (LF line breaks). Each part is shared: a step keeps the state before
// and after its command, the state after one command is the state before the
// next, and a part a command leaves alone is the same part in both, so a
// large text or table is held once however many steps it stands in.
struct WindowSnapshot {
    DocumentState document;
    std::shared_ptr<const std::string> input;
};

// One command of the window in the undo history. The command has run when
// the step is pushed: the first redo (QUndoStack::push) does nothing; undo
// and later redos bring back the state before or after it.
class UndoStep : public QUndoCommand {
public:
    using Restore = std::function<void(const WindowSnapshot&)>;

    UndoStep(const QString& name, WindowSnapshot before, WindowSnapshot after, Restore restore);

    void undo() override;
    void redo() override;

    // The states it keeps.
    const WindowSnapshot& before() const { return before_; }
    const WindowSnapshot& after() const { return after_; }

private:
    WindowSnapshot before_;
    WindowSnapshot after_;
    Restore restore_;
    bool done_ = true;
};

}  // namespace kalupa
