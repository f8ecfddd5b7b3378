#pragma once

#include "platform/KeyEventSource.h"

namespace cv::testing {

// A keyboard the test types on: events go straight to the handler of the last start.
class ScriptedKeyEventSource : public KeyEventSource {
public:
    bool start(Handler handler) override {
        ++starts;
        if (refuse) {
            return false;
        }
        handler_ = std::move(handler);
        return true;
    }
    void stop() override {
        ++stops;
        handler_ = nullptr;
    }
    KeyEventSourceCapabilities capabilities() const override { return can; }
    bool isSecureInputActive() override { return secureInput; }

    bool isWatching() const { return bool(handler_); }
    void send(const KeyEvent& event) {
        if (handler_) {
            handler_(event);
        }
    }
    void flagsChanged(quint64 flags) { send({KeyEvent::Type::FlagsChanged, flags, 0}); }
    void keyDown(quint16 keyCode, quint64 flags) { send({KeyEvent::Type::KeyDown, flags, keyCode}); }

    // A source that reports secure input and needs the permission, as the event tap does; tests of X11's
    // kind set both false.
    KeyEventSourceCapabilities can{true, true};
    bool refuse = false;
    bool secureInput = false;
    int starts = 0;
    int stops = 0;

private:
    Handler handler_;
};

}  // namespace cv::testing
