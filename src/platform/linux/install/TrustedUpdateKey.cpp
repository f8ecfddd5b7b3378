#include "platform/linux/install/TrustedUpdateKey.h"

namespace cv {

QString trustedUpdateKey() {
    return QStringLiteral(CINDERVAULT_UPDATE_PUBLIC_KEY).trimmed();
}

}  // namespace cv
