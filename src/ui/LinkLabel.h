#pragma once

#include <QLabel>

namespace cv {

// A text that acts as a link: drawn in the colour it is given, underlined under the pointer, activated by a
// left click released over it or by Space or Return when it has the keyboard (it takes focus by Tab only).
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    void setLook(const QFont& font, const QColor& color);

Q_SIGNALS:
    void activated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setUnderlined(bool underlined);

    bool pressed_ = false;
};

}  // namespace cv
