// Bringing another program's window forward on X11, against a private X
// server on which the test plays the window manager.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "desktop/platform/X11WindowActivator.h"
#include "support/PrivateDisplay.h"
#include "support/RealProcess.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// The atom is interned with only_if_exists set to 0, so a missing name is created rather than
// refused. A failed request yields XCB_ATOM_NONE, and the reply is released with std::free because
// xcb allocates it with malloc.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                        nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The window manager's side: what it says it supports, the windows it
// manages and the activation requests it is sent.
struct WindowManager {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;

    explicit WindowManager(const std::string& display) {
        int screen = 0;
        c = xcb_connect(display.c_str(), &screen);
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
        root = it.data->root;
        // Only one client may select SubstructureRedirect on the root, which makes this connection
        // the window manager. EWMH client messages sent to the root with that mask are delivered
        // to it.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        // Flushing pushes the requests to the server before the activator under test opens its own
        // connection.
        xcb_flush(c);
    }
    ~WindowManager() { xcb_disconnect(c); }

    void supports(std::vector<xcb_atom_t> atoms) {
        // The whole _NET_SUPPORTED list is replaced each call, with one 32-bit item per atom.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        xcb_flush(c);
    }
    // A managed window of that process.
    xcb_window_t window(std::uint32_t pid) {
        // Each window is created unmapped at 100x100. It gets _NET_WM_PID, and _NET_CLIENT_LIST is
        // rewritten from managed, so the list stays in creation order.
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        managed.push_back(w);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            static_cast<std::uint32_t>(managed.size()), managed.data());
        xcb_flush(c);
        return w;
    }
    // The windows asked to be activated within the time.
    std::vector<xcb_window_t> activations(std::chrono::milliseconds within) {
        std::vector<xcb_window_t> out;
        const auto active = atom(c, "_NET_ACTIVE_WINDOW");
        waitFor(
            [&] {
                while (auto* event = xcb_poll_for_event(c)) {
                    // Masking with 0x7f clears the bit the server sets on events delivered through
                    // SendEvent, which is how activation requests arrive.
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
                        // A value of 2 in the first data word is EWMH's source indication for a
                        // pager or a direct user action. Messages of any other type or source are
                        // dropped.
                        if (m->type == active && m->data.data32[0] == 2) out.push_back(m->window);
                    }
                    std::free(event);
                }
                // Polling stops once any activation has been seen, so a second request arriving
                // later would not be collected.
                return !out.empty();
            },
            std::chrono::duration_cast<std::chrono::seconds>(within));
        return out;
    }
    std::vector<xcb_window_t> managed;
};

TEST(X11WindowActivator, AsksTheWindowManagerToActivateTheFirstWindowOfTheProcesses) {
    if (findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is missing: scripts/install-deps.sh installs it";
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    const std::string name = display.display().toStdString();
    WindowManager wm(name);

    // This check runs before supports() is called, so the root still has no _NET_SUPPORTED.
    EXPECT_EQ(X11WindowActivator::connect(name), nullptr) << "a window manager that activates nothing: not offered";
    EXPECT_EQ(X11WindowActivator::connect(":4095"), nullptr) << "no X server";

    wm.supports({atom(wm.c, "_NET_ACTIVE_WINDOW"), atom(wm.c, "_NET_CLIENT_LIST")});
    // The 4242 window is made first, so it leads _NET_CLIENT_LIST ahead of the 5151 window.
    wm.window(4242);
    const auto editor = wm.window(5151);
    auto activator = X11WindowActivator::connect(name);
    ASSERT_NE(activator, nullptr);

    // Pid 9999 has no window. Pid 5151 is chosen even though its window comes second in the client
    // list, so the order of the pid list decides, not the window manager's order.
    EXPECT_TRUE(activator->activate({9999, 5151, 4242})) << "the first of the processes that has a window";
    EXPECT_EQ(wm.activations(std::chrono::seconds(10)), std::vector<xcb_window_t>{editor});
    // None of these pids owns a managed window, so activate returns false.
    EXPECT_FALSE(activator->activate({777, 0, -1}));
}

} // namespace
} // namespace vantorel
