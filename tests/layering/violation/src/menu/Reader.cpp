// A core file that reaches above its layer five ways; the layering check must refuse it.
#include "platform/linux/atspi/AtspiBus.h"
#include "search/UsageTracker.h"

#include <panel/SearchView.h>
#include <xcb/xcb.h>
#include <QWidget>
