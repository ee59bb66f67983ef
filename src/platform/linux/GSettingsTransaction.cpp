// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/GSettingsTransaction.h"

#include <dlfcn.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <QCoreApplication>
#include <memory>
#include <stdexcept>

namespace platform::detail {
namespace {

[[noreturn]] void Fail(const std::string& reason) {
    throw std::runtime_error(
        QCoreApplication::translate("Desktop",
                                    "Das Hintergrundbild konnte nicht gesetzt werden (%1): %2")
            .arg("GSettings", QString::fromStdString(reason))
            .toStdString());
}

// GIO is loaded on the first write, not at start: every process start and every other
// desktop's change skips loading and relocating it and the libraries it needs.
struct Gio {
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup;
    decltype(&g_settings_schema_unref) schemaUnref;
    decltype(&g_settings_schema_has_key) schemaHasKey;
    decltype(&g_settings_schema_get_key) schemaGetKey;
    decltype(&g_settings_schema_key_unref) schemaKeyUnref;
    decltype(&g_settings_schema_key_get_value_type) schemaKeyGetValueType;
    decltype(&g_settings_schema_key_range_check) schemaKeyRangeCheck;
    decltype(&g_settings_backend_get_default) backendGetDefault;
    decltype(&g_settings_new_full) settingsNewFull;
    decltype(&g_settings_delay) settingsDelay;
    decltype(&g_settings_set_value) settingsSetValue;
    decltype(&g_settings_apply) settingsApply;
    decltype(&g_settings_sync) settingsSync;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_type_name) typeName;
};

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        Fail(QCoreApplication::translate("Desktop", "GIO fehlt die Funktion %1.")
                 .arg(name)
                 .toStdString());
}

Gio LoadGio() {
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        Fail(QCoreApplication::translate("Desktop", "GIO lässt sich nicht laden: %1")
                 .arg(QString::fromLocal8Bit(dlerror()))
                 .toStdString());
    Gio gio{};
    Resolve(library, "g_settings_schema_source_get_default", gio.schemaSourceGetDefault);
    Resolve(library, "g_settings_schema_source_lookup", gio.schemaSourceLookup);
    Resolve(library, "g_settings_schema_unref", gio.schemaUnref);
    Resolve(library, "g_settings_schema_has_key", gio.schemaHasKey);
    Resolve(library, "g_settings_schema_get_key", gio.schemaGetKey);
    Resolve(library, "g_settings_schema_key_unref", gio.schemaKeyUnref);
    Resolve(library, "g_settings_schema_key_get_value_type", gio.schemaKeyGetValueType);
    Resolve(library, "g_settings_schema_key_range_check", gio.schemaKeyRangeCheck);
    Resolve(library, "g_settings_backend_get_default", gio.backendGetDefault);
    Resolve(library, "g_settings_new_full", gio.settingsNewFull);
    Resolve(library, "g_settings_delay", gio.settingsDelay);
    Resolve(library, "g_settings_set_value", gio.settingsSetValue);
    Resolve(library, "g_settings_apply", gio.settingsApply);
    Resolve(library, "g_settings_sync", gio.settingsSync);
    Resolve(library, "g_object_unref", gio.objectUnref);
    Resolve(library, "g_type_name", gio.typeName);
    return gio;  // the library stays loaded: GIO keeps its settings back end for the run
}

const Gio& LoadedGio() {
    static const Gio gio = LoadGio();
    return gio;
}

template <typename T>
struct Releaser {
    void (*free)(T*);
    void operator()(T* object) const { free(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser<T>>;

template <typename T>
Owned<T> Own(T* object, void (*free)(T*)) {
    return Owned<T>(object, Releaser<T>{free});
}

Owned<GSettingsSchema> InstalledSchema(const Gio& gio, const std::string& id) {
    GSettingsSchemaSource* source = gio.schemaSourceGetDefault();
    auto schema =
        Own(source ? gio.schemaSourceLookup(source, id.c_str(), TRUE) : nullptr, gio.schemaUnref);
    if (!schema)
        Fail(QCoreApplication::translate("Desktop", "das Schema „%1“ ist nicht installiert.")
                 .arg(QString::fromStdString(id))
                 .toStdString());
    return schema;
}

// Without a back end module GIO keeps values in memory only: the desktop would never
// see them.
void RequireLastingBackend(const Gio& gio) {
    GSettingsBackend* backend = gio.backendGetDefault();
    const bool inMemory =
        g_str_equal(gio.typeName(G_TYPE_FROM_INSTANCE(backend)), "GMemorySettingsBackend");
    gio.objectUnref(backend);
    if (inMemory)
        Fail(QCoreApplication::translate(
                 "Desktop",
                 "GIO hat kein Speicher-Modul (dconf) und behielte die Werte nur im Speicher.")
                 .toStdString());
}

// The value as the key takes it; null when the key is missing and may be skipped.
Owned<GVariant> CheckedValue(const Gio& gio, GSettingsSchema* schema, const std::string& id,
                             const GSettingsValue& value) {
    if (!gio.schemaHasKey(schema, value.key.c_str())) {
        if (value.skipWhenMissing) return Own<GVariant>(nullptr, g_variant_unref);
        Fail(QCoreApplication::translate("Desktop", "das Schema „%1“ hat keinen Schlüssel „%2“.")
                 .arg(QString::fromStdString(id), QString::fromStdString(value.key))
                 .toStdString());
    }
    const auto key = Own(gio.schemaGetKey(schema, value.key.c_str()), gio.schemaKeyUnref);
    auto variant =
        Own(g_variant_ref_sink(g_variant_new_string(value.value.c_str())), g_variant_unref);
    if (!g_variant_is_of_type(variant.get(), gio.schemaKeyGetValueType(key.get())) ||
        !gio.schemaKeyRangeCheck(key.get(), variant.get())) {
        Fail(QCoreApplication::translate("Desktop",
                                         "der Schlüssel „%1“ in „%2“ nimmt den Wert „%3“ nicht an.")
                 .arg(QString::fromStdString(value.key), QString::fromStdString(id),
                      QString::fromStdString(value.value))
                 .toStdString());
    }
    return variant;
}

void UnrefSettings(GSettings* settings) {
    LoadedGio().objectUnref(settings);
}

}  // namespace

void WriteGSettings(const std::string& schemaId, const std::vector<GSettingsValue>& values) {
    const Gio& gio = LoadedGio();
    const auto schema = InstalledSchema(gio, schemaId);
    std::vector<Owned<GVariant>> checked;
    for (const GSettingsValue& value : values)
        checked.push_back(CheckedValue(gio, schema.get(), schemaId, value));
    RequireLastingBackend(gio);

    const auto settings = Own(gio.settingsNewFull(schema.get(), nullptr, nullptr), UnrefSettings);
    gio.settingsDelay(settings.get());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (checked[i])
            gio.settingsSetValue(settings.get(), values[i].key.c_str(), checked[i].get());
    }
    gio.settingsApply(settings.get());
    gio.settingsSync();
}

}  // namespace platform::detail
