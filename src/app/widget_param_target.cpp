/*
 * Carries settings between the controls of one window and the byte strings of a parameter file. A
 * text name is tried first as a count field, then as ePocetSloupcu, and only then as a child
 * control, so those texts are read from and written to their tables and not the controls. Text
 * leaving a control passes through fromQString and text entering one through toQString; multi-line
 * text also has its line breaks converted. A name that matches no control reads as empty or
 * unchecked, and writing to it does nothing.
 */
#include "app/widget_param_target.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <array>
#include <utility>

#include "commands/qt_text.h"

namespace kalupa {
namespace {

template <typename T>
T* child(const QWidget& window, std::string_view name) {
    return window.findChild<T*>(
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

std::string EditBytes(const QLineEdit& edit) {
    static constexpr std::array<std::string_view, 3> kOtherNumbers = {
        "eMezeraPocet", "ePocetSloupcu", "eVAlignMax"};
    const QByteArray latin = edit.objectName().toLatin1();
    // The view points into `latin`, which must therefore live as long as the view is used.
    const std::string_view name(latin.constData(), static_cast<std::size_t>(latin.size()));
    const bool number =
        CountFieldNamed(name).has_value() ||
        std::find(kOtherNumbers.begin(), kOtherNumbers.end(), name) != kOtherNumbers.end();
    return fromQString(edit.text(), number ? Unmapped::QuestionMark : Unmapped::Reference);
}

std::string WithCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (const char c : bytes) {
        // A CR already standing before the LF is copied too, giving CR CR LF, so the input must
        // have bare LF breaks.
        if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string MemoBytes(const QString& plainText) {
    return WithCrLf(fromQString(plainText));
}

void ToMemoLineBreaks(std::string& bytes) {
    const std::size_t firstCr = bytes.find('\r');
    if (firstCr == std::string::npos) {
        return;
    }
    // Bytes before the first CR stay as they are. `out` never passes `i`, so no unread byte is
    // overwritten: "a\r\nb\rc" becomes "a\nb\nc", 6 bytes cut to 5 by the final resize.
    std::size_t out = firstCr;
    for (std::size_t i = firstCr; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            bytes[out++] = '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            bytes[out++] = c;
        }
    }
    bytes.resize(out);
}

QString MemoText(std::string_view bytes) {
    std::string lf(bytes);
    ToMemoLineBreaks(lf);
    return toQString(lf);
}

WidgetParamTarget::WidgetParamTarget(QWidget& window, CellTable& cells, ColumnTable& columns,
                                     std::function<void()> afterColumnCount)
    : window_(window),
      cells_(cells),
      columns_(columns),
      afterColumnCount_(std::move(afterColumnCount)) {}

// For a top-level window Qt's pos() includes the frame while width() and height() do not, so the
// four values do not describe one rectangle.
int WidgetParamTarget::bound(Bound which) const {
    switch (which) {
        case Bound::Top:
            return window_.pos().y();
        case Bound::Left:
            return window_.pos().x();
        case Bound::Width:
            return window_.width();
        case Bound::Height:
            break;
    }
    return window_.height();
}

void WidgetParamTarget::setBound(Bound which, int value) {
    switch (which) {
        case Bound::Top:
            window_.move(window_.pos().x(), value);
            break;
        case Bound::Left:
            window_.move(value, window_.pos().y());
            break;
        case Bound::Width:
            window_.resize(value, window_.height());
            break;
        case Bound::Height:
            window_.resize(window_.width(), value);
            break;
    }
}

std::string WidgetParamTarget::text(std::string_view name) const {
    if (const std::optional<CountField> field = CountFieldNamed(name)) {
        return cells_.text(*field);
    }
    if (name == "ePocetSloupcu") {
        return columns_.ePocetSloupcu();
    }
    if (const auto* edit = child<QLineEdit>(window_, name)) {
        return EditBytes(*edit);
    }
    return {};
}

void WidgetParamTarget::setText(std::string_view name, std::string value) {
    if (const std::optional<CountField> field = CountFieldNamed(name)) {
        cells_.setText(*field, std::move(value));  // the window mirrors it
    } else if (name == "ePocetSloupcu") {
        columns_.setEPocetSloupcu(std::move(value));
        // Must run after the table holds the new text. The function must not be empty, since
        // calling an empty std::function throws.
        afterColumnCount_();
    } else if (auto* edit = child<QLineEdit>(window_, name)) {
        edit->setText(toQString(value));
    }
}

bool WidgetParamTarget::checked(std::string_view name) const {
    const auto* button = child<QAbstractButton>(window_, name);
    return button != nullptr && button->isChecked();
}

void WidgetParamTarget::setChecked(std::string_view name, bool on) {
    auto* button = child<QAbstractButton>(window_, name);
    if (button == nullptr) {
        return;
    }
    QButtonGroup* group = button->group();
    // Only unchecking inside an exclusive group needs the detour below; when a button is checked,
    // such a group unchecks the previous one itself.
    if (on || group == nullptr || !group->exclusive()) {
        button->setChecked(on);
        return;
    }
    // A load may leave both buttons of a pair off, which an exclusive group
    // does not allow.
    group->setExclusive(false);
    button->setChecked(false);
    // Turning exclusivity back on checks no button, so the group can stay with none checked until
    // the next choice.
    group->setExclusive(true);
}

std::string WidgetParamTarget::columnCell(int col, int row) const {
    return std::string(columns_.sgSloupce.Cells(col, row));
}

void WidgetParamTarget::setColumnCell(int col, int row, std::string value) {
    columns_.sgSloupce.SetCells(col, row, value);
}

std::string WidgetParamTarget::memo(std::string_view name) const {
    const auto* edit = child<QPlainTextEdit>(window_, name);
    // toPlainText() separates lines with a bare LF, the form MemoBytes needs to produce single CR
    // LF breaks.
    return edit != nullptr ? MemoBytes(edit->toPlainText()) : std::string();
}

void WidgetParamTarget::setMemo(std::string_view name, std::string value) {
    if (auto* edit = child<QPlainTextEdit>(window_, name)) {
        edit->setPlainText(MemoText(value));
    }
}

}  // namespace kalupa
