#pragma once

#include "platform/linux/xdg/PreferenceFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace cv {

class PreferenceLock;

// Replaces the preference file on a thread of its own, one write at a time, so that neither a slow disk nor
// the encoding of a large document delays a change on the main thread: the lock taken for the write is held
// until the new file is in place, then let go, and the outcome is signalled on the saver's thread. A
// document that would not read back as it is (which values the store accepts never make) is not written.
class PreferenceSaver : public QObject {
    Q_OBJECT

public:
    using Write = std::function<PreferenceFileWrite(const QString& path, const QByteArray& bytes)>;

    explicit PreferenceSaver(Write write = writePreferenceFile);
    // Waits for the write under way.
    ~PreferenceSaver() override;

    // Starts writing `document` to `path` under `lock`, which must be held. Not while busy().
    void start(std::unique_ptr<PreferenceLock> lock, const QString& path, const PreferenceDocument& document);
    bool busy() const { return busy_; }
    // Waits for the write under way and signals its outcome before returning: for an owner about to end.
    void finish();

Q_SIGNALS:
    void written(const cv::PreferenceFileWrite& outcome);

private:
    void deliver(const PreferenceFileWrite& outcome);

    Write write_;
    bool busy_ = false;
    QThreadPool thread_;
};

}  // namespace cv
