/*
 * Raises another process's window through the window manager using EWMH atoms over xcb. connect()
 * opens the display, finds the screen's root and looks up the atoms it needs. It returns nothing
 * unless the window manager lists both _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST as supported.
 * activate() reads the client list and every window's _NET_WM_PID, then asks the window manager to
 * activate the first window owned by the earliest matching pid. A mutex serialises callers on the
 * shared connection.
 */
#include "desktop/platform/X11WindowActivator.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/support/Log.h"

namespace vantorel {

namespace {

// A reply xcb allocated, freed with it.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// only_if_exists is 0, so the server creates the atom if needed. A failed request gives
// XCB_ATOM_NONE, which is never in _NET_SUPPORTED, so connect() then refuses.
std::uint32_t atom(xcb_connection_t* c, const char* name) {
    auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

// A property of 32-bit items (atoms, windows, cardinals); empty when unset.
std::vector<std::uint32_t> items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // At most 4096 items: far more windows than a session has.
    auto reply = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return {data, data + std::max(count, 0)};
}

} // namespace

std::unique_ptr<X11WindowActivator> X11WindowActivator::connect(const std::string& display) {
    int screenNumber = 0;
    // An empty name passes nullptr, so xcb uses the DISPLAY environment variable; screenNumber
    // then comes from the display name.
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the roots to the display's screen; running out before reaching it gives nullptr.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<X11WindowActivator> activator(new X11WindowActivator(c, it.data->root));
    activator->activeWindow_ = atom(c, "_NET_ACTIVE_WINDOW");
    activator->clientList_ = atom(c, "_NET_CLIENT_LIST");
    activator->wmPID_ = atom(c, "_NET_WM_PID");
    // Only a window manager that says it takes activation requests is asked.
    const auto supported = items(c, it.data->root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const auto has = [&](std::uint32_t a) { return std::find(supported.begin(), supported.end(), a) != supported.end(); };
    // _NET_WM_PID is not checked here: windows without it just never match in activate().
    // Returning here destroys the activator, whose destructor closes the connection.
    if (!has(activator->activeWindow_) || !has(activator->clientList_)) {
        logger("X11WindowActivator")->info("the window manager does not activate windows on request");
        return nullptr;
    }
    return activator;
}

X11WindowActivator::X11WindowActivator(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root) {}

X11WindowActivator::~X11WindowActivator() { xcb_disconnect(connection_); }

// The order of `pids` sets priority: the first pid that owns any listed window wins, and within
// that pid the first window in client-list order. Pids of zero or below are skipped.
bool X11WindowActivator::activate(const std::vector<std::int32_t>& pids) {
    std::lock_guard lock(mutex_);
    // A broken connection stays broken, so later calls also return false without touching the
    // server.
    if (xcb_connection_has_error(connection_)) return false;
    const auto windows = items(connection_, root_, clientList_, XCB_ATOM_WINDOW);
    // Every window's pid in one round trip.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    // All requests go out before any reply is read, so the N pid lookups cost one round trip
    // instead of N.
    for (const auto w : windows)
        cookies.push_back(xcb_get_property(connection_, 0, w, wmPID_, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<std::optional<std::uint32_t>> owners;
    owners.reserve(windows.size());
    for (auto& cookie : cookies) {
        auto reply = owned(xcb_get_property_reply(connection_, cookie, nullptr));
        // A window without a single 32-bit pid is recorded as nullopt, which never equals a pid;
        // `owners` stays index-aligned with `windows`.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
            owners.push_back(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
        else
            owners.push_back(std::nullopt);
    }
    for (const auto pid : pids) {
        if (pid <= 0) continue;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (owners[i] != static_cast<std::uint32_t>(pid)) continue;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = windows[i];
            event.type = activeWindow_;
            event.data.data32[0] = 2; // the request comes from a pager: the user asked for it
            event.data.data32[1] = XCB_CURRENT_TIME;
            // Sent to the root window with the substructure masks, which is how EWMH client
            // messages reach the window manager; the flush sends it now rather than at the next
            // request.
            xcb_send_event(connection_, 0, root_,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(connection_);
            return true;
        }
    }
    // No matching window, including an empty or unreadable client list.
    return false;
}

} // namespace vantorel
