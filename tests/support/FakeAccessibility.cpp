#include "support/FakeAccessibility.h"

#include <QRegularExpression>
#include <QTest>

namespace cv::testing {

namespace {

const QString roleMenu = QStringLiteral("AXMenu");
const QString roleMenuItem = QStringLiteral("AXMenuItem");

std::optional<AXAttribute> attributeNamed(const QString& name) {
    static const QHash<QString, AXAttribute> names = {
        {QStringLiteral("MenuBar"), AXAttribute::MenuBar},
        {QStringLiteral("Children"), AXAttribute::Children},
        {QStringLiteral("Title"), AXAttribute::Title},
        {QStringLiteral("Role"), AXAttribute::Role},
        {QStringLiteral("Enabled"), AXAttribute::Enabled},
        {QStringLiteral("MenuItemCmdModifiers"), AXAttribute::MenuItemCmdModifiers},
        {QStringLiteral("MenuItemCmdChar"), AXAttribute::MenuItemCmdChar},
        {QStringLiteral("MenuItemCmdVirtualKey"), AXAttribute::MenuItemCmdVirtualKey},
    };
    const auto it = names.constFind(name);
    return it == names.cend() ? std::nullopt : std::optional(it.value());
}

}  // namespace

void FakeAccessibility::reset() {
    QMutexLocker lock(&mutex_);
    nodes_.clear();
    applications_.clear();
    presses_.clear();
    reads_.clear();
    trusted = true;
    trustRequests = 0;
}

FakeElement& FakeAccessibility::createElement(const QString& role, const QString& title) {
    auto element = std::make_shared<FakeElement>(int(nodes_.size()));
    element->attributes.insert(AXAttribute::Role, role);
    element->attributes.insert(AXAttribute::Title, title);
    nodes_.push_back(element);
    return *element;
}

FakeElement& FakeAccessibility::parseItem(const QString& line) {
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    QString title = (bar < 0 ? line : line.left(bar)).trimmed();
    if (title == QLatin1String("-")) {
        title.clear();
    }
    FakeElement& item = createElement(roleMenuItem, title);
    item.attributes.insert(AXAttribute::Enabled, true);
    if (bar < 0) {
        return item;
    }
    const QStringList options = line.mid(bar + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& option : options) {
        const QString name = option.section(QLatin1Char('='), 0, 0);
        const QString value = option.section(QLatin1Char('='), 1);
        if (name == QLatin1String("char")) {
            item.attributes.insert(AXAttribute::MenuItemCmdChar, value);
        } else if (name == QLatin1String("mods")) {
            item.attributes.insert(AXAttribute::MenuItemCmdModifiers, value.toLongLong());
        } else if (name == QLatin1String("vkey")) {
            item.attributes.insert(AXAttribute::MenuItemCmdVirtualKey, value.toLongLong());
        } else if (name == QLatin1String("disabled")) {
            item.attributes.insert(AXAttribute::Enabled, false);
        } else if (name == QLatin1String("enabled") && value == QLatin1String("absent")) {
            item.attributes.remove(AXAttribute::Enabled);
        } else if (name == QLatin1String("enabled") && value == QLatin1String("none")) {
            item.attributes.insert(AXAttribute::Enabled, AXValue{});
        } else if (name == QLatin1String("enabled")) {
            item.attributes.insert(AXAttribute::Enabled, value);
        } else if (name == QLatin1String("role") && value == QLatin1String("absent")) {
            item.attributes.remove(AXAttribute::Role);
        } else if (name == QLatin1String("role")) {
            item.attributes.insert(AXAttribute::Role, value);
        } else if (name == QLatin1String("title")) {
            item.attributes.remove(AXAttribute::Title);
        } else if (name == QLatin1String("fail") || name == QLatin1String("unanswered")) {
            for (const QString& attribute : value.split(QLatin1Char(','))) {
                const std::optional<AXAttribute> failing = attributeNamed(attribute);
                if (!failing) {
                    qFatal("fake accessibility: unknown attribute %s", qPrintable(attribute));
                }
                item.failingReads.insert(
                    *failing, name == QLatin1String("fail") ? AXError::Failure : AXError::CannotComplete);
            }
        } else if (name == QLatin1String("pressfail")) {
            item.pressResult = AXError::Failure;
        } else {
            qFatal("fake accessibility: unknown option %s", qPrintable(option));
        }
    }
    return item;
}

int FakeAccessibility::addApplication(pid_t pid, const QString& outline) {
    FakeElement& app = createElement(QStringLiteral("AXApplication"), QString());
    const int appId = app.id();
    const int barId = createElement(QStringLiteral("AXMenuBar"), QString()).id();
    node(appId).attributes.insert(AXAttribute::MenuBar, ref(node(barId)));
    applications_.insert(pid, appId);

    // Stack of (indent, element that receives the children at the next deeper indent).
    struct Level {
        qsizetype indent;
        int holder;
    };
    QList<Level> stack{{-1, barId}};
    static const QRegularExpression leading(QStringLiteral("^ *"));
    for (const QString& line : outline.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const qsizetype indent = leading.match(line).capturedLength();
        while (stack.last().indent >= indent) {
            stack.removeLast();
        }
        FakeElement& item = parseItem(line);
        const int itemId = item.id();
        FakeElement& holder = node(stack.last().holder);
        if (holder.id() == barId) {
            node(itemId).attributes.insert(AXAttribute::Role, QStringLiteral("AXMenuBarItem"));
            holder.children.push_back(itemId);
        } else {
            // Items go into the holder's menu container, made on its first item.
            if (holder.children.empty()) {
                const int menuId = createElement(roleMenu, QString()).id();
                node(holder.id()).children.push_back(menuId);
            }
            node(node(holder.id()).children.front()).children.push_back(itemId);
        }
        stack.append({indent, itemId});
    }
    return barId;
}

void FakeAccessibility::addApplicationWithoutMenuBar(pid_t pid, AXError error) {
    FakeElement& app = createElement(QStringLiteral("AXApplication"), QString());
    if (error != AXError::Success) {
        app.failingReads.insert(AXAttribute::MenuBar, error);
    }
    applications_.insert(pid, app.id());
}

FakeElement* FakeAccessibility::childWithTitle(const FakeElement& parent, const QString& title) const {
    for (int childId : parent.children) {
        FakeElement& child = node(childId);
        const AXValue titleValue = child.attributes.value(AXAttribute::Title);
        if (const QString* text = std::get_if<QString>(&titleValue); text && *text == title) {
            return &child;
        }
        if (std::get_if<QString>(&child.attributes[AXAttribute::Role]) &&
            *std::get_if<QString>(&child.attributes[AXAttribute::Role]) == roleMenu) {
            if (FakeElement* inner = childWithTitle(child, title)) {
                return inner;
            }
        }
    }
    return nullptr;
}

FakeElement& FakeAccessibility::menuBar(pid_t pid) {
    const AXValue bar = node(applications_.value(pid)).attributes.value(AXAttribute::MenuBar);
    return node(static_cast<const FakeElement&>(*std::get<ElementRef>(bar)).id());
}

FakeElement& FakeAccessibility::element(pid_t pid, const QStringList& path) {
    FakeElement* current = &menuBar(pid);
    for (const QString& title : path) {
        current = childWithTitle(*current, title);
        if (!current) {
            qFatal("fake accessibility: no element at %s", qPrintable(path.join(QLatin1Char('/'))));
        }
    }
    return *current;
}

FakeElement& FakeAccessibility::menuOf(pid_t pid, const QStringList& path) {
    FakeElement& holder = element(pid, path);
    if (holder.children.empty()) {
        qFatal("fake accessibility: %s holds no menu", qPrintable(path.join(QLatin1Char('/'))));
    }
    return node(holder.children.front());
}

ElementRef FakeAccessibility::ref(const FakeElement& element) const {
    return nodes_.at(size_t(element.id()));
}

QList<int> FakeAccessibility::presses() const {
    QMutexLocker lock(&mutex_);
    return presses_;
}

int FakeAccessibility::readCount(AXAttribute attribute) const {
    QMutexLocker lock(&mutex_);
    return reads_.value(attribute);
}

ElementRef FakeAccessibility::applicationElement(pid_t pid) {
    if (beforeApplicationLookup) {
        beforeApplicationLookup();
    }
    const auto it = applications_.constFind(pid);
    return it == applications_.cend() ? nullptr : ref(node(it.value()));
}

AttributeRead FakeAccessibility::copyAttributeValue(const ElementRef& element, AXAttribute attribute) {
    {
        QMutexLocker lock(&mutex_);
        ++reads_[attribute];
    }
    const auto& fake = static_cast<const FakeElement&>(*element);
    if (const auto failing = fake.failingReads.constFind(attribute); failing != fake.failingReads.cend()) {
        return {failing.value(), {}};
    }
    if (attribute == AXAttribute::Children) {
        if (fake.children.empty()) {
            return {AXError::NoValue, {}};
        }
        QList<ElementRef> children;
        for (int id : fake.children) {
            children.append(ref(node(id)));
        }
        return {AXError::Success, children};
    }
    const auto it = fake.attributes.constFind(attribute);
    if (it == fake.attributes.cend()) {
        return {AXError::AttributeUnsupported, {}};
    }
    return {AXError::Success, it.value()};
}

AXError FakeAccessibility::performAction(const ElementRef& element, AXAction) {
    const auto& fake = static_cast<const FakeElement&>(*element);
    QMutexLocker lock(&mutex_);
    presses_.append(fake.id());
    return fake.pressResult;
}

}  // namespace cv::testing
