#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vantorel {

// Brings another program's window forward on an X11 desktop: the window
// manager is asked, as a pager asks it (_NET_ACTIVE_WINDOW), to activate the
// first window it manages (_NET_CLIENT_LIST) whose _NET_WM_PID is one of the
// program's processes. Has its own connection; callable from any thread.
class X11WindowActivator {
public:
    // None without an X server at `display` (empty: $DISPLAY), or when its
    // window manager does not activate windows on request.
    static std::unique_ptr<X11WindowActivator> connect(const std::string& display = {});
    ~X11WindowActivator();
    X11WindowActivator(const X11WindowActivator&) = delete;
    X11WindowActivator& operator=(const X11WindowActivator&) = delete;

    // True when a window of one of these processes (the first listed wins)
    // was found and its activation asked for.
    bool activate(const std::vector<std::int32_t>& pids);

private:
    X11WindowActivator(xcb_connection_t* connection, std::uint32_t root);

    std::mutex mutex_;
    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::uint32_t activeWindow_ = 0;
    std::uint32_t clientList_ = 0;
    std::uint32_t wmPID_ = 0;
};

} // namespace vantorel
