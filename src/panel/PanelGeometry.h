#pragma once

#include <QRectF>
#include <QSizeF>

namespace cv {

inline constexpr QSizeF searchPanelSize{600, 400};
// How far the panel's centre sits above the centre of the screen's available area.
inline constexpr qreal searchPanelLift = 100;
// The panel is a card with rounded corners of this radius.
inline constexpr qreal searchPanelCornerRadius = 12;

// The search panel's frame on a screen whose available area (without panels and docks) is `available`,
// in the desktop's coordinates, whose y axis points down: centred horizontally, lifted above the middle.
QRectF searchPanelFrame(const QRectF& available);

}  // namespace cv
