#pragma once

#include <QObject>

class QListView;
class QPropertyAnimation;

namespace cv {

// Scrolls a list so that one row sits in the middle of it, with a short ease-out animation. A new
// request takes over from a running one where it stands.
class SelectionScroller : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 100;

    explicit SelectionScroller(QListView& list);

    void centre(int row);

private:
    QListView& list_;
    QPropertyAnimation* animation_;
};

}  // namespace cv
