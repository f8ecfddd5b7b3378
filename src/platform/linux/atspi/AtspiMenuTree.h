#pragma once

#include "platform/linux/atspi/AtspiTypes.h"
#include "platform/linux/atspi/CallPipeline.h"
#include "platform/linux/atspi/KeyBinding.h"
#include "platform/linux/atspi/MenuReadMemory.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace cv::atspi {

// One object of a menu tree as read in one go.
struct MenuNode {
    ObjectRef ref;
    std::optional<quint32> role;  // none when the read failed
    std::optional<QString> name;  // trimmed
    std::optional<QList<quint32>> states;
    std::optional<KeyBinding> binding;
    std::vector<int> children;  // indices into MenuTree::nodes, in order
    bool childrenRead = false;
    QString keyBindingText;       // raw, until parsed
    std::optional<bool> hasArea;  // asked where the toolkit hides items by their size (Qt)

    // A named menu whose children were read and hold nothing to show: an empty or not yet filled submenu.
    bool isChildlessMenu() const { return role == Role::menu && childrenRead && children.empty(); }
};

// A menu bar and everything below it, read with all calls in flight at once. nodes[0] is the menu bar. Items
// the application hides (where the toolkit says so for closed menus) are in no node's children.
struct MenuTree {
    Toolkit toolkit = Toolkit::Other;
    std::vector<MenuNode> nodes;
    // A window without a menu bar whose menus are header-bar popovers (GTK 3): nodes[0] stands for the bar,
    // its children are the popovers, each named after the button that opens it, and the items are buttons
    // (push, check, radio) in sections (fillers, panels).
    bool popovers = false;
    // Key bindings taken from an earlier read of the application instead of asked (see MenuReadMemory).
    int bindingsKept = 0;
};

// Finds an application's menu bar and reads its tree. Blocks the calling thread (a worker) until done or the
// deadline; what was not answered by then is left unread.
class AtspiMenuTreeReader {
public:
    // Bounds that a broken or hostile application cannot push us past.
    static constexpr int maximumDepth = 64;
    static constexpr int maximumNodes = 50000;
    static constexpr int menuBarSearchDepth = 8;

    // `useCache`: where the toolkit keeps a cache of its objects (GTK), take roles, names and states from it
    // in one call and ask each object only for what the cache lacks (children in order, key bindings).
    // `recentWindows`: the application's windows the user activated last, most recent first (identities);
    // the menu bar is the active window's, else the one of the window activated last. `memory` (with the
    // cache only): what an earlier read of the application left (see MenuReadMemory); a read leaves there
    // what it took from the cache's objects instead: every binding, asked or kept, and the menus it asked.
    // `transport`: how the calls go (see CallPipeline), the cache's too: over the thread's connection its
    // answer is taken apart straight from sd-bus's message, over QtDBus with QDBusArgument.
    AtspiMenuTreeReader(QDBusConnection connection, CallPipeline::Limits limits, bool useCache = true,
                        QList<QByteArray> recentWindows = {}, MenuReadMemory::Read* memory = nullptr,
                        CallPipeline::Transport transport = CallPipeline::Transport::QtDBus)
        : connection_(connection)
        , limits_(limits)
        , useCache_(useCache)
        , recentWindows_(std::move(recentWindows))
        , memory_(memory)
        , transport_(transport) {}

    // None when the application has no menu bar or does not answer in time. `toolkit` is the application's,
    // as its ToolkitName already said (Other when it said none): a read does not ask it again.
    std::shared_ptr<MenuTree> read(const ObjectRef& application, Toolkit toolkit, QDeadlineTimer deadline);

    // The menu bar the user sees: the one of the window the user is in (active, else activated last), else,
    // below the application, the bars of the shallowest level that has any are candidates, in breadth-first
    // order; of several, the first one shown on screen (see shownMenuBars), else the first.
    std::optional<ObjectRef> findMenuBar(const ObjectRef& application, QDeadlineTimer deadline);

private:
    class MenuTreeRead;  // one read's state and steps (MenuTreeRead.h)

    struct CachedObject {
        ObjectRef ref;
        QByteArray parent;  // identity
        quint32 role = 0;
        QString name;
        QList<quint32> states;
        bool hasChildren = false;
    };
    using ObjectCache = QHash<QByteArray, CachedObject>;  // by identity

    // `alongside` queues further calls on the same pipeline right behind the cache's: the application answers
    // them while the cache's answer is taken apart.
    std::optional<ObjectCache> readObjectCache(const ObjectRef& application, QDeadlineTimer deadline,
                                               const std::function<void(CallPipeline&)>& alongside = {});
    // The menu bar of the cache: of those shown on screen (or of all when none is shown), the one in the
    // window the user is in, then the shallowest; none when there is none or two are equally placed (the
    // cache does not tell which comes first).
    std::optional<ObjectRef> menuBarOf(const ObjectCache& cache, const ObjectRef& application,
                                       QDeadlineTimer deadline);
    // Breadth-first below `top` (the application, or one window of it), as findMenuBar describes.
    std::optional<ObjectRef> findMenuBarBelow(const ObjectRef& top, quint32 topRole, QDeadlineTimer deadline);
    // The application's windows the user is in: the active ones, then those activated last; none when it has
    // fewer than two windows (no call for their states then), or none of them is active or was activated
    // while we listened.
    std::vector<ObjectRef> windowsInUse(const ObjectRef& application, QDeadlineTimer deadline);
    // How much a window counts as the one in use: 0 when active, then by recency; lower is preferred.
    int windowRank(const QByteArray& window, bool active) const;
    // Which of several menu bars are on screen: VISIBLE and SHOWING, with a non-empty size. Toolkits keep
    // internal bars in the tree (never shown, or of zero size) whose shortcuts are not the ones in effect.
    // `knownStates` (optional, same order) spares the state calls; the size is asked of each bar.
    std::vector<bool> shownMenuBars(const std::vector<ObjectRef>& bars,
                                    const std::vector<std::optional<QList<quint32>>>& knownStates,
                                    QDeadlineTimer deadline);

    QDBusConnection connection_;
    CallPipeline::Limits limits_;
    bool useCache_;
    QList<QByteArray> recentWindows_;
    MenuReadMemory::Read* memory_;
    CallPipeline::Transport transport_;
};

Toolkit toolkitNamed(const QString& toolkitName);

}  // namespace cv::atspi
