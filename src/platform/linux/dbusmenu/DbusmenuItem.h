#pragma once

#include "platform/MenuSource.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>

namespace cv::dbusmenu {

// An item of an application's dbusmenu, asked and pressed over a named session-bus connection (the
// source's) at the unique name whose owner was checked when it was read.
class DbusmenuItem : public PressableElement {
public:
    // How long a press waits for the application's answer: one that runs a modal dialog in its handler
    // answers only once the dialog closes, so a press not answered by then counts as taken.
    static constexpr std::chrono::milliseconds pressAnswerWait{300};

    DbusmenuItem(QString connectionName, QString service, QString path, int id, QString title,
                 std::chrono::milliseconds timeout);

    // "dbusmenu", the service, the path and the id, a line each.
    QByteArray identity() const override;
    // Whether the item is enabled and shown now (GetGroupProperties, else GetProperty); none when the
    // application does not say, the item is gone, or its id names another item now (its label changed).
    std::optional<bool> enabledNow() const override;
    // Event(id, "clicked"): Success once the application answered, or has not within pressAnswerWait.
    AXError press() const override;

private:
    std::optional<bool> enabledByProperty(QDBusConnection& bus) const;

    const QString connectionName_;
    const QString service_;
    const QString path_;
    const int id_;
    const QString title_;
    const std::chrono::milliseconds timeout_;
};

}  // namespace cv::dbusmenu
