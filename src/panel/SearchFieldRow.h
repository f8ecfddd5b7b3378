#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace cv {

class SearchViewModel;

// The top row of the search view: the magnifying glass, the search field bound to the typed text, and,
// while there is text, the button that clears it. Submitting the field runs the selected result.
class SearchFieldRow : public QWidget {
    Q_OBJECT
public:
    explicit SearchFieldRow(SearchViewModel& search, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSearchText();
    // The field's accessible name, after the application whose menus it searches.
    void nameField();
    // The field's font and the symbols, in the current theme.
    void applyLook();

    SearchViewModel& search_;
    QLabel* glass_;
    QLineEdit* field_;
    QToolButton* clearButton_;
};

}  // namespace cv
