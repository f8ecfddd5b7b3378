#include "platform/linux/atspi/SdBusMessages.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>
#include <QVariant>

#include <systemd/sd-bus.h>

#include <cstring>
#include <optional>

namespace cv::atspi {

namespace {

template <typename T>
std::optional<T> readBasic(sd_bus_message* message, char type) {
    T value{};
    if (sd_bus_message_read_basic(message, type, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> readString(sd_bus_message* message, char type) {
    const char* text = nullptr;
    if (sd_bus_message_read_basic(message, type, &text) < 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(text);
}

std::optional<ObjectRef> readObjectRef(sd_bus_message* message) {
    const char* service = nullptr;
    const char* path = nullptr;
    if (sd_bus_message_read(message, "(so)", &service, &path) < 0) {
        return std::nullopt;
    }
    return ObjectRef{QString::fromUtf8(service), QDBusObjectPath(QString::fromUtf8(path))};
}

// An array whose elements have the signature `contents`, each read by `readElement`.
template <typename Element, typename Read>
std::optional<QList<Element>> readArray(sd_bus_message* message, const char* contents, Read readElement) {
    if (sd_bus_message_enter_container(message, 'a', contents) < 0) {
        return std::nullopt;
    }
    QList<Element> elements;
    while (sd_bus_message_at_end(message, false) == 0) {
        std::optional<Element> element = readElement(message);
        if (!element) {
            return std::nullopt;
        }
        elements.append(std::move(*element));
    }
    if (sd_bus_message_exit_container(message) < 0) {
        return std::nullopt;
    }
    return elements;
}

std::optional<QList<ObjectRef>> readObjectRefs(sd_bus_message* message) {
    return readArray<ObjectRef>(message, "(so)", readObjectRef);
}

template <typename T>
std::optional<QList<T>> readFixedArray(sd_bus_message* message, char type) {
    const void* data = nullptr;
    size_t size = 0;
    if (sd_bus_message_read_array(message, type, &data, &size) < 0) {
        return std::nullopt;
    }
    QList<T> values(qsizetype(size / sizeof(T)));
    if (!values.isEmpty()) {
        std::memcpy(values.data(), data, size_t(values.size()) * sizeof(T));
    }
    return values;
}

std::optional<QStringList> readStrings(sd_bus_message* message) {
    return readArray<QString>(message, "s", [](sd_bus_message* each) { return readString(each, 's'); });
}

std::optional<RelationList> readRelations(sd_bus_message* message) {
    return readArray<std::pair<quint32, QList<ObjectRef>>>(
        message, "(ua(so))", [](sd_bus_message* each) -> std::optional<std::pair<quint32, QList<ObjectRef>>> {
            std::optional<quint32> type;
            std::optional<QList<ObjectRef>> targets;
            if (sd_bus_message_enter_container(each, 'r', "ua(so)") < 0 ||
                !(type = readBasic<quint32>(each, 'u')) || !(targets = readObjectRefs(each)) ||
                sd_bus_message_exit_container(each) < 0) {
                return std::nullopt;
            }
            return std::pair{*type, std::move(*targets)};
        });
}

std::optional<QRect> readExtents(sd_bus_message* message) {
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (sd_bus_message_read(message, "(iiii)", &x, &y, &width, &height) < 0) {
        return std::nullopt;
    }
    return QRect(x, y, width, height);
}

template <typename T>
QVariant variantOf(std::optional<T> value) {
    return value ? QVariant::fromValue(std::move(*value)) : QVariant();
}

// The next value of `message`; invalid at its end or when its shape is none of the accessibility calls'.
QVariant readValue(sd_bus_message* message) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0) {
        return {};
    }
    const auto contentsAre = [contents](const char* expected) {
        return contents && std::strcmp(contents, expected) == 0;
    };
    switch (type) {
        case 's':
            return variantOf(readString(message, 's'));
        case 'o': {
            const std::optional<QString> path = readString(message, 'o');
            return path ? QVariant::fromValue(QDBusObjectPath(*path)) : QVariant();
        }
        case 'u':
            return variantOf(readBasic<quint32>(message, 'u'));
        case 'i':
            return variantOf(readBasic<qint32>(message, 'i'));
        case 'b': {
            const std::optional<int> value = readBasic<int>(message, 'b');
            return value ? QVariant(*value != 0) : QVariant();
        }
        case 'v': {
            if (sd_bus_message_enter_container(message, 'v', contents) < 0) {
                return {};
            }
            const QVariant inner = readValue(message);
            if (!inner.isValid() || sd_bus_message_exit_container(message) < 0) {
                return {};
            }
            return QVariant::fromValue(QDBusVariant(inner));
        }
        case 'r':
            if (contentsAre("so")) {
                return variantOf(readObjectRef(message));
            }
            if (contentsAre("iiii")) {
                return variantOf(readExtents(message));
            }
            return {};
        case 'a':
            if (contentsAre("(so)")) {
                return variantOf(readObjectRefs(message));
            }
            if (contentsAre("u")) {
                return variantOf(readFixedArray<quint32>(message, 'u'));
            }
            if (contentsAre("i")) {
                return variantOf(readFixedArray<qint32>(message, 'i'));
            }
            if (contentsAre("s")) {
                return variantOf(readStrings(message));
            }
            if (contentsAre("(ua(so))")) {
                return variantOf(readRelations(message));
            }
            return {};
        default:
            return {};
    }
}

bool appendArgument(sd_bus_message* message, const QVariant& argument) {
    switch (argument.metaType().id()) {
        case QMetaType::QString:
            return sd_bus_message_append_basic(message, 's', argument.toString().toUtf8().constData()) >= 0;
        case QMetaType::UInt: {
            const uint32_t value = argument.toUInt();
            return sd_bus_message_append_basic(message, 'u', &value) >= 0;
        }
        case QMetaType::Int: {
            const int32_t value = argument.toInt();
            return sd_bus_message_append_basic(message, 'i', &value) >= 0;
        }
        case QMetaType::Bool: {
            const int value = argument.toBool() ? 1 : 0;
            return sd_bus_message_append_basic(message, 'b', &value) >= 0;
        }
        default:
            return false;
    }
}

}  // namespace

sd_bus_message* sdBusMethodCall(sd_bus* bus, const QDBusMessage& call) {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(
            bus, &message, call.service().toUtf8().constData(), call.path().toUtf8().constData(),
            call.interface().toUtf8().constData(), call.member().toUtf8().constData()) < 0) {
        return nullptr;
    }
    bool complete = sd_bus_message_set_auto_start(message, call.autoStartService() ? 1 : 0) >= 0;
    for (const QVariant& argument : call.arguments()) {
        complete = complete && appendArgument(message, argument);
    }
    if (!complete) {
        sd_bus_message_unref(message);
        return nullptr;
    }
    return message;
}

QDBusMessage qtReply(const QDBusMessage& call, sd_bus_message* reply) {
    if (const sd_bus_error* error = sd_bus_message_get_error(reply); error && error->name) {
        return call.createErrorReply(QString::fromUtf8(error->name),
                                     QString::fromUtf8(error->message ? error->message : ""));
    }
    QVariantList arguments;
    while (sd_bus_message_at_end(reply, true) == 0) {
        QVariant value = readValue(reply);
        if (!value.isValid()) {
            return call.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
                QStringLiteral("an answer of signature %1")
                    .arg(QString::fromUtf8(sd_bus_message_get_signature(reply, true))));
        }
        arguments.append(std::move(value));
    }
    return call.createReply(arguments);
}

std::optional<IdentifiedRefs> readIdentifiedRefs(sd_bus_message* reply) {
    const char* signature = sd_bus_message_get_signature(reply, true);
    if (!signature || std::strcmp(signature, "a(so)") != 0 ||
        sd_bus_message_enter_container(reply, 'a', "(so)") < 0) {
        return std::nullopt;
    }
    IdentifiedRefs refs;
    QByteArray serviceBytes;
    QString service;
    const char* serviceText = nullptr;
    const char* path = nullptr;
    while (sd_bus_message_at_end(reply, false) == 0) {
        if (sd_bus_message_read(reply, "(so)", &serviceText, &path) <= 0) {
            sd_bus_message_rewind(reply, true);
            return std::nullopt;
        }
        if (serviceBytes != serviceText) {
            serviceBytes = QByteArray(serviceText);
            service = QString::fromUtf8(serviceBytes);
        }
        refs.emplace_back(ObjectRef{service, QDBusObjectPath(QString::fromUtf8(path))}, serviceBytes + path);
    }
    if (sd_bus_message_exit_container(reply) < 0) {
        sd_bus_message_rewind(reply, true);
        return std::nullopt;
    }
    return refs;
}

bool isErrorReply(sd_bus_message* reply) {
    return sd_bus_message_is_method_error(reply, nullptr) > 0;
}

bool readCacheItems(sd_bus_message* reply, void (*each)(const CacheItemView&, void*), void* context) {
    if (isErrorReply(reply)) {
        return false;
    }
    const char* signature = sd_bus_message_get_signature(reply, true);
    if (!signature || std::strcmp(signature, "a((so)(so)(so)iiassusau)") != 0 ||
        sd_bus_message_enter_container(reply, 'a', "((so)(so)(so)iiassusau)") < 0) {
        return false;
    }
    CacheItemView item;
    int entered = 0;
    while ((entered = sd_bus_message_enter_container(reply, 'r', "(so)(so)(so)iiassusau")) > 0) {
        const char* appService = nullptr;
        const char* appPath = nullptr;
        const char* description = nullptr;
        const void* states = nullptr;
        size_t stateBytes = 0;
        if (sd_bus_message_read(reply, "(so)(so)(so)ii", &item.service, &item.path, &appService, &appPath,
                                &item.parentService, &item.parentPath, &item.index, &item.childCount) < 0 ||
            sd_bus_message_skip(reply, "as") < 0 ||
            sd_bus_message_read(reply, "sus", &item.name, &item.role, &description) < 0 ||
            sd_bus_message_read_array(reply, 'u', &states, &stateBytes) < 0 ||
            sd_bus_message_exit_container(reply) < 0) {
            return false;
        }
        item.states = static_cast<const quint32*>(states);
        item.stateCount = stateBytes / sizeof(quint32);
        each(item, context);
    }
    return entered == 0 && sd_bus_message_exit_container(reply) >= 0;
}

}  // namespace cv::atspi
