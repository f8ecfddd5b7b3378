#pragma once

#include "settings/Preferences.h"

#include <QCheckBox>
#include <QLatin1StringView>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace cv {

// Calls `handler` whenever the store reports a change of `key`, made here or by another process, for as long
// as it lives.
class KeyWatch {
public:
    KeyWatch(Preferences& preferences, QLatin1StringView key, std::function<void()> handler);
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

private:
    QMetaObject::Connection connection_;
};

// A check box bound to a Boolean key: shows the stored value (through `read`, which applies the key's
// default), follows the store, and on a click by the user writes the store first and then emits userToggled.
class BoundCheckBox : public QCheckBox {
    Q_OBJECT
public:
    BoundCheckBox(const QString& text, Preferences& preferences, QLatin1StringView key,
                  std::function<bool(const Preferences&)> read, QWidget* parent = nullptr);

Q_SIGNALS:
    void userToggled(bool checked);

private:
    void showStored();

    Preferences& preferences_;
    QLatin1StringView key_;
    std::function<bool(const Preferences&)> read_;
    KeyWatch watch_;
};

// A text in caption size and the secondary colour, wrapped to the width it is given.
QLabel* makeCaption(const QString& text, QWidget* parent);

// A warning block: a title with a warning icon in orange, an explanation in caption size, and one button.
class SettingsWarning : public QWidget {
    Q_OBJECT
public:
    SettingsWarning(const QString& iconName, const QString& title, const QString& text, const QString& button,
                    QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }

Q_SIGNALS:
    void buttonClicked();

private:
    QPushButton* button_;
};

}  // namespace cv
