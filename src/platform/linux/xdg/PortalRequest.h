#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace cv {

// One desktop-portal request's Response (org.freedesktop.portal.Request), handed to its answer once; the
// object is gone after it. Main thread.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(std::function<void(uint, const QVariantMap&)> answer, QObject* parent)
        : QObject(parent), answer_(std::move(answer)) {}

    // Follows the Response of the request object at `path` (and no longer that of the path followed before).
    void follow(const QString& path) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!path_.isEmpty()) {
            bus.disconnect(QString(), path_, interface(), QStringLiteral("Response"), this,
                           SLOT(response(uint, QVariantMap)));
        }
        path_ = path;
        // Matched without naming the sender: naming it would have Qt look its owner up, a blocking call.
        bus.connect(QString(), path_, interface(), QStringLiteral("Response"), this,
                    SLOT(response(uint, QVariantMap)));
    }
    const QString& path() const { return path_; }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results) {
        if (answer_) {
            const auto answer = std::move(answer_);
            answer_ = nullptr;
            answer(code, results);
        }
        deleteLater();
    }

private:
    static QString interface() { return QStringLiteral("org.freedesktop.portal.Request"); }

    std::function<void(uint, const QVariantMap&)> answer_;
    QString path_;
};

}  // namespace cv
