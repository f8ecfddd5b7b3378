#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace cv {

class Announcer;
class SymbolLabel;

// The content of the onboarding window: what the program does, whether the accessibility permission is held
// (the Not granted block with the permission request, or the Granted label) and the button that ends the
// onboarding. It only shows the state it is given and reports clicks; starts in Not granted.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingView(QWidget* parent = nullptr);

    bool hasPermission() const { return hasPermission_; }
    void setHasPermission(bool granted);
    // Adds the restart note to the Granted label: for a permission gained through this window's request.
    void setRestartNoteWhenGranted(bool shown);
    // Shows, below the introduction, that the desktop has no tray and how to reach the settings without it.
    void setNoTrayNoteShown(bool shown);
    const QLabel* noTrayNote() const { return noTrayNote_; }
    // What the program does and how the panel opens; the gesture's text unless told otherwise.
    void setIntroduction(const QString& text);
    const QLabel* introduction() const { return intro_; }
    // Puts `row` below the introduction (the view takes it over): what sets up the panel's key.
    void setSetUpRow(QWidget* row);

Q_SIGNALS:
    void permissionRequestClicked();
    // The bottom button, whichever label it shows.
    void completeClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeGrantedBlock();
    QWidget* makeRequiredBlock();
    QLabel* makeNote(QWidget* parent);
    void showState();
    // Fonts and colours by role, from the current desktop font and palette.
    void applyLook();

    bool hasPermission_ = false;
    bool restartNoteWhenGranted_ = false;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* intro_;
    QLabel* noTrayNote_;
    QWidget* divider_;
    QStackedWidget* states_;
    Announcer* announcer_ = nullptr;
    SymbolLabel* grantedLabel_ = nullptr;
    QLabel* grantedNote_ = nullptr;
    SymbolLabel* requiredLabel_ = nullptr;
    QLabel* requiredCaption_ = nullptr;
    QPushButton* requestButton_ = nullptr;
    QLabel* requiredNote_ = nullptr;
    QPushButton* completeButton_;
};

}  // namespace cv
