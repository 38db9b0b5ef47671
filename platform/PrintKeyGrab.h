#pragma once
// Swallows the Print key on the whole X11 desktop and empties the clipboard in its place, so that no
// screenshot of the library can be taken while the grab is held. Where another client (most often
// the window manager) holds Print already, the key cannot be swallowed; it is then seen without a
// grab, and the clipboard is emptied at press and release and of every picture that appears on it
// in the seconds after.

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QObject>
#include <vector>

#include <xcb/xcb.h>

class PrintKeyGrab : public QAbstractNativeEventFilter {
public:
    PrintKeyGrab() = default;
    ~PrintKeyGrab() override;
    PrintKeyGrab(const PrintKeyGrab&) = delete;
    PrintKeyGrab& operator=(const PrintKeyGrab&) = delete;

    // Grabs Print with any modifiers on every root window, or, when another client holds the
    // key, watches it through raw key events. False when the platform is not X11 or neither can be
    // had.
    bool install();
    void remove();
    bool installed() const { return connection != nullptr; }
    // Whether the key is only watched, not swallowed.
    bool watchingOnly() const { return rawKeysOpcode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool grab(const std::vector<xcb_window_t>& windows);
    bool watchRawKeys(const std::vector<xcb_window_t>& windows);
    bool isPrintKey(xcb_keycode_t keycode) const;
    bool isPrintKeyEvent(xcb_generic_event_t* event) const;
    void ungrab(const std::vector<xcb_window_t>& windows);
    void emptyClipboard();
    void clipboardChanged();

    xcb_connection_t* connection = nullptr;
    std::vector<xcb_keycode_t> printKeycodes;
    std::vector<xcb_window_t> roots;
    uint8_t rawKeysOpcode = 0;      // the input extension's opcode while Print is only watched
    QDeadlineTimer picturesRefused; // until then a picture put on the clipboard is removed
    QObject clipboardWatch;         // holds the connection to the clipboard's change signal
};
