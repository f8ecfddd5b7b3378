#include "platform/linux/xdg/PortalAppearance.h"

#include "util/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace cv {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

}  // namespace

PortalAppearance::PortalAppearance(QObject* parent) : DesktopAppearance(parent) {
    QDBusConnection session = QDBusConnection::sessionBus();
    // Matched without naming the sender: naming it would have Qt look its owner up, a blocking call.
    session.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Read, not ReadOne: every portal version has it.
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* pending = new QDBusPendingCallWatcher(session.asyncCall(read), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCDebug(lcApp) << "no colour-scheme preference from the desktop portal:"
                           << reply.error().message();
            return;
        }
        take(fromSetting(reply.value().variant()));
    });
}

ColorSchemePreference PortalAppearance::fromSetting(const QVariant& value) {
    QVariant inner = value;
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>()) {
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    }
    bool isNumber = false;
    const uint scheme = inner.toUInt(&isNumber);
    if (!isNumber) {
        return ColorSchemePreference::none;
    }
    switch (scheme) {
        case 1:
            return ColorSchemePreference::dark;
        case 2:
            return ColorSchemePreference::light;
        default:
            return ColorSchemePreference::none;
    }
}

void PortalAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == appearanceGroup && key == colorSchemeKey) {
        take(fromSetting(value.variant()));
    }
}

void PortalAppearance::take(ColorSchemePreference scheme) {
    if (scheme == scheme_) {
        return;
    }
    scheme_ = scheme;
    qCInfo(lcApp, "the desktop asks for a %s look",
           scheme == ColorSchemePreference::dark    ? "dark"
           : scheme == ColorSchemePreference::light ? "light"
                                                    : "default");
    Q_EMIT colorSchemeChanged();
}

}  // namespace cv
