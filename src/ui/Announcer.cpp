#include "ui/Announcer.h"

#include <QAccessibleWidget>

#include <mutex>

namespace cv {

namespace {

QAccessibleInterface* announcerFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Announcer::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(announcerFactory); });
    setObjectName(QStringLiteral("announcer"));
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);  // nothing to say before the first text: a notification showing empty is read out
}

void Announcer::announce(const QString& text) {
    setAccessibleName(text);  // Qt tells of the new name itself
    if (isHidden()) {
        show();  // Qt tells that it shows
    } else if (isVisible() && QAccessible::isActive()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

}  // namespace cv
