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

    GtkActionElement(QString busName, QString objectPath, QString action, QVariant target, Timing timing);

    QByteArray identity() const override;
    // Describe(action) asked now; false once the application no longer has the action.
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
    const Timing timing_;
};

}  // namespace cv::gtkmenu
