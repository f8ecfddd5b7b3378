#pragma once

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace cv::testing {

// What no text of the Linux build may say: macOS's key glyphs and key names, its settings application and
// its permission, its menu bar (where a status item lives there; an application's menu bar is Linux's
// too), Dock, Finder and their kin. KDE's "System Settings → Workspace" and its "Add Command…" are that
// desktop's own names and pass.
inline const QList<QRegularExpression>& foreignWordings() {
    static const QList<QRegularExpression> all = [] {
        QList<QRegularExpression> patterns;
        for (const char* pattern :
             {"⌘", "⌥", "⌃", "⇧", "\\bCommand\\b(?!…)", "\\bOption\\b", "System Preferences",
              "System Settings(?! → Workspace)", "Privacy & Security", "[Pp]ermission", "menu bar icon",
              "in the menu bar", "\\bDock\\b", "\\bFinder\\b", "Spotlight", "Launchpad", "macOS"}) {
            patterns << QRegularExpression(QString::fromUtf8(pattern));
        }
        return patterns;
    }();
    return all;
}

// The foreign wordings `text` holds, as their patterns; empty when it has none.
inline QStringList foreignWordingIn(const QString& text) {
    QStringList found;
    for (const QRegularExpression& wording : foreignWordings()) {
        if (wording.match(text).hasMatch()) {
            found << wording.pattern();
        }
    }
    return found;
}

}  // namespace cv::testing
