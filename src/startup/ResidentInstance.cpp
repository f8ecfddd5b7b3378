#include "startup/ResidentInstance.h"

#include "platform/linux/xdg/InstanceLockFile.h"
#include "platform/linux/xdg/InstanceName.h"

namespace cv {

std::unique_ptr<SingleInstance> residentInstance() {
    const QString name = residentInstanceName();
    return std::make_unique<SingleInstance>(
        name, std::make_unique<InstanceLockFile>(SingleInstance::lockFilePath(name)));
}

}  // namespace cv
