#pragma once

#include "update/SelfUpdater.h"
#include "update/UpdateCheckService.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace cv {

class SymbolLabel;

// The outcome of the manual update check in one settings window; not stored, not shared.
struct UpdateCheckState {
    enum class Kind { Idle, Checking, UpToDate, Available, Failed };
    Kind kind = Kind::Idle;
    QString version;                            // Available
    QUrl url;                                   // Available: the release to install
    QString message;                            // Failed
    std::optional<qint64> size = std::nullopt;  // Available: the release's size, when the manifest states it

    bool operator==(const UpdateCheckState&) const = default;
};

// The rows of the Updates section below the automatic-check toggle: "Check Now" with the status of the
// manual check, and while that check has found a newer version, the install row, which follows the
// self-updater's state (also for a download started from the tray menu). Main thread.
class SettingsUpdatesSection : public QWidget {
    Q_OBJECT
public:
    SettingsUpdatesSection(UpdateCheckService& check, SelfUpdater& updater, QWidget* parent = nullptr);

    const UpdateCheckState& checkState() const { return checkState_; }

    QPushButton* checkNowButton() const { return checkNow_; }
    // The status of the manual check: shown while it runs, and its outcome.
    QWidget* checkingIndicator() const { return checking_; }
    SymbolLabel* upToDateLabel() const { return upToDate_; }
    SymbolLabel* availableLabel() const { return available_; }
    QLabel* checkFailure() const { return checkFailure_; }
    // The install row and its parts, by the self-updater's state.
    QWidget* installRow() const { return installRow_; }
    QProgressBar* downloadProgress() const { return downloadProgress_; }
    QLabel* downloadLabel() const { return downloadLabel_; }
    QPushButton* cancelButton() const { return cancel_; }
    QWidget* installingIndicator() const { return installing_; }
    QPushButton* installButton() const { return install_; }
    QLabel* installFailure() const { return installFailure_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void checkNow();
    void setCheckState(UpdateCheckState state);
    void showState();
    void applyLook();

    UpdateCheckService& check_;
    SelfUpdater& updater_;
    UpdateCheckState checkState_;
    QPushButton* checkNow_;
    QWidget* checking_;
    SymbolLabel* upToDate_;
    SymbolLabel* available_;
    QLabel* checkFailure_;
    QWidget* installRow_;
    QWidget* downloadBlock_;
    QProgressBar* downloadProgress_;
    QLabel* downloadLabel_;
    QPushButton* cancel_;
    QWidget* installing_;
    QWidget* installBlock_;
    QPushButton* install_;
    QLabel* installFailure_;
};

}  // namespace cv
