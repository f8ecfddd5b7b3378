#pragma once

#include <QObject>

namespace cv {

// The light or dark look the user asked the desktop for, where the desktop publishes one.
enum class ColorSchemePreference { none, dark, light };

// The desktop's colour-scheme preference, followed while the program runs. Main thread.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `none` until the desktop has answered, and where it publishes no preference.
    virtual ColorSchemePreference colorScheme() const = 0;

Q_SIGNALS:
    void colorSchemeChanged();
};

}  // namespace cv
