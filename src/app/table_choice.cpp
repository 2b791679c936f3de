/*
 * Asks which of several tables to open, through a modal combo box or from an answer stored
 * beforehand. Two function-local statics carry the stored answer and the last item list between
 * calls.
 */
#include "app/table_choice.h"

#include <QInputDialog>

namespace kalupa {
namespace {

struct Answer {
    // Tells a stored cancel (given, no index) from no stored answer at all.
    bool given = false;
    std::optional<int> index;
};

Answer& nextAnswer() {
    static Answer value;
    return value;
}

QStringList& last() {
    static QStringList value;
    return value;
}

}  // namespace

std::optional<int> TableChoice::run(QWidget* parent, const QStringList& items) {
    // Recorded before either path, so the list is available after a prepared answer too.
    last() = items;
    if (nextAnswer().given) {
        const std::optional<int> answer = nextAnswer().index;
        // An answer serves one run; the next one shows the dialog again.
        nextAnswer() = {};
        return answer;
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("Otevřít tabulku z HTML"));
    dialog.setLabelText(QString::fromUtf8("Stránka má více tabulek. Kterou otevřít?"));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Storno"));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const auto index = static_cast<int>(items.indexOf(dialog.textValue()));
    return index >= 0 ? std::optional<int>(index) : std::nullopt;
}

void TableChoice::setNextChoice(std::optional<int> index) {
    nextAnswer() = {true, index};
}

QStringList TableChoice::lastItems() {
    return last();
}

}  // namespace kalupa
