#include "clipboard/x11/x11_selection_reader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "clipboard/transfer_clock.h"
#include "platform/byte_pieces.h"
#include "platform/text_encoding.h"

namespace kalupa {

namespace {

constexpr const char* kLostConnection = "spojení s X serverem se přerušilo";
constexpr const char* kOwnerGone =
    "program, který drží schránku, skončil dřív, než vydal její obsah";

// A property is read in parts of this many 32-bit units (4 MB), so that no
// single reply of the server holds a whole large text beside its copy.
constexpr std::uint32_t kPartWords = std::uint32_t{1} << 20;

// The atoms of the reader, interned once per connection: the selection, the
// two targets every transfer may meet, the HTML, the property the owner
// writes into, then the text targets in the order of kTextTargets.
enum AtomIndex : std::size_t {
    kClipboardAtom,
    kTargetsAtom,
    kIncrAtom,
    kHtmlAtom,
    kPropertyAtom,
    kFirstTextAtom
};
constexpr std::size_t kTextTargetCount = std::size(kTextTargets);
constexpr std::size_t kAtomCount = kFirstTextAtom + kTextTargetCount;

std::string_view AtomName(std::size_t index) {
    constexpr std::string_view kNames[kFirstTextAtom] = {"CLIPBOARD", "TARGETS", "INCR",
                                                         "text/html", "KALUPA_CLIPBOARD"};
    return index < kFirstTextAtom ? kNames[index] : kTextTargets[index - kFirstTextAtom];
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// How one transfer ended.
enum class Outcome {
    Done,      // the bytes came whole
    Refused,   // the owner has no such target
    TooLarge,  // more bytes than the limit
    Failed     // no answer in time, the owner gone, the connection broken
};

}  // namespace

struct X11SelectionReader::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t atoms[kAtomCount] = {};
    // The window of the selection's owner, watched for its end.
    xcb_window_t owner = XCB_NONE;
    bool ownerGone = false;
    // The last failure was the clock's: the owner sent nothing for too long.
    bool timedOut = false;
    std::string error;

    bool fail(std::string reason) {
        if (error.empty()) {
            error = std::move(reason);
        }
        return false;
    }

    // The next event, or null when the clock's limit passed first or the
    // connection broke (`lost`).
    Reply<xcb_generic_event_t> nextEvent(const TransferClock& clock, bool& lost) {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner) {
                    ownerGone = true;
                }
                return Reply<xcb_generic_event_t>(event);
            }
            if (xcb_connection_has_error(connection) != 0) {
                lost = true;
                return nullptr;
            }
            const int wait = clock.waitMs();
            if (wait == 0) {
                return nullptr;
            }
            pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
            if (::poll(&ready, 1, wait) < 0 && errno != EINTR) {
                lost = true;
                return nullptr;
            }
        }
    }

    // The next event; null, with the reason said, when the owner went away,
    // the connection broke or the clock's limit passed (`answered`: after the
    // owner had begun to send).
    Reply<xcb_generic_event_t> awaitEvent(const TransferClock& clock, bool answered) {
        bool lost = false;
        Reply<xcb_generic_event_t> event = nextEvent(clock, lost);
        if (event == nullptr) {
            timedOut = !lost;
            fail(lost ? std::string(kLostConnection) : clock.reason(answered));
            return nullptr;
        }
        if (ownerGone) {
            fail(kOwnerGone);
            return nullptr;
        }
        return event;
    }

    bool watchOwner();
    Outcome readProperty(xcb_window_t window, xcb_atom_t property, BytePieces& into,
                         xcb_atom_t& type);
    Outcome readIncrements(xcb_window_t window, xcb_atom_t property, TransferClock& clock,
                           BytePieces& into, xcb_atom_t& type);
    Outcome transfer(xcb_atom_t target, TransferClock& clock, BytePieces& into, xcb_atom_t& type);
    bool readAll(std::string& text, std::string* html, std::size_t maxBytes);
};

X11SelectionReader::X11SelectionReader() : state_(std::make_unique<State>()) {
    State& s = *state_;
    int screen = 0;
    s.connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(s.connection) != 0) {
        xcb_disconnect(s.connection);
        s.connection = nullptr;
        const char* display = std::getenv("DISPLAY");
        s.error = display != nullptr && *display != '\0'
                      ? "X server „" + std::string(display) + "“ není dostupný"
                      : std::string("není nastaven DISPLAY");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(s.connection));
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    s.root = screens.data->root;
    // All names asked at once, then the answers collected: one round trip.
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const std::string_view name = AtomName(i);
        cookies[i] =
            xcb_intern_atom(s.connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(s.connection, cookies[i], nullptr));
        if (reply == nullptr) {
            s.fail(kLostConnection);
            return;
        }
        s.atoms[i] = reply->atom;
    }
}

X11SelectionReader::~X11SelectionReader() {
    if (state_->connection != nullptr) {
        xcb_disconnect(state_->connection);
    }
}

const std::string& X11SelectionReader::error() const {
    return state_->error;
}

bool X11SelectionReader::State::watchOwner() {
    Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms[kClipboardAtom]), nullptr));
    if (reply == nullptr) {
        return fail(kLostConnection);
    }
    owner = reply->owner;
    ownerGone = false;
    if (owner == XCB_NONE) {
        return true;
    }
    // Its window's end tells that the owner is gone while the reader waits.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const xcb_void_cookie_t watched =
        xcb_change_window_attributes_checked(connection, owner, XCB_CW_EVENT_MASK, &mask);
    if (Reply<xcb_generic_error_t> refused{xcb_request_check(connection, watched)}) {
        owner = XCB_NONE;  // gone already: nobody holds the clipboard
    }
    return true;
}

Outcome X11SelectionReader::State::readProperty(xcb_window_t window, xcb_atom_t property,
                                                BytePieces& into, xcb_atom_t& type) {
    std::uint32_t offset = 0;
    for (;;) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, offset, kPartWords),
                                   nullptr));
        if (reply == nullptr) {
            fail(kLostConnection);
            return Outcome::Failed;
        }
        type = reply->type;
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        // The whole size is known from the first part: a property too large
        // is refused before it is read.
        if (offset == 0 && !into.fits(length + reply->bytes_after)) {
            return Outcome::TooLarge;
        }
        if (!into.append(std::string_view(
                static_cast<const char*>(xcb_get_property_value(reply.get())), length))) {
            return Outcome::TooLarge;
        }
        if (reply->bytes_after == 0 || length == 0) {
            break;
        }
        offset += static_cast<std::uint32_t>(length / 4);
    }
    xcb_delete_property(connection, window, property);
    return Outcome::Done;
}

Outcome X11SelectionReader::State::readIncrements(xcb_window_t window, xcb_atom_t property,
                                                  TransferClock& clock, BytePieces& into,
                                                  xcb_atom_t& type) {
    // Deleting the INCR property asks the owner for the first part; each
    // part read and deleted asks for the next; an empty part is the end.
    xcb_delete_property(connection, window, property);
    xcb_flush(connection);
    clock.restart();
    for (;;) {
        const Reply<xcb_generic_event_t> event = awaitEvent(clock, true);
        if (event == nullptr) {
            return Outcome::Failed;
        }
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window != window || change->atom != property ||
            change->state != XCB_PROPERTY_NEW_VALUE) {
            continue;
        }
        const std::size_t before = into.size();
        const Outcome part = readProperty(window, property, into, type);
        if (part != Outcome::Done) {
            return part;
        }
        xcb_flush(connection);
        if (into.size() == before) {
            return Outcome::Done;
        }
        clock.restart();
    }
}

Outcome X11SelectionReader::State::transfer(xcb_atom_t target, TransferClock& clock,
                                            BytePieces& into, xcb_atom_t& type) {
    // A window of its own for each transfer: a part of an earlier one that
    // was given up can reach no later one, and its end tells the owner to
    // stop sending.
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    struct Window {
        xcb_connection_t* connection;
        xcb_window_t id;
        ~Window() {
            xcb_destroy_window(connection, id);
            xcb_flush(connection);
        }
    } const made{connection, window};
    const xcb_atom_t wanted = atoms[kPropertyAtom];
    xcb_convert_selection(connection, window, atoms[kClipboardAtom], target, wanted,
                          XCB_CURRENT_TIME);
    xcb_flush(connection);
    clock.restart();
    xcb_atom_t property = XCB_NONE;
    for (;;) {
        const Reply<xcb_generic_event_t> event = awaitEvent(clock, false);
        if (event == nullptr) {
            return Outcome::Failed;
        }
        if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor == window && notify->selection == atoms[kClipboardAtom]) {
                property = notify->property;
                break;
            }
        }
    }
    if (property == XCB_NONE) {
        return Outcome::Refused;
    }
    Reply<xcb_get_property_reply_t> head(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    if (head == nullptr) {
        fail(kLostConnection);
        return Outcome::Failed;
    }
    if (head->type == atoms[kIncrAtom]) {
        return readIncrements(window, property, clock, into, type);
    }
    return readProperty(window, property, into, type);
}

bool X11SelectionReader::State::readAll(std::string& text, std::string* html,
                                        std::size_t maxBytes) {
    if (!watchOwner()) {
        return false;
    }
    if (owner == XCB_NONE) {
        return true;  // nobody holds the clipboard: it is empty
    }
    TransferClock clock;
    xcb_atom_t type = XCB_NONE;
    BytePieces targetBytes(maxBytes);
    switch (transfer(atoms[kTargetsAtom], clock, targetBytes, type)) {
        case Outcome::Done:
            break;
        case Outcome::Refused:
            return true;  // an owner that names no targets offers no text either
        case Outcome::TooLarge:
            return fail(TooLargeReason(maxBytes));
        case Outcome::Failed:
            return false;
    }
    const std::string list = targetBytes.join();
    std::vector<xcb_atom_t> targets(list.size() / sizeof(xcb_atom_t));
    std::memcpy(targets.data(), list.data(), targets.size() * sizeof(xcb_atom_t));
    auto offers = [&targets](xcb_atom_t atom) {
        return std::find(targets.begin(), targets.end(), atom) != targets.end();
    };

    if (html != nullptr && offers(atoms[kHtmlAtom])) {
        // The page has a clock of its own: the text's wait starts afresh
        // after it.
        TransferClock pageClock;
        BytePieces bytes(maxBytes);
        switch (transfer(atoms[kHtmlAtom], pageClock, bytes, type)) {
            case Outcome::Done:
                *html = bytes.join();
                MarkUtf16Html(*html);
                break;
            case Outcome::Refused:
            case Outcome::TooLarge:
                // A page larger than any table it could give is left out: the
                // text is pasted instead.
                break;
            case Outcome::Failed:
                if (!timedOut) {
                    return false;
                }
                // So is a page its owner does not send, or stops sending:
                // the text may still come.
                timedOut = false;
                error.clear();
                break;
        }
    }

    std::vector<std::string_view> offered;
    for (std::size_t i = 0; i < kTextTargetCount; ++i) {
        if (offers(atoms[kFirstTextAtom + i])) {
            offered.push_back(kTextTargets[i]);
        }
    }
    const std::string_view target = ChooseTextTarget(offered);
    if (target.empty()) {
        return true;
    }
    const std::size_t index = static_cast<std::size_t>(
        std::find(std::begin(kTextTargets), std::end(kTextTargets), target) -
        std::begin(kTextTargets));
    BytePieces bytes(maxBytes);
    switch (transfer(atoms[kFirstTextAtom + index], clock, bytes, type)) {
        case Outcome::Done:
            break;
        case Outcome::Refused:
            return true;
        case Outcome::TooLarge:
            return fail(TooLargeReason(maxBytes));
        case Outcome::Failed:
            return false;
    }
    // STRING is Latin-1; so is what TEXT brings in any type but UTF8_STRING.
    const bool latin1 =
        type == XCB_ATOM_STRING || (target == "TEXT" && type != atoms[kFirstTextAtom]);
    text = SelectionTextAsUtf8(bytes.join(), latin1);
    return true;
}

bool X11SelectionReader::read(std::string& text, std::string* html, std::size_t maxBytes) {
    State& s = *state_;
    text.clear();
    if (html != nullptr) {
        html->clear();
    }
    if (s.connection == nullptr) {
        return false;
    }
    s.error.clear();
    bool ok = false;
    try {
        ok = s.readAll(text, html, maxBytes);
    } catch (const std::bad_alloc&) {
        ok = s.fail(kOutOfMemoryReason);
    }
    if (!ok) {
        text.clear();
        if (html != nullptr) {
            html->clear();
        }
    }
    return ok;
}

std::string_view ChooseTextTarget(const std::vector<std::string_view>& offered) {
    for (const std::string_view target : kTextTargets) {
        if (std::find(offered.begin(), offered.end(), target) != offered.end()) {
            return target;
        }
    }
    return {};
}

std::string SelectionTextAsUtf8(std::string bytes, bool latin1) {
    if (!bytes.empty() && bytes.back() == '\0') {
        bytes.pop_back();
    }
    if (!latin1) {
        return bytes;
    }
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

void MarkUtf16Html(std::string& html) {
    if (html.size() < 2 || Utf16ByteOrderMark(html)) {
        return;
    }
    if (html[0] != '\0' && html[1] == '\0') {
        html.insert(0, "\xFF\xFE");
    } else if (html[0] == '\0' && html[1] != '\0') {
        html.insert(0, "\xFE\xFF");
    }
}

}  // namespace kalupa
