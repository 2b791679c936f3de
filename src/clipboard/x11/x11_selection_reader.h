#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// The X clipboard (the CLIPBOARD selection) as another program holds it, read
// through a connection of this reader's own to the X server that DISPLAY
// names, without the toolkit. Every wait is bounded (transfer_clock.h): a few
// seconds without an answer or a piece of the content, two minutes in all, and
// a limit on the bytes, so that an owner that never answers, sends without end
// or has gone away ends the read with a reason instead of an empty text.
//
// The text is asked for in the owner's best text target (ChooseTextTarget),
// the HTML as text/html; either may come whole or in parts (INCR). No owner,
// or an owner that offers no text, is an empty clipboard, not a failure.
class X11SelectionReader {
public:
    X11SelectionReader();
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The clipboard's text into `text` (UTF-8) and, with `html`, the bytes of
    // its text/html there ("" when it offers none, or more than `maxBytes`).
    // False when the clipboard cannot be read; error() says why.
    bool read(std::string& text, std::string* html, std::size_t maxBytes);

    // Why the last read failed: one line, UTF-8, Czech.
    const std::string& error() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The text targets the reader knows, in the order it prefers them: UTF-8
// first, Latin-1 (STRING) and the owner's choice (TEXT) only when nothing
// else is offered.
inline constexpr std::string_view kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8",
                                                    "text/plain", "STRING", "TEXT"};

// Of the target names an owner offers, the one to ask its text for; "" when
// it offers none of kTextTargets.
std::string_view ChooseTextTarget(const std::vector<std::string_view>& offered);

// The text of a selection as UTF-8: `latin1` bytes (type STRING) converted,
// any other kept as they are; a terminating NUL that some owners send is
// dropped.
std::string SelectionTextAsUtf8(std::string bytes, bool latin1);

// HTML that an owner sent as UTF-16 without a byte-order mark (a NUL among
// its first two bytes, as Firefox sends it) gets the mark of its byte order,
// so that the page's reader takes it as UTF-16. Other bytes stay as they are.
void MarkUtf16Html(std::string& html);

}  // namespace kalupa
