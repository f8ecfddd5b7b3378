#pragma once

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <optional>

namespace cv {

// The private folders of update attempts. Each attempt gets a new folder of its own below `root` (a folder of
// this user's, made 0700 when missing), made with a name nobody can guess or take first and mode 0700, so
// that no other user can block, read or replace what an attempt saves there. The attempt removes its folder
// when it fails; on success the updater script does. Folders that a killed attempt or script left are
// removed at the program's next start.
class UpdateWorkFolders {
public:
    // A folder this old is no attempt under way: the updater script, the last to use one, runs for seconds.
    static constexpr std::chrono::minutes leftoverAge{2};

    explicit UpdateWorkFolders(QString root) : root_(std::move(root)) {}

    const QString& root() const { return root_; }
    // A new folder for one attempt; the reason as the error when none can be made.
    std::optional<QString> make(QString* error) const;
    // Removes the attempt folders below root() that were last changed at least leftoverAge ago. Reads and
    // deletes files: not on the main thread.
    void removeLeftovers() const;

    // Whether `entry` is a folder (no link) last changed at least leftoverAge ago.
    static bool isLeftover(const QFileInfo& entry);
    // Removes one attempt's folder and all it holds; what cannot be removed is only worth a line.
    static void remove(const QString& folder);

private:
    QString root_;
};

}  // namespace cv
