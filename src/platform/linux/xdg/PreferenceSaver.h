#pragma once

#include "platform/linux/xdg/PreferenceFileState.h"

#include <QObject>
#include <QThreadPool>

#include <functional>

namespace cv {

// Runs a store's saves of its preference file on a thread of its own, one at a time, so that the main
// thread waits neither for the disk (a file's sync, and the lock's, which QLockFile syncs as it takes it) nor
// for the encoding of a large document. The outcome is signalled on the saver's thread.
class PreferenceSaver : public QObject {
    Q_OBJECT

public:
    using Save = std::function<PreferenceSave()>;

    PreferenceSaver();
    // Waits for the save under way.
    ~PreferenceSaver() override;

    // Starts `save` on the saver's thread. Not while busy().
    void start(Save save);
    bool busy() const { return busy_; }
    // Waits for the save under way and signals its outcome before returning: for an owner about to end.
    void finish();

Q_SIGNALS:
    void saved(const cv::PreferenceSave& outcome);

private:
    void deliver(const PreferenceSave& outcome);

    bool busy_ = false;
    QThreadPool thread_;
};

}  // namespace cv
