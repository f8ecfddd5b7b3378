#pragma once

#include "platform/MenuSource.h"

#include <QString>
#include <QVariant>

#include <chrono>

namespace cv::gtkmenu {

// The handle of an item of an exported menu model: the action it runs on the object that exports it
// (org.gtk.Actions), with the item's target.
class GtkActionElement : public PressableElement {
public:
    struct Timing {
        std::chrono::milliseconds callTimeout{1500};
        // How long a press waits for the application's answer. GLib answers Activate once the action has
        // run, so an action that opens a modal dialog (a nested main loop) is answered only when the dialog
        // closes: a press waits this long for an error, then counts as taken.
        std::chrono::milliseconds pressAnswerWait{250};
    };

    // An action on the object that exports it.
    struct ActionAt {
        QString objectPath;
        QString action;
    };

    // `openers`: the submenu-actions of the menus the item is in, outermost first, set while its state is
    // asked (see enabledNow).
    GtkActionElement(QString busName, QString objectPath, QString action, QVariant target,
                     QList<ActionAt> openers, Timing timing);

    QByteArray identity() const override;
    // Describe(action) asked now, with the menus it is in opened the way GTK opens them (their
    // submenu-actions set to true, then back to false): LibreOffice computes its items' states only then, so
    // an item enabled since its menu last opened would read as disabled. False once the application no
    // longer has the action.
    std::optional<bool> enabledNow() const override;
    // Activate(action, [target], {}) sent; never waits for the action to finish.
    AXError press() const override;

    const QString& busName() const { return busName_; }
    const QString& objectPath() const { return objectPath_; }
    const QString& action() const { return action_; }
    const QVariant& target() const { return target_; }

private:
    const QString busName_;
    const QString objectPath_;
    const QString action_;
    const QVariant target_;  // invalid: the item has none
    const QList<ActionAt> openers_;
    const Timing timing_;
};

}  // namespace cv::gtkmenu
