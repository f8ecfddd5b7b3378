// A folder that no layer lists, whatever it includes; the layering check must refuse it.
#include "panel/SearchView.h"

#include <xcb/xcb.h>
#include <QWidget>
