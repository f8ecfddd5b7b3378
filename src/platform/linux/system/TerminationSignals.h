#pragma once

#include <QObject>

class QSocketNotifier;

namespace cv {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop, so that what runs on quit (the
// telemetry flush) still runs when the program is stopped from outside. One per process; main thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace cv
