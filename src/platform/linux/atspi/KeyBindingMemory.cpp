#include "platform/linux/atspi/KeyBindingMemory.h"

namespace cv::atspi {

KeyBindingMemory::Bindings KeyBindingMemory::of(const QString& service) const {
    QMutexLocker lock(&mutex_);
    return byService_.value(service);
}

void KeyBindingMemory::keep(const QString& service, Bindings bindings) {
    QMutexLocker lock(&mutex_);
    order_.removeOne(service);
    order_.append(service);
    byService_.insert(service, std::move(bindings));
    while (order_.size() > maximumApplications) {
        byService_.remove(order_.takeFirst());
    }
}

void KeyBindingMemory::revise(const QString& service, const Bindings& answers) {
    QMutexLocker lock(&mutex_);
    const auto kept = byService_.find(service);
    if (kept == byService_.end()) {
        return;
    }
    for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
        if (const auto it = kept->find(answer.key()); it != kept->end() && it->name == answer->name) {
            it->text = answer->text;
        }
    }
}

}  // namespace cv::atspi
