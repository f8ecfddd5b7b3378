// A backend that reaches into the UI; the layering check must refuse it.
#include "panel/SearchView.h"
