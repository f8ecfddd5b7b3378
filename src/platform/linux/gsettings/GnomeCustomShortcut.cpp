#include "platform/linux/gsettings/GnomeCustomShortcut.h"

#include "platform/linux/system/MenuKeyNames.h"

#include <QStringList>

#include <gio/gio.h>

#include <memory>

namespace cv {

namespace {

constexpr const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* shortcutSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* listKey = "custom-keybindings";
// GNOME's own shortcuts, where a key may be held already.
constexpr const char* builtInSchemas[] = {"org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
                                          "org.gnome.mutter.keybindings",
                                          "org.gnome.mutter.wayland.keybindings", listSchema};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

struct StringsFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using Strings = std::unique_ptr<gchar*, StringsFree>;

struct Free {
    void operator()(gpointer memory) const { g_free(memory); }
};
using String = std::unique_ptr<gchar, Free>;

GSettingsSchema* installedSchema(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

bool hasSchema(const char* id) {
    GSettingsSchema* schema = installedSchema(id);
    if (schema) {
        g_settings_schema_unref(schema);
    }
    return schema != nullptr;
}

Settings settingsOf(const char* schema) {
    return Settings(g_settings_new(schema));
}

Settings shortcutAt(const QString& path) {
    return Settings(g_settings_new_with_path(shortcutSchema, path.toUtf8().constData()));
}

QStringList stringList(GSettings* settings, const char* key) {
    const Strings values(g_settings_get_strv(settings, key));
    QStringList list;
    for (gchar** value = values.get(); value && *value; ++value) {
        list.append(QString::fromUtf8(*value));
    }
    return list;
}

QString stringOf(GSettings* settings, const char* key) {
    const String value(g_settings_get_string(settings, key));
    return QString::fromUtf8(value.get());
}

bool setStringList(GSettings* settings, const char* key, const QStringList& list) {
    std::vector<QByteArray> bytes;
    std::vector<const gchar*> values;
    for (const QString& item : list) {
        bytes.push_back(item.toUtf8());
    }
    for (const QByteArray& item : bytes) {
        values.push_back(item.constData());
    }
    values.push_back(nullptr);
    return g_settings_set_strv(settings, key, values.data());
}

// Two accelerators for the same key press: compared as keys and modifiers where both parse, else as text.
bool sameKey(const QString& a, const QString& b) {
    const std::optional<MenuKeyStroke> first = parseGtkAccelerator(a);
    const std::optional<MenuKeyStroke> second = parseGtkAccelerator(b);
    if (first && second) {
        return first->key == second->key && first->modifiers == second->modifiers;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The built-in shortcut of `schema` that holds `key`: its summary, or none.
std::optional<QString> builtInHolder(const char* schemaId, const QString& key) {
    GSettingsSchema* schema = installedSchema(schemaId);
    if (!schema) {
        return std::nullopt;
    }
    const Settings settings(g_settings_new_full(schema, nullptr, nullptr));
    const Strings keys(g_settings_schema_list_keys(schema));
    std::optional<QString> holder;
    for (gchar** name = keys.get(); name && *name && !holder; ++name) {
        GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, *name);
        const GVariantType* type = g_settings_schema_key_get_value_type(schemaKey);
        QStringList accelerators;
        if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING_ARRAY)) {
            accelerators = stringList(settings.get(), *name);
        } else if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING)) {
            accelerators = {stringOf(settings.get(), *name)};
        }
        for (const QString& accelerator : accelerators) {
            if (!accelerator.isEmpty() && sameKey(accelerator, key)) {
                const char* summary = g_settings_schema_key_get_summary(schemaKey);
                holder = QString::fromUtf8(summary ? summary : *name);
                break;
            }
        }
        g_settings_schema_key_unref(schemaKey);
    }
    g_settings_schema_unref(schema);
    return holder;
}

// Logged by whoever asked, with the other failures.
KeyBindingFailure refusal(const QString& description) {
    return {KeyBindingError::cannotWrite, description};
}

}  // namespace

GnomeCustomShortcut::GnomeCustomShortcut(QString command) : command_(std::move(command)) {}

QString GnomeCustomShortcut::ourPath() {
    return QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/cindervault/");
}

QString GnomeCustomShortcut::toggleCommand(const QString& programPath) {
    const String quoted(g_shell_quote(programPath.toUtf8().constData()));
    return QString::fromUtf8(quoted.get()) + QStringLiteral(" toggle");
}

bool GnomeCustomShortcut::isAvailable() const {
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    return desktops.contains(QStringLiteral("GNOME")) && hasSchema(listSchema) && hasSchema(shortcutSchema);
}

QString GnomeCustomShortcut::keyText(const QString& accelerator) {
    static const QList<std::pair<QString, QString>> modifierNames = {
        {QStringLiteral("<Primary>"), QStringLiteral("Ctrl")},
        {QStringLiteral("<Control>"), QStringLiteral("Ctrl")},
        {QStringLiteral("<Ctrl>"), QStringLiteral("Ctrl")},
        {QStringLiteral("<Shift>"), QStringLiteral("Shift")},
        {QStringLiteral("<Alt>"), QStringLiteral("Alt")},
        {QStringLiteral("<Super>"), QStringLiteral("Super")},
        {QStringLiteral("<Meta>"), QStringLiteral("Meta")},
        {QStringLiteral("<Hyper>"), QStringLiteral("Hyper")}};
    QString rest = accelerator;
    QStringList parts;
    bool found = true;
    while (found) {
        found = false;
        for (const auto& [name, text] : modifierNames) {
            if (rest.startsWith(name, Qt::CaseInsensitive)) {
                parts.append(text);
                rest = rest.mid(name.size());
                found = true;
            }
        }
    }
    if (!rest.isEmpty()) {
        parts.append(rest.left(1).toUpper() + rest.mid(1));
    }
    return parts.join(u'+');
}

QString GnomeCustomShortcut::defaultKeyText() const {
    return keyText(QString::fromLatin1(defaultKey));
}

std::optional<QString> GnomeCustomShortcut::boundKeyText() const {
    const std::optional<QString> key = boundKey();
    return key ? std::optional<QString>(keyText(*key)) : std::nullopt;
}

std::optional<KeyBindingFailure> GnomeCustomShortcut::bindDefault() {
    return bind(QString::fromLatin1(defaultKey));
}

std::optional<QString> GnomeCustomShortcut::boundKey() const {
    if (!isAvailable() || !stringList(settingsOf(listSchema).get(), listKey).contains(ourPath())) {
        return std::nullopt;
    }
    const QString key = stringOf(shortcutAt(ourPath()).get(), "binding");
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

std::optional<QString> GnomeCustomShortcut::holderOf(const QString& key) const {
    const Settings list = settingsOf(listSchema);
    for (const QString& path : stringList(list.get(), listKey)) {
        if (path == ourPath()) {
            continue;
        }
        const Settings shortcut = shortcutAt(path);
        if (sameKey(stringOf(shortcut.get(), "binding"), key)) {
            return QStringLiteral("your custom shortcut “%1”").arg(stringOf(shortcut.get(), "name"));
        }
    }
    for (const char* schema : builtInSchemas) {
        if (std::optional<QString> holder = builtInHolder(schema, key)) {
            return QStringLiteral("GNOME's shortcut “%1”").arg(*holder);
        }
    }
    return std::nullopt;
}

std::optional<KeyBindingFailure> GnomeCustomShortcut::bind(const QString& key) {
    if (!isAvailable()) {
        return KeyBindingFailure{KeyBindingError::unavailable,
                                 QStringLiteral("This desktop keeps no custom shortcuts of GNOME's.")};
    }
    if (const std::optional<QString> holder = holderOf(key)) {
        return KeyBindingFailure{KeyBindingError::keyTaken,
                                 QStringLiteral("%1 is taken by %2.").arg(keyText(key), *holder)};
    }
    // The shortcut whole first, then its place in the list: GNOME never sees half of it.
    const Settings shortcut = shortcutAt(ourPath());
    const bool written = g_settings_set_string(shortcut.get(), "name", "Cindervault") &&
                         g_settings_set_string(shortcut.get(), "command", command_.toUtf8().constData()) &&
                         g_settings_set_string(shortcut.get(), "binding", key.toUtf8().constData());
    if (!written) {
        return refusal(QStringLiteral("GNOME's settings refuse a new custom shortcut."));
    }
    const Settings list = settingsOf(listSchema);
    QStringList paths = stringList(list.get(), listKey);
    if (!paths.contains(ourPath())) {
        paths.append(ourPath());
        if (!setStringList(list.get(), listKey, paths)) {
            return refusal(QStringLiteral("GNOME's settings refuse a change of the custom shortcuts."));
        }
    }
    return std::nullopt;
}

std::optional<KeyBindingFailure> GnomeCustomShortcut::unbind() {
    if (!isAvailable()) {
        return std::nullopt;
    }
    const Settings list = settingsOf(listSchema);
    QStringList paths = stringList(list.get(), listKey);
    if (paths.removeAll(ourPath()) > 0 && !setStringList(list.get(), listKey, paths)) {
        return refusal(QStringLiteral("GNOME's settings refuse a change of the custom shortcuts."));
    }
    const Settings shortcut = shortcutAt(ourPath());
    for (const char* key : {"name", "command", "binding"}) {
        g_settings_reset(shortcut.get(), key);
    }
    return std::nullopt;
}

}  // namespace cv
