#pragma once

#include <QWidget>

class QLabel;

namespace cv {

// The bottom row of the search view: whose menus are shown, and the key hints. The application's name is
// shown whole where it fits; only a name too long for the row is elided, never the words before it.
class SearchFooter : public QWidget {
    Q_OBJECT
public:
    static const QString keyHints;

    explicit SearchFooter(QWidget* parent = nullptr);

    // `incomplete`: some menus did not answer in time, so the list lacks items.
    void setApplicationName(const QString& name, bool incomplete = false);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSource();

    QLabel* source_;
    QLabel* hints_;
    QString name_;
    bool incomplete_ = false;
};

}  // namespace cv
