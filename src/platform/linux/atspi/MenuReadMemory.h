#pragma once

#include "platform/linux/atspi/AtspiTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace cv::atspi {

// What a read of an application's menus (GTK: from the toolkit's cache) leaves for the next read of the same
// application, shared by the reading threads:
// - the key bindings of its items: a later read asks only the items it has not met under the same name, and
//   every kept binding is asked again right after a read that used them (see AtspiAccessibility), so a
//   shortcut changed in the application shows from the next read on;
// - the objects whose children it asked: a later read asks them again along with the cache, so that the
//   application answers them while the cache is taken apart (the answers are used only for what the cache
//   then places in the menus, and are as fresh as it).
class MenuReadMemory {
public:
    struct Binding {
        QString name;  // the item's name when it was asked: another name is another item
        QString text;  // Action.GetKeyBinding(0), raw
    };
    using Bindings = QHash<QByteArray, Binding>;  // by identity
    struct Read {
        Bindings bindings;
        QList<ObjectRef> menus;  // with children
    };

    // Applications kept at most: the ones read last (unique bus names are never reused, so a closed
    // application's reads would only take room).
    static constexpr int maximumApplications = 16;

    Read of(const QString& service) const;
    // Replaces what is kept of `service`.
    void keep(const QString& service, Read read);
    // Takes the answers of a later look at kept bindings, for the items still kept under the same name.
    void revise(const QString& service, const Bindings& answers);

private:
    mutable QMutex mutex_;
    QHash<QString, Read> byService_;
    QList<QString> order_;  // least recently kept first
};

}  // namespace cv::atspi
