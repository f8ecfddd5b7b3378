#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace cv {

// Sees every event of one type that this program is about to deliver to any of its own windows, before
// they do. The handler decides whether the event goes on. Removed when destroyed.
class LocalEventMonitor : public QObject {
    Q_OBJECT
public:
    enum class Fate { passOn, swallow };
    using Handler = std::function<Fate(QEvent& event)>;

    LocalEventMonitor(QEvent::Type type, Handler handler);
    ~LocalEventMonitor() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    const QEvent::Type type_;
    const Handler handler_;
};

}  // namespace cv
