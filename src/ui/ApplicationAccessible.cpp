#include "ui/ApplicationAccessible.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QWidget>

namespace cv {

namespace {

QString& applicationDescription() {
    static QString description;
    return description;
}

class DescribedApplicationAccessible : public QAccessibleApplication {
public:
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description) {
            return applicationDescription();
        }
        return QAccessibleApplication::text(kind);
    }
};

// Asked for each class of an object from the most derived on: "QWidget" is reached only by widgets that
// no more specific interface claimed (Qt's own widgets have theirs), so this touches only our own plain
// windows.
QAccessibleInterface* programFactory(const QString& className, QObject* object) {
    if (object && object == QCoreApplication::instance()) {
        return new DescribedApplicationAccessible;
    }
    if (className == QLatin1String("QWidget") && object && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void introduceToAssistiveTools(const QString& description) {
    applicationDescription() = description;
    QAccessible::installFactory(programFactory);
}

}  // namespace cv
