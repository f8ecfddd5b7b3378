#pragma once

#include <QList>
#include <QString>

namespace cv {

// One user-visible text that names a macOS thing (a key, System Settings, Finder, the menu bar) and the form
// this program shows on Linux.
struct PlatformTextEntry {
    QString mac;
    QString linuxText;
};

// The one table of Linux forms; every window passes each text that names a macOS thing through
// platformText() rather than keeping Linux wording of its own. Texts that name nothing of a platform are
// shown as they are, without a lookup.
const QList<PlatformTextEntry>& linuxTexts();

// The text as this platform shows it: the Linux form from the table (on macOS, `macText`). A text missing
// from the table is a fault of this program: it is logged under cindervault.app and shown unchanged, and
// the tests make that warning fail them.
QString platformText(const QString& macText);

// A note that exists only on Linux, shown next to the accessibility request: programs started while the
// desktop's accessibility support was off stay invisible to it until they are restarted. Empty elsewhere.
QString accessibilityRestartNote();

}  // namespace cv
