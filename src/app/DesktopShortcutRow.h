#pragma once

#include "platform/DesktopKeyBinding.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace cv {

// The desktop's own shortcut for the panel (GNOME's custom shortcuts): which key opens the panel, or that
// none does, beside the one button that sets it up or removes it; a refusal is said below them. It reads the
// shortcut again whenever its window is shown or becomes active (the user may change it in the desktop's
// settings) and after each change, and says when the key it shows changed.
class DesktopShortcutRow : public QWidget {
    Q_OBJECT
public:
    explicit DesktopShortcutRow(DesktopKeyBinding& binding, QWidget* parent = nullptr);

    void showState();
    QLabel* stateLabel() const { return state_; }
    QPushButton* button() const { return button_; }
    // Why the last change was refused; hidden while none was.
    QLabel* failureCaption() const { return failure_; }

Q_SIGNALS:
    // The key shown differs from the one shown before (set up, removed, or changed in the desktop).
    void keyChanged();

private:
    void change();

    DesktopKeyBinding& binding_;
    QLabel* state_;
    QPushButton* button_;
    QLabel* failure_;
    std::optional<QString> shownKey_;
};

}  // namespace cv
