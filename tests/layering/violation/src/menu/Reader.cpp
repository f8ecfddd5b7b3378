// A core file that reaches above its layer three ways; the layering check must refuse it.
#include "search/UsageTracker.h"
#include "platform/linux/atspi/AtspiBus.h"

#include <QWidget>
#include <xcb/xcb.h>
