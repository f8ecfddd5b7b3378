#pragma once

#include <QString>

#include <optional>

namespace cv {

enum class LoginItemError {
    cannotWrite,   // the entry could not be written where the session looks for it
    cannotRemove,  // an entry is there and could not be removed
};

struct LoginItemFailure {
    LoginItemError error;
    QString description;  // the underlying cause, for the user's eyes
};

// Whether this program is started when the user logs in. Both changes are idempotent; none means success.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual std::optional<LoginItemFailure> registerItem() = 0;
    virtual std::optional<LoginItemFailure> unregisterItem() = 0;
    // Whether the session starts the program at the next login, as it reads its entries now: the user may
    // have changed that in the desktop's own settings. Cheap enough for the main thread (no other process).
    virtual bool isRegistered() const = 0;
};

}  // namespace cv
