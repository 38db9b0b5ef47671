#pragma once
// Swallows the Print key on the whole X11 desktop and empties the clipboard in its place, so that no
// screenshot of the library can be taken while the grab is held.

#include <QAbstractNativeEventFilter>
#include <vector>

#include <xcb/xcb.h>

class PrintKeyGrab : public QAbstractNativeEventFilter {
public:
    PrintKeyGrab() = default;
    ~PrintKeyGrab() override;
    PrintKeyGrab(const PrintKeyGrab&) = delete;
    PrintKeyGrab& operator=(const PrintKeyGrab&) = delete;

    // Grabs Print with any modifiers on every root window. False when the platform is not X11 or
    // another client holds the key; nothing is grabbed then.
    bool install();
    void remove();
    bool installed() const { return connection != nullptr; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool isPrintKey(xcb_keycode_t keycode) const;
    void ungrab(const std::vector<xcb_window_t>& windows);

    xcb_connection_t* connection = nullptr;
    std::vector<xcb_keycode_t> printKeycodes;
    std::vector<xcb_window_t> roots;
};
