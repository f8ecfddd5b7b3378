#include "platform/linux/atspi/MenuReadMemory.h"

namespace cv::atspi {

MenuReadMemory::Read MenuReadMemory::of(const QString& service) const {
    QMutexLocker lock(&mutex_);
    return byService_.value(service);
}

void MenuReadMemory::keep(const QString& service, Read read) {
    QMutexLocker lock(&mutex_);
    order_.removeOne(service);
    order_.append(service);
    byService_.insert(service, std::move(read));
    while (order_.size() > maximumApplications) {
        byService_.remove(order_.takeFirst());
    }
}

void MenuReadMemory::revise(const QString& service, const Bindings& answers) {
    QMutexLocker lock(&mutex_);
    const auto kept = byService_.find(service);
    if (kept == byService_.end()) {
        return;
    }
    for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
        if (const auto it = kept->bindings.find(answer.key());
            it != kept->bindings.end() && it->name == answer->name) {
            it->text = answer->text;
        }
    }
}

}  // namespace cv::atspi
