/*
 * Reads the Wayland clipboard and offers new content to it over a connection of its own. The State
 * holds everything: the registry handler fills in the globals, the device handlers keep the
 * current offer up to date, and the source handlers write the served text into the pipes of other
 * programs. Both read() and own() go through prepare(), which picks data-control when the
 * compositor has it and otherwise maps a tiny window to get the keyboard focus. After own() has
 * succeeded, one of the serve() calls must keep dispatching events, because requests for the
 * content are answered from inside the handlers. The first failure stays in the State and makes
 * later reads and takeovers return false.
 */
#include "clipboard/wayland/wayland_clipboard.h"
#include "state/product.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "clipboard/transfer_clock.h"
#include "platform/byte_pieces.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kalupa {

namespace {

constexpr const char* kLostConnection = "spojení s kompozitorem se přerušilo";

using Clock = std::chrono::steady_clock;

// How long the compositor may take to map the focus window and give it the
// keyboard, and to confirm a new clipboard owner. How long the clipboard's
// owner may take to deliver its text is the TransferClock's.
constexpr int kFocusWaitMs = 3000;

// Text types a clipboard owner may offer, in the order they are asked for.
constexpr std::array<std::string_view, 4> kReadTypes = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                        "text/plain", "TEXT"};
// A page's markup, as browsers and spreadsheets offer a copied table.
constexpr std::string_view kHtmlType = "text/html";
// What this program offers, all UTF-8.
constexpr std::array<const char*, 4> kOfferedTypes = {"text/plain;charset=utf-8", "text/plain",
                                                      "UTF8_STRING", "TEXT"};

// One clipboard content announced by the compositor. The proxy is untyped so that both protocols
// share one list, and `control` decides which type it is cast back to, so the two must be set
// together. The types arrive one event at a time after the offer itself.
struct Offer {
    void* proxy = nullptr;  // wl_data_offer or zwlr_data_control_offer_v1
    bool control = false;
    std::vector<std::string> types;
};

// Destroys the protocol object only. The caller removes the entry from the list or, as the
// destructor does, stops using it.
void DestroyOffer(const Offer& offer) {
    if (offer.control) {
        zwlr_data_control_offer_v1_destroy(static_cast<zwlr_data_control_offer_v1*>(offer.proxy));
    } else {
        wl_data_offer_destroy(static_cast<wl_data_offer*>(offer.proxy));
    }
}

// Writes all of `text` to `fd` and closes it; a reader that goes away early
// only ends the transfer.
void WriteAndClose(int fd, std::string_view text) {
    // The flag belongs to the open pipe end received from the other side. In blocking mode a full
    // pipe makes write() wait; with O_NONBLOCK left on, it would return EAGAIN, which the loop
    // below treats as the end, and the text would arrive cut off.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A write may take less than asked. With 10 bytes left and 6 accepted, `p` moves on by 6
        // and the next turn sends the remaining 4.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A closed read end shows up here as EPIPE, because own() has set SIGPIPE to be ignored
        // before a request can come.
        if (n <= 0) {
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

// All listeners get a pointer to this object as their data, so it must stay at one address for as
// long as the connection lives; the clipboard object keeps it on the heap for that. Protocol
// pointers are null until bound or created, and the destructor relies on that.
struct WaylandClipboard::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    // Bit mask from the seat's event. It is still 0 after the first round trip if the event has
    // not come, and prepare() tests it for a keyboard.
    std::uint32_t seatCapabilities = 0;
    wl_keyboard* keyboard = nullptr;
    wl_data_device_manager* dataManager = nullptr;
    wl_data_device* dataDevice = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_data_control_manager_v1* controlManager = nullptr;
    // Whether a focused 1x1 window may reach the clipboard where data-control
    // does not.
    bool windowAllowed = true;
    zwlr_data_control_device_v1* controlDevice = nullptr;
    bool ready = false;  // a data device exists and, without data-control, has the focus

    // Offers announced by the compositor; `selection` is one of them or null.
    std::vector<Offer> offers;
    void* selection = nullptr;
    // Counts selection events, empty ones included, so that own() can tell an announcement that
    // follows its request from one that came before.
    int selectionEvents = 0;

    // The 1x1 window that takes the keyboard focus without data-control.
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    bool configured = false;
    bool focused = false;
    // Serial of the event that gave the window its focus. The compositor wants it with
    // set_selection on the ordinary data device; data-control needs none.
    std::uint32_t focusSerial = 0;

    // The text this connection serves: its own copy, or bytes its owner keeps.
    std::string ownText;
    // Only a view: the bytes must outlive the serving. It points into `ownText` when the text was
    // handed over as a string, otherwise into memory of the caller of own().
    std::string_view text;
    std::string_view html;  // offered as text/html beside the text when not empty
    wl_data_source* source = nullptr;
    zwlr_data_control_source_v1* controlSource = nullptr;
    // Set when the compositor says the source is no longer used, usually since another program has
    // taken the clipboard. It ends both serve() loops.
    bool cancelled = false;

    // Empty as long as all went well; connected() tests exactly this.
    std::string error;

    // What a request for `type` is sent: the HTML for text/html, else the text.
    std::string_view served(const char* type) const {
        // The type is compared by its characters, not by its address. With no HTML set, a request
        // for text/html gets the plain text too.
        return type != nullptr && type == kHtmlType && !html.empty() ? html : text;
    }

    // Keeps the first reason, since later failures are mostly its consequences. It returns false
    // so that callers can fail and return in one statement.
    bool fail(std::string reason) {
        if (error.empty()) {
            error = std::move(reason);
        }
        return false;
    }

    bool broken() const { return display == nullptr || wl_display_get_error(display) != 0; }

    // Dispatches events until `done` holds, `timeoutMs` has passed or the
    // connection breaks; returns done().
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Handlers run here, for events that are already queued. Since `done` is checked right
            // after, a condition that already holds returns true without any waiting, even with a
            // timeout of 0.
            if (wl_display_dispatch_pending(display) < 0) {
                return false;
            }
            if (done()) {
                return true;
            }
            // prepare_read refuses while events are still queued, so the queue is emptied first.
            // Once it succeeds, it must be matched by exactly one read_events or cancel_read,
            // which is why every way out below does one of the two.
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) {
                    return false;
                }
            }
            // Requests must leave before the wait, or the compositor would have nothing to answer.
            // EAGAIN means that its socket is full; the rest stays buffered and the next turn
            // tries again.
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                return false;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            // The cast cuts off fractions, so less than one millisecond left counts as the
            // deadline. Queued events get a last chance before the result is decided.
            if (left <= 0) {
                wl_display_cancel_read(display);
                wl_display_dispatch_pending(display);
                return done();
            }
            pollfd wait{wl_display_get_fd(display), POLLIN, 0};
            const int polled = ::poll(&wait, 1, static_cast<int>(left));
            // Events read here are only queued; the dispatch at the top of the loop runs their
            // handlers.
            if (polled > 0) {
                if (wl_display_read_events(display) < 0) {
                    return false;
                }
            } else {
                // A timeout or an interrupting signal only gives the read up. The next turn
                // computes the remaining time anew, so signals do not lengthen the wait.
                wl_display_cancel_read(display);
                if (polled < 0 && errno != EINTR) {
                    return false;
                }
            }
        }
    }

    // The result points into the vector, so it holds only until an event adds or removes an offer.
    // Null is returned for an unknown proxy, and for a null one, as no entry has a null proxy.
    Offer* findOffer(void* proxy) {
        for (Offer& offer : offers) {
            if (offer.proxy == proxy) {
                return &offer;
            }
        }
        return nullptr;
    }

    void addOffer(void* proxy, bool control);

    // The selection changed to `proxy` (null: empty); offers other than the
    // selection are no longer needed.
    void setSelection(void* proxy) {
        // Counted before anything else and for an empty selection too. With a null proxy no entry
        // matches below, so all offers are destroyed.
        ++selectionEvents;
        selection = proxy;
        std::erase_if(offers, [proxy](const Offer& offer) {
            if (offer.proxy == proxy) {
                return false;
            }
            DestroyOffer(offer);
            return true;
        });
    }

    void dropOffer(void* proxy) {
        // The current selection stays even if the same offer is named here, because `selection`
        // must keep pointing to a live entry.
        if (proxy == nullptr || proxy == selection) {
            return;
        }
        std::erase_if(offers, [proxy](const Offer& offer) {
            if (offer.proxy != proxy) {
                return false;
            }
            DestroyOffer(offer);
            return true;
        });
    }

    bool mapFocusWindow();
    void unmapFocusWindow();
    bool prepare();
};

namespace {

using State = WaylandClipboard::State;

// Valid only because each add_listener call in this code passes the State itself as the data.
State& Of(void* data) {
    return *static_cast<State*>(data);
}

// The types of an offer are collected here. The two empty entries belong to drag and drop, but
// they must be present: libwayland aborts when an event arrives whose handler is null.
const wl_data_offer_listener kOfferListener = {
    [](void* data, wl_data_offer* offer, const char* type) {
        if (Offer* found = Of(data).findOffer(offer)) {
            found->types.emplace_back(type);
        }
    },
    [](void*, wl_data_offer*, std::uint32_t) {},
    [](void*, wl_data_offer*, std::uint32_t) {},
};

const zwlr_data_control_offer_v1_listener kControlOfferListener = {
    [](void* data, zwlr_data_control_offer_v1* offer, const char* type) {
        if (Offer* found = Of(data).findOffer(offer)) {
            found->types.emplace_back(type);
        }
    },
};

}  // namespace

// Runs inside the event that introduces the offer. The listener has to be attached at once, since
// the events with the types follow directly and would be lost without one. The entry goes into the
// list first so that those events find it.
void WaylandClipboard::State::addOffer(void* proxy, bool control) {
    offers.push_back(Offer{proxy, control, {}});
    if (control) {
        zwlr_data_control_offer_v1_add_listener(static_cast<zwlr_data_control_offer_v1*>(proxy),
                                                &kControlOfferListener, this);
    } else {
        wl_data_offer_add_listener(static_cast<wl_data_offer*>(proxy), &kOfferListener, this);
    }
}

namespace {

const wl_data_device_listener kDeviceListener = {
    [](void* data, wl_data_device*, wl_data_offer* offer) { Of(data).addOffer(offer, false); },
    // Drag and drop is of no interest: its offers go at once.
    [](void* data, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
       wl_data_offer* offer) { Of(data).dropOffer(offer); },
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void* data, wl_data_device*, wl_data_offer* offer) { Of(data).setSelection(offer); },
};

// The same flow as for the ordinary device, marked as data-control. The third handler means the
// device is finished: the error it leaves makes prepare() report not ready and ends serve().
const zwlr_data_control_device_v1_listener kControlDeviceListener = {
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Of(data).addOffer(offer, true);
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Of(data).setSelection(offer);
    },
    [](void* data, zwlr_data_control_device_v1*) {
        State& state = Of(data);
        state.fail("kompozitor ukončil přístup ke schránce");
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Of(data).dropOffer(offer);
    },
};

// The send handler answers a request for the content. It gets a descriptor of its own for every
// request, and WriteAndClose closes it, which tells the reader that the content is complete.
const wl_data_source_listener kSourceListener = {
    [](void*, wl_data_source*, const char*) {},
    [](void* data, wl_data_source*, const char* type, std::int32_t fd) {
        WriteAndClose(fd, Of(data).served(type));
    },
    [](void* data, wl_data_source*) { Of(data).cancelled = true; },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*, std::uint32_t) {},
};

const zwlr_data_control_source_v1_listener kControlSourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* type, std::int32_t fd) {
        WriteAndClose(fd, Of(data).served(type));
    },
    [](void* data, zwlr_data_control_source_v1*) { Of(data).cancelled = true; },
};

// The keymap comes as an open descriptor with every such event and has to be closed, though the
// map is not used. Focus counts only when it falls on this program's own window; its serial is
// kept for set_selection.
const wl_keyboard_listener kKeyboardListener = {
    [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); },
    [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
        State& state = Of(data);
        if (surface != nullptr && surface == state.surface) {
            state.focused = true;
            state.focusSerial = serial;
        }
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) { Of(data).focused = false; },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, std::uint32_t capabilities) {
        Of(data).seatCapabilities = capabilities;
    },
    [](void*, wl_seat*, const char*) {},
};

// A client that leaves pings unanswered may be shown as not responding. The answer is sent from
// here, so it needs events to be dispatched.
const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// The compositor requires the configure event to be acknowledged before a buffer is committed;
// mapFocusWindow() waits for the flag set here.
const xdg_surface_listener kXdgSurfaceListener = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        Of(data).configured = true;
    },
};

const xdg_toplevel_listener kToplevelListener = {
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

// The release event needs no reaction, because the pixel is attached once and not drawn again.
const wl_buffer_listener kBufferListener = {
    [](void*, wl_buffer*) {},
};

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Binding above the offered version is a protocol error, and binding above the wanted one
    // could bring events the listeners have no entry for. A seat offered at 8 and wanted at 5 is
    // bound at 5; offered at 3, it is bound at 3.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
       std::uint32_t version) {
        // The null checks keep the first global of each kind, so with two seats only the first
        // announced is used. Globals the compositor lacks stay null, and prepare() decides what
        // can be done without them.
        State& state = Of(data);
        const std::string_view what(interface);
        if (what == wl_compositor_interface.name && state.compositor == nullptr) {
            state.compositor =
                Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
        } else if (what == wl_shm_interface.name && state.shm == nullptr) {
            state.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        } else if (what == wl_seat_interface.name && state.seat == nullptr) {
            state.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
            wl_seat_add_listener(state.seat, &kSeatListener, &state);
        } else if (what == wl_data_device_manager_interface.name && state.dataManager == nullptr) {
            state.dataManager = Bind<wl_data_device_manager>(
                registry, name, &wl_data_device_manager_interface, version, 3);
        } else if (what == xdg_wm_base_interface.name && state.wmBase == nullptr) {
            state.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
            xdg_wm_base_add_listener(state.wmBase, &kWmBaseListener, &state);
        } else if (what == zwlr_data_control_manager_v1_interface.name &&
                   state.controlManager == nullptr) {
            state.controlManager = Bind<zwlr_data_control_manager_v1>(
                registry, name, &zwlr_data_control_manager_v1_interface, version, 1);
        }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

bool WaylandClipboard::State::mapFocusWindow() {
    surface = wl_compositor_create_surface(compositor);
    xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_surface_add_listener(xdgSurface, &kXdgSurfaceListener, this);
    toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel, "Kalupa");
    // The desktop entry's id, so that the desktop takes the window for Kalupa.
    xdg_toplevel_set_app_id(toplevel, kApplicationId);
    // This first commit carries no buffer on purpose: it asks for the configure event, and
    // attaching a buffer before that event is a protocol error.
    wl_surface_commit(surface);
    if (!dispatchUntil([this] { return configured || focused; }, kFocusWaitMs)) {
        return fail("kompozitor nezobrazil okno pro přístup ke schránce");
    }
    if (!focused) {
        // One transparent pixel: a surface needs a buffer to be mapped.
        const int fd = ::memfd_create("kalupa-focus", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, 4) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            return fail("nelze vytvořit okno pro přístup ke schránce");
        }
        // The pool is 4 bytes, one pixel of 4 bytes in one row, hence the size and the stride of
        // 4. ftruncate filled the file with zeros, which in ARGB is a fully transparent pixel.
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, 4);
        buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
        wl_buffer_add_listener(buffer, &kBufferListener, this);
        // The buffer keeps the memory alive, so neither the pool nor the descriptor is needed any
        // longer.
        wl_shm_pool_destroy(pool);
        ::close(fd);
        wl_surface_attach(surface, buffer, 0, 0);
        wl_surface_damage(surface, 0, 0, 1, 1);
        wl_surface_commit(surface);
    }
    if (!dispatchUntil([this] { return focused; }, kFocusWaitMs)) {
        return fail("kompozitor nedal oknu Kalupy fokus klávesnice");
    }
    // The compositor hands the focused client the selection with the focus.
    if (wl_display_roundtrip(display) < 0) {
        return fail(kLostConnection);
    }
    return true;
}

void WaylandClipboard::State::unmapFocusWindow() {
    // The order is demanded by xdg-shell: the toplevel goes before its xdg_surface, and that
    // before the wl_surface. Each pointer is reset, so a second call, such as the destructor's,
    // finds nothing to destroy.
    if (toplevel != nullptr) {
        xdg_toplevel_destroy(toplevel);
        toplevel = nullptr;
    }
    if (xdgSurface != nullptr) {
        xdg_surface_destroy(xdgSurface);
        xdgSurface = nullptr;
    }
    if (surface != nullptr) {
        wl_surface_destroy(surface);
        surface = nullptr;
    }
    if (buffer != nullptr) {
        wl_buffer_destroy(buffer);
        buffer = nullptr;
    }
    focused = false;
    if (display != nullptr) {
        // Sends the destroy requests now; the caller may not dispatch again for a while, and the
        // window would stay and hold the focus.
        wl_display_flush(display);
    }
}

// Must be called after connected() was found true, since it uses the seat without a check and a
// missing seat is recorded as an error by the constructor. Success is remembered, so later calls
// return at once.
bool WaylandClipboard::State::prepare() {
    if (ready) {
        return true;
    }
    if (broken()) {
        return fail(kLostConnection);
    }
    if (controlManager != nullptr) {
        controlDevice = zwlr_data_control_manager_v1_get_data_device(controlManager, seat);
        zwlr_data_control_device_v1_add_listener(controlDevice, &kControlDeviceListener, this);
        // The round trip brings the current offer, its types and the selection event, so read()
        // can look at the selection right after prepare().
        if (wl_display_roundtrip(display) < 0) {
            return fail(kLostConnection);
        }
        // The round trip may succeed and still have delivered the finished event, which leaves its
        // reason in `error`.
        ready = error.empty();
        return ready;
    }
    if (!windowAllowed) {
        return fail("kompozitor nenabízí data-control");
    }
    if (dataManager == nullptr) {
        return fail("kompozitor nenabízí schránku");
    }
    if (compositor == nullptr || shm == nullptr || wmBase == nullptr) {
        return fail("kompozitor nenabízí okna xdg-shell ani data-control");
    }
    // Asking a seat for a keyboard it does not have is a protocol error, and without a keyboard
    // the window could not get the focus.
    if ((seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0) {
        return fail("kompozitor nenabízí data-control a jeho seat nemá klávesnici");
    }
    keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &kKeyboardListener, this);
    dataDevice = wl_data_device_manager_get_data_device(dataManager, seat);
    wl_data_device_add_listener(dataDevice, &kDeviceListener, this);
    // The keyboard and the data device exist before the window is mapped, so that neither the
    // focus event nor the selection that comes with it is missed.
    if (wl_display_roundtrip(display) < 0) {
        return fail(kLostConnection);
    }
    ready = mapFocusWindow();
    if (!ready) {
        unmapFocusWindow();
    }
    return ready;
}

std::string CompositorUnreachable(const std::string& waylandDisplay) {
    return waylandDisplay.empty() ? std::string("není nastaven WAYLAND_DISPLAY")
                                  : "kompozitor Waylandu „" + waylandDisplay + "“ není dostupný";
}

WaylandClipboard::WaylandClipboard(WaylandReach reach) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.windowAllowed = reach == WaylandReach::AnyWay;
    // A null name lets libwayland choose the display from the environment. On failure no protocol
    // object exists, and the destructor returns early.
    s.display = wl_display_connect(nullptr);
    if (s.display == nullptr) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        s.error = CompositorUnreachable(name != nullptr ? name : "");
        return;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistryListener, &s);
    // The second round brings the seat's capabilities.
    if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0) {
        s.fail(kLostConnection);
        return;
    }
    if (s.seat == nullptr) {
        s.fail("kompozitor nenabízí žádný seat");
    }
}

WaylandClipboard::~WaylandClipboard() {
    State& s = *state_;
    if (s.display == nullptr) {
        return;
    }
    // Objects go before the ones they were made from: the window before xdg_wm_base, offers and
    // sources before the devices, and devices before the managers and the seat. Destroying a
    // source also ends this program's offer of the clipboard.
    s.unmapFocusWindow();
    for (const Offer& offer : s.offers) {
        DestroyOffer(offer);
    }
    if (s.source != nullptr) {
        wl_data_source_destroy(s.source);
    }
    if (s.controlSource != nullptr) {
        zwlr_data_control_source_v1_destroy(s.controlSource);
    }
    if (s.dataDevice != nullptr) {
        wl_data_device_release(s.dataDevice);
    }
    if (s.controlDevice != nullptr) {
        zwlr_data_control_device_v1_destroy(s.controlDevice);
    }
    if (s.keyboard != nullptr) {
        wl_keyboard_release(s.keyboard);
    }
    if (s.controlManager != nullptr) {
        zwlr_data_control_manager_v1_destroy(s.controlManager);
    }
    if (s.dataManager != nullptr) {
        wl_data_device_manager_destroy(s.dataManager);
    }
    if (s.wmBase != nullptr) {
        xdg_wm_base_destroy(s.wmBase);
    }
    if (s.seat != nullptr) {
        wl_seat_release(s.seat);
    }
    if (s.shm != nullptr) {
        wl_shm_destroy(s.shm);
    }
    if (s.compositor != nullptr) {
        wl_compositor_destroy(s.compositor);
    }
    if (s.registry != nullptr) {
        wl_registry_destroy(s.registry);
    }
    wl_display_flush(s.display);
    wl_display_disconnect(s.display);
}

bool WaylandClipboard::connected() const {
    return state_->display != nullptr && state_->error.empty();
}

const std::string& WaylandClipboard::error() const {
    return state_->error;
}

namespace {

// How a transfer ended: whole, past the limit, with nothing for too long
// from its owner, or failed otherwise.
enum class Outcome { Done, TooLarge, NoAnswer, Failed };

// Receives the offer's content of `type` into `out`, at most `maxBytes`;
// Failed after the state's failure when it does not come in time.
Outcome Receive(WaylandClipboard::State& s, const Offer& offer, const std::string& type,
                TransferClock& clock, std::size_t maxBytes, std::string& out);

// Asks the offer's owner for its content of `type`: the end of the pipe to
// read it from, or -1 when no pipe could be made.
int RequestContent(WaylandClipboard::State& s, const Offer& offer, const std::string& type) {
    // The owner gets the write end, and this process closes its own copy after the request. Were
    // it kept open, the read end would not report the end of the content.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return -1;
    }
    if (offer.control) {
        zwlr_data_control_offer_v1_receive(static_cast<zwlr_data_control_offer_v1*>(offer.proxy),
                                           type.c_str(), pipe[1]);
    } else {
        wl_data_offer_receive(static_cast<wl_data_offer*>(offer.proxy), type.c_str(), pipe[1]);
    }
    ::close(pipe[1]);
    // The request only sits in the client's buffer until now. ReadPipe waits on the pipe and not
    // on the connection, so nothing after this would send it.
    wl_display_flush(s.display);
    return pipe[0];
}

// How reading a pipe ended: at its end, by `take`, with nothing in time, or
// on a failed read.
enum class PipeEnd { End, Stopped, NoAnswer, Broken };

// Reads `fd` to its end, handing each piece to `take`, which returns false to
// stop. The clock's wait starts again with every piece, so that a slow
// writer is read whole.
template <typename Take>
PipeEnd ReadPipe(int fd, TransferClock& clock, Take&& take) {
    char chunk[1 << 16];
    // Starts the idle wait at the request; the total limit still runs from the creation of the
    // clock.
    clock.restart();
    for (;;) {
        // The nearer of the two limits decides. If a piece arrives 118 seconds after the start,
        // the idle limit would end at 123 seconds but the total one at 120, so 2 seconds are left.
        // At 0 poll is skipped and the read ends, even if bytes are waiting.
        const int wait = clock.waitMs();
        pollfd ready{fd, POLLIN, 0};
        const int polled = wait > 0 ? ::poll(&ready, 1, wait) : 0;
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return PipeEnd::NoAnswer;
        }
        // Also reached when the writer has closed without sending anything, as poll reports the
        // hangup too; read() then returns 0 and the transfer is complete but empty.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return PipeEnd::Broken;
        }
        if (n == 0) {
            return PipeEnd::End;
        }
        if (!take(std::string_view(chunk, static_cast<std::size_t>(n)))) {
            return PipeEnd::Stopped;
        }
        clock.restart();
    }
}

}  // namespace

bool WaylandClipboard::read(std::string& text, std::string* html, std::size_t maxBytes) {
    State& s = *state_;
    text.clear();
    if (html != nullptr) {
        html->clear();
    }
    if (!connected() || !s.prepare()) {
        return false;
    }
    // This pointer into the list stays valid through both transfers, because Receive only flushes
    // requests and dispatches no events that could change the offers.
    const Offer* offer = s.findOffer(s.selection);
    auto offers = [offer](std::string_view type) {
        return offer != nullptr &&
               std::find(offer->types.begin(), offer->types.end(), type) != offer->types.end();
    };
    std::string_view type;
    // The first match in the preferred order wins, whatever the owner's order: an owner with TEXT
    // and UTF8_STRING is asked for UTF8_STRING.
    for (std::string_view wanted : kReadTypes) {
        if (offers(wanted)) {
            type = wanted;
            break;
        }
    }
    // With no selection or no known type neither transfer runs, and the result is true with empty
    // output: an empty clipboard is not a failure.
    bool ok = true;
    // The HTML and the text in one focus of the window, each by its own pipe
    // and with its own clock. A page larger than any table it could give is
    // left out, and so is one its owner does not send or stops sending: the
    // text is pasted instead.
    if (html != nullptr && offers(kHtmlType)) {
        TransferClock pageClock;
        const Outcome got = Receive(s, *offer, std::string(kHtmlType), pageClock, maxBytes, *html);
        ok = got != Outcome::Failed;
        // Receive has recorded a reason for the missing answer. It must go, or connected() would
        // be false although the text can still be read. A page that is too large leaves no error,
        // so there is nothing to clear.
        if (got == Outcome::NoAnswer) {
            s.error.clear();
        }
        if (got != Outcome::Done) {
            html->clear();
        }
    }
    if (ok && !type.empty()) {
        TransferClock clock;
        const Outcome got = Receive(s, *offer, std::string(type), clock, maxBytes, text);
        // Receive reports the size only through its result, so the reason is set here, where the
        // text itself is lost. The limit holds for each transfer separately.
        if (got == Outcome::TooLarge) {
            s.fail(TooLargeReason(maxBytes));
        }
        ok = got == Outcome::Done;
    }
    s.unmapFocusWindow();
    // The caller gets both outputs or none: a failed text also discards HTML that had already
    // arrived.
    if (!ok) {
        text.clear();
        if (html != nullptr) {
            html->clear();
        }
    }
    return ok;
}

namespace {

Outcome Receive(WaylandClipboard::State& s, const Offer& offer, const std::string& type,
                TransferClock& clock, std::size_t maxBytes, std::string& out) {
    const int fd = RequestContent(s, offer, type);
    if (fd < 0) {
        s.fail("nelze vytvořit rouru");
        return Outcome::Failed;
    }
    // The pieces are joined once at the end, so that an owner that sends
    // without end costs the limit at most.
    BytePieces pieces(maxBytes);
    bool answered = false;
    Outcome outcome = Outcome::Failed;
    // Collecting and joining the pieces may run out of memory. The exception is caught here so
    // that the pipe is closed below in that case too, with the outcome still Failed.
    try {
        const PipeEnd end = ReadPipe(fd, clock, [&](std::string_view piece) {
            answered = true;
            // False from here stops the reading and becomes TooLarge; the limit itself was given
            // to `pieces` above.
            return pieces.append(piece);
        });
        switch (end) {
            case PipeEnd::End:
                out = pieces.join();
                outcome = Outcome::Done;
                break;
            case PipeEnd::Stopped:
                outcome = Outcome::TooLarge;
                break;
            case PipeEnd::NoAnswer:
                // `answered` tells an owner that stopped midway from one that sent nothing at all.
                s.fail(clock.reason(answered));
                outcome = Outcome::NoAnswer;
                break;
            case PipeEnd::Broken:
                s.fail("obsah schránky nelze přečíst");
                break;
        }
    } catch (const std::bad_alloc&) {
        s.fail(kOutOfMemoryReason);
    }
    ::close(fd);
    return outcome;
}

}  // namespace

bool WaylandClipboard::own(std::string text) {
    state_->ownText = std::move(text);
    // The explicit view selects the other overload; passing the string itself would call this one
    // again without end.
    return own(std::string_view(state_->ownText));
}

bool WaylandClipboard::own(std::string_view text, std::string_view html) {
    State& s = *state_;
    if (!connected() || !s.prepare()) {
        return false;
    }
    // A reader that goes away mid-transfer must not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    s.text = text;
    s.html = html;
    s.cancelled = false;
    // Taken after prepare(), whose round trip may already have announced the old content. If one
    // event has come by then, only a second one can confirm the takeover.
    const int before = s.selectionEvents;
    if (s.controlManager != nullptr) {
        s.controlSource = zwlr_data_control_manager_v1_create_data_source(s.controlManager);
        zwlr_data_control_source_v1_add_listener(s.controlSource, &kControlSourceListener, &s);
        for (const char* type : kOfferedTypes) {
            zwlr_data_control_source_v1_offer(s.controlSource, type);
        }
        if (!html.empty()) {
            // data() is usable as a C string because the view covers a whole string literal, with
            // its terminating zero right behind it.
            zwlr_data_control_source_v1_offer(s.controlSource, kHtmlType.data());
        }
        zwlr_data_control_device_v1_set_selection(s.controlDevice, s.controlSource);
    } else {
        s.source = wl_data_device_manager_create_data_source(s.dataManager);
        wl_data_source_add_listener(s.source, &kSourceListener, &s);
        for (const char* type : kOfferedTypes) {
            wl_data_source_offer(s.source, type);
        }
        if (!html.empty()) {
            wl_data_source_offer(s.source, kHtmlType.data());
        }
        wl_data_device_set_selection(s.dataDevice, s.source, s.focusSerial);
    }
    // The compositor announces the new selection to this client too (to the
    // focused one, or to every data-control device); a refusal announces none.
    const bool taken = s.dispatchUntil(
        [&s, before] {
            // Cancellation ends the wait early but is a refusal, so it is checked again below. An
            // empty selection does not count as success, whoever caused it.
            return s.cancelled || (s.selectionEvents > before && s.selection != nullptr);
        },
        kFocusWaitMs);
    // The window was needed only for the request; the selection stays with the source after the
    // focus has gone back.
    s.unmapFocusWindow();
    if (!taken || s.cancelled) {
        return s.fail("kompozitor nepřijal nový obsah schránky");
    }
    return true;
}

void WaylandClipboard::serve() {
    State& s = *state_;
    if (s.source == nullptr && s.controlSource == nullptr) {
        return;
    }
    // Blocks in wl_display_dispatch, whose handlers answer the requests, until the source is
    // cancelled, an error is recorded or the connection breaks.
    while (!s.cancelled && error().empty() && wl_display_dispatch(s.display) >= 0) {
    }
}

bool WaylandClipboard::serve(const std::atomic<bool>& stop) {
    State& s = *state_;
    if (s.source == nullptr && s.controlSource == nullptr) {
        return false;
    }
    while (!stop && !s.cancelled && error().empty()) {
        // In slices, so that `stop` is seen within a moment.
        if (!s.dispatchUntil([&] { return stop || s.cancelled; }, 200) && s.broken()) {
            break;
        }
    }
    // True means that serving ended by itself, for example as another program took the clipboard;
    // false means that `stop` was set or, above, that there was nothing to serve.
    return !stop;
}

// Tests only that a connection can be made, not whether the compositor offers a clipboard;
// prepare() finds that out.
bool WaylandClipboard::Reachable() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    wl_display_disconnect(display);
    return true;
}

}  // namespace kalupa
