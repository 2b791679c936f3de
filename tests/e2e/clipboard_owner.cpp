// Clipboard owners that misbehave, for the end-to-end tests of reading the
// clipboard: each takes the clipboard, prints "owning" once it holds it, then
// "asked" at every request for its content, and serves until another program
// takes the clipboard (exit 0) or it is ended.
//
//   clipboard_owner x11 silent
//       never answers a request for the clipboard's content;
//   clipboard_owner x11 endless
//       offers UTF8_STRING and sends it in parts (INCR) without end;
//   clipboard_owner x11 vanishing
//       the same, but ends after the third part without a word;
//   clipboard_owner x11 slow FILE PART_BYTES PAUSE_MS
//       sends FILE's bytes as UTF8_STRING in parts of PART_BYTES, waiting
//       PAUSE_MS before each part;
//   clipboard_owner x11 silent-html FILE | stalled-html FILE
//       offers text/html beside UTF8_STRING and sends FILE's bytes as the
//       text, but never answers for the HTML, or sends its first part only;
//   clipboard_owner wayland endless | silent
//       on a compositor with data-control: writes a table without end into
//       every reader's pipe, or keeps the pipe open and writes nothing;
//   clipboard_owner wayland slow FILE PART_BYTES PAUSE_MS
//       writes FILE's bytes in parts of PART_BYTES, waiting PAUSE_MS before
//       each part;
//   clipboard_owner wayland silent-html FILE | stalled-html FILE
//       offers text/html beside the text and writes FILE's bytes as the
//       text, but keeps the HTML's pipe open with nothing in it, or with its
//       first bytes only.
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

// What the endless owners send: a table of three columns, line by line.
std::string TableRows(std::size_t bytes) {
    constexpr std::string_view kRow = "1\t22\t333\r\n";
    std::string rows;
    rows.reserve(bytes + kRow.size());
    while (rows.size() < bytes) {
        rows += kRow;
    }
    rows.resize(bytes);
    return rows;
}

void Owning() {
    std::printf("owning\n");
    std::fflush(stdout);
}

void Asked() {
    std::printf("asked\n");
    std::fflush(stdout);
}

// The start of a page that the stalling owners send and never finish.
constexpr std::string_view kPageStart = "<html><body><table><tr><td>1</td>";

bool HtmlMode(std::string_view mode) {
    return mode == "silent-html" || mode == "stalled-html";
}

std::string ReadFile(const char* path, bool& ok) {
    std::ifstream file(path, std::ios::binary);
    std::string content(std::istreambuf_iterator<char>(file), {});
    ok = static_cast<bool>(file) || file.eof();
    return content;
}

// --- X11 -------------------------------------------------------------------

struct XOwner {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_NONE, targets = XCB_NONE, utf8 = XCB_NONE, incr = XCB_NONE,
               html = XCB_NONE;

    std::string mode;
    std::string content;  // the slow owner's bytes
    std::size_t partBytes = 0;
    int pauseMs = 0;

    // The transfer in parts under way: its requestor's window and property.
    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    std::size_t sent = 0;
    bool sendingHtml = false;
    std::string endlessPart;

    xcb_atom_t intern(std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t answered) {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = request.time;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        event.property = answered;
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
    }

    void answer(const xcb_selection_request_event_t& request) {
        Asked();
        if (mode == "silent") {
            return;
        }
        const xcb_atom_t into = request.property != XCB_NONE ? request.property : request.target;
        if (request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8, html};
            const std::uint32_t count = HtmlMode(mode) ? 3 : 2;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, into, XCB_ATOM_ATOM,
                                32, count, offered);
            notify(request, into);
            return;
        }
        const bool page = HtmlMode(mode) && request.target == html;
        if (page && mode == "silent-html") {
            return;
        }
        if (request.target != utf8 && !page) {
            notify(request, XCB_NONE);
            return;
        }
        // In parts: the requestor deletes the INCR property to ask for the
        // first part, and each part to ask for the next.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
        const bool whole = mode == "slow" || HtmlMode(mode);
        const auto size = static_cast<std::uint32_t>(whole ? content.size() : 1u << 20);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, into, incr, 32, 1, &size);
        requestor = request.requestor;
        property = into;
        sent = 0;
        sendingHtml = page;
        notify(request, into);
    }

    void sendPart() {
        std::string_view part;
        if (mode == "vanishing" && sent >= 3 * endlessPart.size()) {
            std::_Exit(0);
        }
        if (sendingHtml) {
            // The page's first part, and then nothing more.
            if (sent > 0) {
                return;
            }
            part = kPageStart;
        } else if (mode == "slow" || HtmlMode(mode)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            part = std::string_view(content).substr(sent, partBytes);
        } else {
            part = endlessPart;
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                            static_cast<std::uint32_t>(part.size()), part.data());
        xcb_flush(c);
        sent += part.size();
        if (part.empty()) {
            requestor = XCB_NONE;  // the empty part ends the transfer
        }
    }

    int run() {
        int screen = 0;
        c = xcb_connect(nullptr, &screen);
        if (const int error = xcb_connection_has_error(c); error != 0) {
            std::fprintf(stderr, "no X display (xcb error %d)\n", error);
            return 1;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen; ++i) {
            xcb_screen_next(&it);
        }
        window = xcb_generate_id(c);
        xcb_create_window(c, 0, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard = intern("CLIPBOARD");
        targets = intern("TARGETS");
        utf8 = intern("UTF8_STRING");
        incr = intern("INCR");
        html = intern("text/html");
        // Parts as large as a request may be, at most 1 MB.
        const std::size_t largest = std::size_t{xcb_get_maximum_request_length(c)} * 4 - 64;
        endlessPart = TableRows(std::min<std::size_t>(largest, 1u << 20));
        partBytes = std::min(partBytes == 0 ? largest : partBytes, largest);
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
        const bool owns = owner != nullptr && owner->owner == window;
        std::free(owner);
        if (!owns) {
            std::fprintf(stderr, "the X server did not make this the clipboard's owner\n");
            return 1;
        }
        Owning();
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == 0) {
                // An error: the requestor's window went, so its transfer did.
                requestor = XCB_NONE;
            } else if (type == XCB_SELECTION_CLEAR) {
                std::free(event);
                return 0;
            } else if (type == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window == requestor && change->atom == property &&
                    change->state == XCB_PROPERTY_DELETE) {
                    sendPart();
                }
            }
            std::free(event);
        }
        return 0;
    }
};

int RunX11(int argc, char** argv) {
    XOwner owner;
    owner.mode = argv[2];
    if (owner.mode == "slow") {
        if (argc != 6) {
            return 2;
        }
        std::ifstream file(argv[3], std::ios::binary);
        owner.content.assign(std::istreambuf_iterator<char>(file), {});
        owner.partBytes = std::strtoul(argv[4], nullptr, 10);
        owner.pauseMs = std::atoi(argv[5]);
        if (!file || owner.partBytes == 0) {
            std::fprintf(stderr, "cannot read %s, or no part size\n", argv[3]);
            return 2;
        }
    } else if (HtmlMode(owner.mode)) {
        bool ok = false;
        if (argc != 4 || (owner.content = ReadFile(argv[3], ok), !ok)) {
            return 2;
        }
    } else if (owner.mode != "silent" && owner.mode != "endless" && owner.mode != "vanishing") {
        return 2;
    }
    return owner.run();
}

// --- Wayland ----------------------------------------------------------------

struct WaylandOwner {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    std::string mode;
    std::string content;  // the text of the owners that read a file
    std::size_t partBytes = 1u << 16;
    int pauseMs = 0;
    std::vector<int> heldOpen;  // pipes that stay open with nothing more in them
};

void WriteWithoutEnd(int fd) {
    const std::string rows = TableRows(1u << 16);
    while (::write(fd, rows.data(), rows.size()) > 0) {
    }
    ::close(fd);
}

// Writes `content` in parts, each after a pause, and closes the pipe.
void WriteSlowly(int fd, std::string_view content, std::size_t part, int pauseMs) {
    for (std::size_t at = 0; at < content.size(); at += part) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const std::string_view piece = content.substr(at, part);
        std::size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
       std::uint32_t) {
        auto* owner = static_cast<WaylandOwner*>(data);
        const std::string_view what(interface);
        if (what == wl_seat_interface.name && owner->seat == nullptr) {
            owner->seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (what == zwlr_data_control_manager_v1_interface.name) {
            owner->manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

const zwlr_data_control_source_v1_listener kSource = {
    [](void* data, zwlr_data_control_source_v1*, const char* type, std::int32_t fd) {
        auto* owner = static_cast<WaylandOwner*>(data);
        Asked();
        const bool page = std::string_view(type) == "text/html";
        if (owner->mode == "endless") {
            std::thread(WriteWithoutEnd, fd).detach();
        } else if (owner->mode == "silent" || (page && owner->mode == "silent-html")) {
            owner->heldOpen.push_back(fd);
        } else if (page) {
            static_cast<void>(::write(fd, kPageStart.data(), kPageStart.size()));
            owner->heldOpen.push_back(fd);
        } else {
            std::thread(WriteSlowly, fd, std::string_view(owner->content), owner->partBytes,
                        owner->pauseMs)
                .detach();
        }
    },
    [](void*, zwlr_data_control_source_v1*) { std::_Exit(0); },  // another program took it
};

int RunWayland(int argc, char** argv) {
    WaylandOwner owner;
    owner.mode = argv[2];
    const std::string& mode = owner.mode;
    bool ok = true;
    if (mode == "slow" && argc == 6) {
        owner.content = ReadFile(argv[3], ok);
        owner.partBytes = std::strtoul(argv[4], nullptr, 10);
        owner.pauseMs = std::atoi(argv[5]);
        ok = ok && owner.partBytes > 0;
    } else if (HtmlMode(mode) && argc == 4) {
        owner.content = ReadFile(argv[3], ok);
    } else if ((mode != "endless" && mode != "silent") || argc != 3) {
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "cannot read %s, or no part size\n", argv[3]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &owner);
    wl_display_roundtrip(display);
    if (owner.seat == nullptr || owner.manager == nullptr) {
        std::fprintf(stderr, "the compositor offers no seat or no data-control\n");
        return 1;
    }
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(owner.manager, owner.seat);
    zwlr_data_control_source_v1* source =
        zwlr_data_control_manager_v1_create_data_source(owner.manager);
    zwlr_data_control_source_v1_add_listener(source, &kSource, &owner);
    for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT"}) {
        zwlr_data_control_source_v1_offer(source, type);
    }
    if (HtmlMode(mode)) {
        zwlr_data_control_source_v1_offer(source, "text/html");
    }
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    Owning();
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view platform = argc > 2 ? argv[1] : "";
    int code = 2;
    if (platform == "x11") {
        code = RunX11(argc, argv);
    } else if (platform == "wayland") {
        code = RunWayland(argc, argv);
    }
    if (code == 2) {
        std::fprintf(stderr,
                     "usage: clipboard_owner x11|wayland MODE [FILE [PART_BYTES PAUSE_MS]]\n"
                     "  x11: silent, endless, vanishing, slow FILE PART_BYTES PAUSE_MS,\n"
                     "       silent-html FILE, stalled-html FILE\n"
                     "  wayland: silent, endless, slow FILE PART_BYTES PAUSE_MS,\n"
                     "           silent-html FILE, stalled-html FILE\n");
    }
    return code;
}
