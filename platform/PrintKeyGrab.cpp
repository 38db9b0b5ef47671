#include "platform/PrintKeyGrab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cstdlib>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

namespace {
// How long after Print a picture that appears on the clipboard is taken off it again.
constexpr qint64 PicturesRefusedMs = 10000;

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
    const std::vector<xcb_window_t> windows = rootWindows(conn);
    if (!grab(windows) && !watchRawKeys(windows)) {
        connection = nullptr;
        printKeycodes.clear();
        return false;
    }
    roots = windows;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

bool PrintKeyGrab::grab(const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_window_t> grabbed;
    for (xcb_window_t root : windows) {
        bool refused = false;
        for (xcb_keycode_t keycode : printKeycodes) {
            auto cookie = xcb_grab_key_checked(connection, 1, root, XCB_MOD_MASK_ANY, keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                std::free(error); // BadAccess: another client holds Print
                refused = true;
            }
        }
        grabbed.push_back(root);
        if (refused) {
            ungrab(grabbed);
            return false;
        }
    }
    return true;
}

// Raw key events reach every client that asks for them on the root window, whoever grabs the key.
// They are asked for all master devices, which leaves the toolkit's own selection on the root
// (for all devices) as it is.
bool PrintKeyGrab::watchRawKeys(const std::vector<xcb_window_t>& windows) {
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    if (!input || !input->present) return false;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    for (xcb_window_t root : windows) {
        auto cookie = xcb_input_xi_select_events_checked(connection, root, 1, &mask.head);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            return false;
        }
    }
    rawKeysOpcode = input->major_opcode;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &clipboardWatch,
                     [this] { clipboardChanged(); });
    return true;
}

void PrintKeyGrab::remove() {
    if (!installed()) return;
    // Once the application is gone its X connection is closed, and the server has dropped the grab.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        if (watchingOnly()) {
            struct {
                xcb_input_event_mask_t head;
                uint32_t bits;
            } none{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
            for (xcb_window_t root : roots)
                xcb_input_xi_select_events(connection, root, 1, &none.head);
            xcb_flush(connection);
            QObject::disconnect(QGuiApplication::clipboard(), nullptr, &clipboardWatch, nullptr);
        } else {
            ungrab(roots);
        }
    }
    rawKeysOpcode = 0;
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

bool PrintKeyGrab::isPrintKeyEvent(xcb_generic_event_t* event) const {
    const uint8_t type = event->response_type & 0x7f;
    if (watchingOnly()) {
        if (type != XCB_GE_GENERIC) return false;
        auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
        return raw->extension == rawKeysOpcode &&
               (raw->event_type == XCB_INPUT_RAW_KEY_PRESS || raw->event_type == XCB_INPUT_RAW_KEY_RELEASE) &&
               isPrintKey(xcb_keycode_t(raw->detail));
    }
    // Press and release share one layout; releases of modifiers held with Print also arrive here.
    return (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) &&
           isPrintKey(reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
}

bool PrintKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    if (!isPrintKeyEvent(static_cast<xcb_generic_event_t*>(message))) return false;
    emptyClipboard();
    // A screenshot program started by the other client may put its picture on the clipboard a
    // moment later.
    if (watchingOnly()) picturesRefused.setRemainingTime(PicturesRefusedMs);
    return true;
}

void PrintKeyGrab::emptyClipboard() {
    // Clearing may fail while another program holds the clipboard; the key is swallowed all the same.
    QGuiApplication::clipboard()->clear();
}

void PrintKeyGrab::clipboardChanged() {
    if (picturesRefused.hasExpired()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasImage()) emptyClipboard();
}
