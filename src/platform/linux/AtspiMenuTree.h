#pragma once

#include "platform/linux/AtspiTypes.h"
#include "platform/linux/CallPipeline.h"
#include "platform/linux/KeyBinding.h"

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
    QString keyBindingText;  // raw, until parsed
};

// A menu bar and everything below it, read with all calls in flight at once. nodes[0] is the menu bar.
struct MenuTree {
    Toolkit toolkit = Toolkit::Other;
    std::vector<MenuNode> nodes;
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
    AtspiMenuTreeReader(QDBusConnection connection, CallPipeline::Limits limits, bool useCache = true)
        : connection_(connection), limits_(limits), useCache_(useCache) {}

    // None when the application has no menu bar or does not answer in time.
    std::shared_ptr<MenuTree> read(const ObjectRef& application, QDeadlineTimer deadline);

    // The first menu bar in breadth-first order, and the application's toolkit.
    std::optional<ObjectRef> findMenuBar(const ObjectRef& application, QDeadlineTimer deadline,
                                         Toolkit* toolkit);

private:
    struct CachedObject {
        ObjectRef ref;
        QByteArray parent;  // identity
        quint32 role = 0;
        QString name;
        QList<quint32> states;
        bool hasChildren = false;
    };
    using ObjectCache = QHash<QByteArray, CachedObject>;  // by identity

    std::optional<ObjectCache> readObjectCache(const ObjectRef& application, QDeadlineTimer deadline);
    // The one shallowest menu bar of the cache; none when there is none or two are equally shallow (the
    // cache does not tell which comes first).
    static std::optional<ObjectRef> menuBarOf(const ObjectCache& cache);
    std::optional<Toolkit> readToolkit(const ObjectRef& application, QDeadlineTimer deadline);

    QDBusConnection connection_;
    CallPipeline::Limits limits_;
    bool useCache_;
};

Toolkit toolkitNamed(const QString& toolkitName);

}  // namespace cv::atspi
