#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;

namespace cv {

// The program's item in the desktop's tray, with its menu. Main thread.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop shows a tray at all (some have none: then the item is as good as hidden).
    virtual bool isAvailable() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Replaces the menu; the item does not own it.
    virtual void setMenu(QMenu* menu) = 0;
    virtual void setIcon(const QIcon& icon, const QString& description) = 0;

Q_SIGNALS:
    // `isAvailable` may answer otherwise now.
    void availabilityChanged();
    // The user's primary click on the item (a left click; a StatusNotifierItem's Activate). The menu is
    // reached otherwise (a right click).
    void clicked();
};

}  // namespace cv
