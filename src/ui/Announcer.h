#pragma once

#include <QWidget>

namespace cv {

// Says a short text to a screen reader without showing anything: an accessible notification, empty and
// sized zero, whose name becomes the text and which shows anew each time (what screen readers present
// of a notification).
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent = nullptr);

    void announce(const QString& text);
    QString lastAnnounced() const { return accessibleName(); }
};

}  // namespace cv
