#pragma once

#include "platform/LoginItem.h"
#include "settings/Preferences.h"

#include <QCheckBox>

namespace cv {

// "Launch at login": shows whether the session starts the program at login as the login item reads it now,
// not the stored choice, which the user may have undone in the desktop's own settings. It reads it again
// whenever its window is shown or becomes active, and after each change. A click by the user records the
// choice under launchAtLogin, asks the login item for the change and shows the state that resulted; a
// refusal is logged and emitted as changeFailed, a change made as changeMade.
class LoginItemCheckBox : public QCheckBox {
    Q_OBJECT
public:
    LoginItemCheckBox(Preferences& preferences, LoginItem& loginItem, QWidget* parent = nullptr);

    void showState();

Q_SIGNALS:
    void changeMade();
    void changeFailed(const QString& description);

private:
    void change(bool launch);

    Preferences& preferences_;
    LoginItem& loginItem_;
};

}  // namespace cv
