#include "ui/RoleLook.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace cv {

namespace {

class RoleLookKeeper : public QObject {
public:
    RoleLookKeeper(QWidget& widget, const RoleLookSpec& spec)
        : QObject(&widget), widget_(widget), spec_(spec) {
        widget.installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_) {
            switch (event->type()) {
                case QEvent::PaletteChange:
                case QEvent::FontChange:
                case QEvent::ParentChange:
                    apply();
                    break;
                default:
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // From the surroundings, not the widget's own palette and font, which hold the last look. Setting what
    // the widget has already sends no event, so the change this makes comes back once and stops.
    void apply() {
        const QWidget* parent = widget_.parentWidget();
        const QPalette around = parent ? parent->palette() : QApplication::palette(&widget_);
        if (spec_.font) {
            const QFont font = roleFont(*spec_.font, parent ? parent->font() : QApplication::font(&widget_));
            if (widget_.font() != font) {
                widget_.setFont(font);
            }
        }
        const QColor color = roleColorOn(spec_.color, around, spec_.background);
        if (widget_.palette().color(spec_.target) != color) {
            QPalette colors = widget_.palette();
            colors.setColor(spec_.target, color);
            widget_.setPalette(colors);
        }
    }

    QWidget& widget_;
    const RoleLookSpec spec_;
};

}  // namespace

void keepRoleLook(QWidget& widget, const RoleLookSpec& spec) {
    new RoleLookKeeper(widget, spec);
}

QColor roleColorOn(ColorRole role, const QPalette& palette, QPalette::ColorRole background) {
    if (background == QPalette::Window) {
        return roleColor(role, palette);
    }
    QPalette on = palette;
    on.setColor(QPalette::Window, palette.color(background));
    const QColor color = roleColor(role, on);
    if (background != QPalette::Button) {
        return color;
    }
    // Styles shade a button's face from its colour (Fusion lightens a dark one by a fifth and more): the
    // text is made readable on the face's lighter and darker ends both.
    const QColor button = palette.color(QPalette::Button);
    constexpr qreal aimed = normalTextContrast + 0.5;
    return withContrast(withContrast(color, button.lighter(130), aimed), button.darker(110), aimed);
}

}  // namespace cv
