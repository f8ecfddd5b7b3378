#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusVariant>
#include <QVariant>

namespace cv {

// The desktop's colour-scheme preference from the desktop portal's settings
// (org.freedesktop.appearance color-scheme): asked once without waiting, then followed by the portal's
// SettingChanged signal. Without a portal the preference stays `none`. Main thread.
class PortalAppearance : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);

    ColorSchemePreference colorScheme() const override { return scheme_; }

    // The preference a color-scheme value stands for (0 none, 1 dark, 2 light; a value wrapped in variants,
    // as older portals answer, is unwrapped).
    static ColorSchemePreference fromSetting(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(ColorSchemePreference scheme);

    ColorSchemePreference scheme_ = ColorSchemePreference::none;
};

}  // namespace cv
