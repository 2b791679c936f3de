#include "app/length_validator.h"

#include <QLineEdit>

namespace kalupa {

LengthValidator::LengthValidator(QLineEdit* edit, int limit)
    : QValidator(edit), edit_(edit), limit_(limit), acceptedLength_(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { acceptedLength_ = text.size(); });
}

QValidator::State LengthValidator::validate(QString& input, int& /*pos*/) const {
    // setText() validates too, with the edit not modified: a text an operation
    // sets is always taken. (Refusing it would also make QLineEdit stop
    // refusing the user's next edits, as it undoes only from a valid text.)
    if (!edit_->isModified()) {
        return Acceptable;
    }
    if (input.size() > limit_ && input.size() > acceptedLength_) {
        return Invalid;
    }
    return Acceptable;
}

void SetInputLimit(QLineEdit* edit, int limit) {
    edit->setMaxLength(32767);
    edit->setValidator(new LengthValidator(edit, limit));
}

int InputLimit(const QLineEdit* edit) {
    const auto* validator = dynamic_cast<const LengthValidator*>(edit->validator());
    return validator != nullptr ? validator->limit() : 0;
}

}  // namespace kalupa
