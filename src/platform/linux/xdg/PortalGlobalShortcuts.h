#pragma once

#include "platform/DesktopShortcut.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QVariantMap>

#include <functional>

namespace cv {

// One shortcut as the global-shortcuts portal takes and returns them (D-Bus `(sa{sv})`).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);
// Makes PortalShortcut and lists of them known to Qt D-Bus (done by PortalGlobalShortcuts too). A slot that
// takes them spells the type QList<cv::PortalShortcut>: Qt D-Bus matches it by that name.
void registerPortalShortcutTypes();

// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts, version 1 and later; KDE's
// portal backend implements it over kglobalaccel): a session is created and the shortcut bound in it, each
// step a portal request whose answer comes as its Response signal; the portal's Activated signals of that
// session become `activated`. Every call is asynchronous. The installed binding is the kglobalaccel desktop
// file named after the application id. Main thread.
class PortalGlobalShortcuts : public DesktopShortcut {
    Q_OBJECT
public:
    explicit PortalGlobalShortcuts(QString applicationId, QObject* parent = nullptr);

    std::optional<QString> installedBinding() const override { return kglobalaccelEntry(applicationId_); }
    void bind(const Request& request) override;

    // The kglobalaccel desktop file of application `applicationId` in the data folders (XDG_DATA_HOME, then
    // XDG_DATA_DIRS), as kglobalaccel finds it.
    static std::optional<QString> kglobalaccelEntry(const QString& applicationId);

private Q_SLOTS:
    void portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                         const QVariantMap& options);

private:
    using Answer = std::function<void(uint code, const QVariantMap& results)>;
    // Sends a portal method whose options take `handle_token`, and hands its Response to `answer`.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options, Answer answer);
    void createSession();
    void bindShortcut();

    QString applicationId_;
    Request request_;
    QString session_;
    int nextToken_ = 0;
};

}  // namespace cv

Q_DECLARE_METATYPE(cv::PortalShortcut)
