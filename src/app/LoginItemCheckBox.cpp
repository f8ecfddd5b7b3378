#include "app/LoginItemCheckBox.h"

#include "settings/PreferenceKeys.h"
#include "ui/StateRefresh.h"
#include "util/Logging.h"

namespace cv {

LoginItemCheckBox::LoginItemCheckBox(Preferences& preferences, LoginItem& loginItem, QWidget* parent)
    : QCheckBox(QStringLiteral("Launch at login"), parent), preferences_(preferences), loginItem_(loginItem) {
    showState();
    refreshWhenShownOrActivated(*this, [this] { showState(); });
    // clicked comes from the user only (mouse or keyboard), never from showing the state.
    connect(this, &QCheckBox::clicked, this, &LoginItemCheckBox::change);
}

void LoginItemCheckBox::showState() {
    setChecked(loginItem_.isRegistered());
}

void LoginItemCheckBox::change(bool launch) {
    preferences_.writeBool(PreferenceKeys::launchAtLogin, launch);  // stored as before; the entry is shown
    const std::optional<LoginItemFailure> failure =
        launch ? loginItem_.registerItem() : loginItem_.unregisterItem();
    showState();  // after a failure too: what was written, if anything, is the truth
    if (failure) {
        qCWarning(lcApp).noquote() << "Launch at login:" << failure->description;
        Q_EMIT changeFailed(failure->description);
    } else {
        Q_EMIT changeMade();
    }
}

}  // namespace cv
