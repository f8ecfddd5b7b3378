#pragma once

// The other half of the cycle.
#include "util/Tick.h"
