#include "platform/linux/x11/X11Probe.h"

#include "platform/linux/x11/X11Windows.h"
#include "platform/linux/x11/XcbConnection.h"

#include <xcb/xinput.h>

namespace cv {

X11Facts probeX11() {
    X11Facts facts;
    facts.display = qEnvironmentVariable("DISPLAY");
    if (facts.display.isEmpty()) {
        return facts;
    }
    const std::unique_ptr<XcbConnection> x = XcbConnection::open({});
    if (!x) {
        return facts;
    }
    facts.connected = true;

    const XcbPointer<xcb_input_xi_query_version_reply_t> version =
        x->reply(&xcb_input_xi_query_version_reply, xcb_input_xi_query_version(x->get(), 2, 2));
    if (version) {
        facts.xinputVersion = QStringLiteral("%1.%2").arg(version->major_version).arg(version->minor_version);
        facts.xinputSufficient =
            version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2);
    }
    if (const std::optional<QString> name = X11Windows(*x).windowManagerName()) {
        facts.windowManager = name->isEmpty() ? QStringLiteral("unnamed") : *name;
    }
    return facts;
}

}  // namespace cv
