#pragma once

#include <QValidator>

class QLineEdit;

namespace kalupa {

// The input limit of an edit. QLineEdit's own maxLength would also cut
// texts that operations and the parameter file put there, so the limit is
// enforced here instead: a user's edit that grows the text beyond `limit`
// characters is refused, while shortening an over-long text stays possible.
class LengthValidator : public QValidator {
public:
    LengthValidator(QLineEdit* edit, int limit);

    int limit() const { return limit_; }
    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* edit_;
    int limit_;
    qsizetype acceptedLength_;  // length of the text the edit holds now
};

// Installs a LengthValidator on `edit` and keeps QLineEdit's own cut out of the way.
void SetInputLimit(QLineEdit* edit, int limit);

// The input limit of an edit, 0 when it has none.
int InputLimit(const QLineEdit* edit);

}  // namespace kalupa
