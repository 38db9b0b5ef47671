#include "platform/PrintKeyGrab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

namespace {

// A keyboard may map Print to several keycodes (Xvfb has two); every one of them is grabbed.
std::vector<xcb_keycode_t> keycodesOfPrint(xcb_connection_t* connection) {
    std::vector<xcb_keycode_t> keycodes;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) return keycodes;
    if (xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, XK_Print)) {
        for (xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code)
            keycodes.push_back(*code);
        std::free(found);
    }
    xcb_key_symbols_free(symbols);
    return keycodes;
}

std::vector<xcb_window_t> rootWindows(xcb_connection_t* connection) {
    std::vector<xcb_window_t> windows;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        windows.push_back(it.data->root);
    return windows;
}

} // namespace

PrintKeyGrab::~PrintKeyGrab() {
    remove();
}

bool PrintKeyGrab::install() {
    if (installed()) return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return false;
    xcb_connection_t* conn = x11->connection();
    std::vector<xcb_keycode_t> keycodes = keycodesOfPrint(conn);
    if (keycodes.empty()) return false;

    connection = conn;
    printKeycodes = std::move(keycodes);
    std::vector<xcb_window_t> grabbed;
    for (xcb_window_t root : rootWindows(conn)) {
        bool refused = false;
        for (xcb_keycode_t keycode : printKeycodes) {
            auto cookie = xcb_grab_key_checked(conn, 1, root, XCB_MOD_MASK_ANY, keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
                std::free(error); // BadAccess: another client holds Print
                refused = true;
            }
        }
        grabbed.push_back(root);
        if (refused) {
            ungrab(grabbed);
            connection = nullptr;
            printKeycodes.clear();
            return false;
        }
    }
    roots = std::move(grabbed);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void PrintKeyGrab::remove() {
    if (!installed()) return;
    // Once the application is gone its X connection is closed, and the server has dropped the grab.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        ungrab(roots);
    }
    roots.clear();
    printKeycodes.clear();
    connection = nullptr;
}

void PrintKeyGrab::ungrab(const std::vector<xcb_window_t>& windows) {
    for (xcb_window_t root : windows)
        for (xcb_keycode_t keycode : printKeycodes)
            xcb_ungrab_key(connection, keycode, root, XCB_MOD_MASK_ANY);
    xcb_flush(connection);
}

bool PrintKeyGrab::isPrintKey(xcb_keycode_t keycode) const {
    return std::find(printKeycodes.begin(), printKeycodes.end(), keycode) != printKeycodes.end();
}

bool PrintKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Press and release share one layout; releases of modifiers held with Print also arrive here.
    if (!isPrintKey(reinterpret_cast<xcb_key_press_event_t*>(event)->detail)) return false;
    // Clearing may fail while another program holds the clipboard; the key is swallowed all the same.
    QGuiApplication::clipboard()->clear();
    return true;
}
