#pragma once

#include <QWidget>

class QLabel;

namespace cv {

// The bottom row of the search view: whose menus are shown, and the key hints.
class SearchFooter : public QWidget {
    Q_OBJECT
public:
    static const QString keyHints;

    explicit SearchFooter(QWidget* parent = nullptr);

    void setApplicationName(const QString& name);

private:
    QLabel* source_;
};

}  // namespace cv
