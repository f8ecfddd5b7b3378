#pragma once

#include "app/SingleInstance.h"

#include <memory>

namespace cv {

// The single instance of this session's resident program: its name (residentInstanceName()), its lock in the
// user's runtime folder beside its socket.
std::unique_ptr<SingleInstance> residentInstance();

}  // namespace cv
