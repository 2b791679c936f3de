#include "app/undo_step.h"

#include <utility>

namespace kalupa {

UndoStep::UndoStep(const QString& name, WindowSnapshot before, WindowSnapshot after,
                   Restore restore)
    : QUndoCommand(name),
      before_(std::move(before)),
      after_(std::move(after)),
      restore_(std::move(restore)) {}

void UndoStep::undo() {
    restore_(before_);
    done_ = false;
}

void UndoStep::redo() {
    // Pushed after its command ran: nothing to do the first time.
    if (done_) {
        return;
    }
    restore_(after_);
    done_ = true;
}

}  // namespace kalupa
