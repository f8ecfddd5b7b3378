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

// Whether this program is started when the user logs in. Both calls are idempotent; none means success.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual std::optional<LoginItemFailure> registerItem() = 0;
    virtual std::optional<LoginItemFailure> unregisterItem() = 0;
};

}  // namespace cv
