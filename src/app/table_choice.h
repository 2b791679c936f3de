#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kalupa {

// The choice of one of a page's tables. Tests answer the next choice in
// advance with setNextChoice, so that no dialog blocks them.
class TableChoice {
public:
    // The index of the chosen item, or none when the user cancelled.
    static std::optional<int> run(QWidget* parent, const QStringList& items);

    // The next run returns `index` (none: cancel) without showing a dialog.
    static void setNextChoice(std::optional<int> index);
    // The items of the last run, for tests.
    static QStringList lastItems();
};

}  // namespace kalupa
