#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/AtspiMenuTree.h"
#include "platform/linux/atspi/AtspiTypes.h"

#include <memory>

namespace cv::atspi {

// An accessibility object as the menu walk holds it. Elements of a menu tree answer from the tree read in
// one go while the menu bar's element is alive (the walk holds it); afterwards, as for every other element,
// each read asks the application afresh.
class AtspiElement : public AccessibleElement {
public:
    enum class Kind { Application, Object };

    AtspiElement(Kind kind, ObjectRef ref, Toolkit toolkit)
        : kind(kind), ref(std::move(ref)), toolkit(toolkit) {}

    QByteArray identity() const override { return ref.identity(); }

    // The tree node behind this element while the tree is alive.
    const MenuNode* node() const {
        if (const std::shared_ptr<const MenuTree> alive = tree.lock(); alive && index >= 0) {
            return &alive->nodes[size_t(index)];
        }
        return nullptr;
    }

    const Kind kind;
    const ObjectRef ref;
    const Toolkit toolkit;
    std::shared_ptr<const MenuTree> ownedTree;  // held by the menu bar's element only
    std::weak_ptr<const MenuTree> tree;
    int index = -1;
};

}  // namespace cv::atspi
