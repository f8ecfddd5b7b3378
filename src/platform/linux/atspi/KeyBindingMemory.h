#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace cv::atspi {

// The key bindings of applications' menu items (GTK: those a read takes from the toolkit's cache), kept
// between reads of the same application. A fresh read asks only the items it has not met under the same name,
// and every kept binding is asked again right after a read that used them (see AtspiAccessibility), so a
// shortcut changed in the application shows from the next read on. Shared by the reading threads.
class KeyBindingMemory {
public:
    struct Binding {
        QString name;  // the item's name when it was asked: another name is another item
        QString text;  // Action.GetKeyBinding(0), raw
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    using Bindings = QHash<QByteArray, Binding>;  // by identity

    // Applications kept at most: the ones read last (unique bus names are never reused, so a closed
    // application's bindings would only take room).
    static constexpr int maximumApplications = 16;

    Bindings of(const QString& service) const;
    // Replaces what is kept of `service`.
    void keep(const QString& service, Bindings bindings);
    // Takes the answers of a later look at kept bindings, for the items still kept under the same name.
    void revise(const QString& service, const Bindings& answers);

private:
    mutable QMutex mutex_;
    QHash<QString, Bindings> byService_;
    QList<QString> order_;  // least recently kept first
};

}  // namespace cv::atspi
