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

    // `note`: what the list lacks, in a few words ("incomplete", "3 menus not filled"), shown after the name.
    void setApplicationName(const QString& name, const QString& note = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSource();

    QLabel* source_;
    QLabel* hints_;
    QString name_;
    QString note_;
};

}  // namespace cv
