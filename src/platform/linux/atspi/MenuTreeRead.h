#pragma once

#include "platform/linux/atspi/AtspiMenuTree.h"
#include "platform/linux/atspi/SdBusMessages.h"

#include <QSet>

namespace cv::atspi {

// One read of one application's menu tree: the tree grows as answers come in, every object's calls going out
// as soon as the object is known, all in one pipeline. Lives on the stack of AtspiMenuTreeReader::read: the
// pipeline's handlers point into it.
class AtspiMenuTreeReader::MenuTreeRead {
public:
    MenuTreeRead(AtspiMenuTreeReader& reader, Toolkit toolkit, QDeadlineTimer deadline);
    MenuTreeRead(const MenuTreeRead&) = delete;
    MenuTreeRead& operator=(const MenuTreeRead&) = delete;

    // None when the application has no menu bar or does not show it in time; what is unread by the deadline
    // stays unread.
    std::shared_ptr<MenuTree> run(const ObjectRef& application);

private:
    // A GetChildren answer: none when it was not answered.
    using Children = std::optional<IdentifiedRefs>;

    // From the toolkit's cache where it is asked for one (GTK only: other toolkits are not known to take
    // unfamiliar calls well), else by walking down from the application.
    std::optional<ObjectRef> findMenuBar(const ObjectRef& application);
    // Where the window in use has no menu bar: the popovers of the menu buttons shown in its header bar
    // (GTK 3), found a level below the window. None when there are none.
    std::shared_ptr<MenuTree> readHeaderBarMenus(const ObjectRef& application);
    // The name a user knows a popover's menu by: the name of the button that opens it, or "Menu" when the
    // button has none. None when the popover is no header-bar menu (its button not on screen, or in a status
    // bar).
    std::optional<QString> headerBarMenuTitle(const ObjectRef& button);
    // Role, name, states, key binding and children; for what the cache holds, only what it lacks.
    void readNode(int index);
    // From the answer askChildren got, else asked now.
    void readChildren(int index);
    void takeChildren(int index, const Children& children);
    // Adds a node below the read's ones, of the given depth below the menu bar.
    int addNode(MenuNode node, QByteArray identity, int depth);
    // Role, name, states and key binding, and the children, all at once. (Properties.GetAll would answer name
    // and child count in one call and spare the children call of a leaf, but it crashes Qt 6.4 applications.)
    void readDetails(int index);
    // Takes what the toolkit's cache knows of an object and reads only what it lacks (children in order, and
    // the key binding of an item that readCachedObjects did not place below the bar); false when the cache
    // knows nothing of it.
    bool takeFromCache(int index);
    void readKeyBinding(int index);
    // Where the toolkit's cache holds the objects below the menu bar: the children of each one that has some
    // and the key binding of each item shown, all asked at once (the cache tells which objects are there and
    // which have children, only not their order), the bindings of items met before taken from the memory of
    // them. The tree is then put together from the answers, without waiting on a round trip per level.
    void readCachedObjects(const ObjectRef& menuBar);
    // Asks for the children of `ref` once a read, the answer kept for readChildren.
    void askChildren(CallPipeline& pipeline, const ObjectRef& ref);
    // Whether the cache places the object below the menu bar, with nothing hidden on the way.
    bool shownBelowBar(const QByteArray& identity, const QByteArray& bar, int depth = 0);
    // Leaves out what the toolkit hides and parses the key bindings.
    void finish();

    MenuNode& node(int index) { return tree_->nodes[size_t(index)]; }

    AtspiMenuTreeReader& reader_;
    QDeadlineTimer deadline_;
    std::shared_ptr<MenuTree> tree_;
    std::optional<ObjectCache> cache_;
    CallPipeline pipeline_;
    QHash<QByteArray, int> indexOf_;               // by identity
    std::vector<int> depthOf_;                     // below the menu bar, by node index
    std::vector<QByteArray> identityOf_;           // by node index
    QHash<QByteArray, bool> shownBelowBar_;        // by identity, as far as worked out
    MenuReadMemory::Bindings cachedBindings_;      // of readCachedObjects: answered or kept
    QHash<QByteArray, Children> childrenReplies_;  // of askChildren, by identity
    QSet<QByteArray> childrenAsked_;               // by askChildren
    QList<ObjectRef> cachedMenus_;                 // the bar, and what the cache shows with children
};

}  // namespace cv::atspi
