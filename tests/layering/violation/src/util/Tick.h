#pragma once

// Two headers that include each other; the layering check must refuse the cycle.
#include "util/Tock.h"
