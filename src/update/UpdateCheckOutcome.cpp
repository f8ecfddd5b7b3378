#include "update/UpdateCheckOutcome.h"

namespace cv {

QString UpdateCheckError::description() const {
    switch (kind_) {
        case Kind::Network:
            return QStringLiteral("Network error: ") + detail_;
        case Kind::Decode:
            return QStringLiteral("Could not read the update information: ") + detail_;
        case Kind::InvalidResponse:
            break;
    }
    return QStringLiteral("The update server returned an invalid response.");
}

QString UpdateCheckError::typeName() const {
    switch (kind_) {
        case Kind::Network:
            return QStringLiteral("UpdateCheckError.network");
        case Kind::Decode:
            return QStringLiteral("UpdateCheckError.decode");
        case Kind::InvalidResponse:
            break;
    }
    return QStringLiteral("UpdateCheckError.invalidResponse");
}

}  // namespace cv
