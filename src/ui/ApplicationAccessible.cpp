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

// Asked for each class of an object from the most derived on, before Qt's own widget interfaces: "QWidget"
// is reached only by widgets that no more specific interface claimed, so the first rule touches only our
// own plain windows.
QAccessibleInterface* programFactory(const QString& className, QObject* object) {
    if (object && object == QCoreApplication::instance()) {
        return new DescribedApplicationAccessible;
    }
    if (className == QLatin1String("QWidget") && object && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    // Our stacks show one page at a time and are layout, nothing a user operates: a screen reader skips
    // an unnamed filler, where it would announce a "layered pane" on the way to each row.
    if (className == QLatin1String("QStackedWidget") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
    }
    return nullptr;
}

}  // namespace

void introduceToAssistiveTools(const QString& description) {
    applicationDescription() = description;
    QAccessible::installFactory(programFactory);
}

}  // namespace cv
