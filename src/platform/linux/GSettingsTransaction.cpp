// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/GSettingsTransaction.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <memory>
#include <stdexcept>

namespace platform::detail {
namespace {

template <typename T, void (*Free)(T*)>
struct Releaser {
    void operator()(T* object) const { Free(object); }
};
using Schema = std::unique_ptr<GSettingsSchema, Releaser<GSettingsSchema, g_settings_schema_unref>>;
using SchemaKey =
    std::unique_ptr<GSettingsSchemaKey, Releaser<GSettingsSchemaKey, g_settings_schema_key_unref>>;

void UnrefObject(GSettings* settings) {
    g_object_unref(settings);
}
using Settings = std::unique_ptr<GSettings, Releaser<GSettings, UnrefObject>>;

[[noreturn]] void Fail(const std::string& reason) {
    throw std::runtime_error("Das Hintergrundbild konnte nicht gesetzt werden (GSettings): " +
                             reason);
}

Schema InstalledSchema(const std::string& id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    Schema schema(source ? g_settings_schema_source_lookup(source, id.c_str(), TRUE) : nullptr);
    if (!schema) Fail("das Schema „" + id + "“ ist nicht installiert.");
    return schema;
}

// Without a back end module GIO keeps values in memory only: the desktop would never
// see them.
void RequireLastingBackend() {
    GSettingsBackend* backend = g_settings_backend_get_default();
    const bool inMemory = g_str_equal(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend");
    g_object_unref(backend);
    if (inMemory)
        Fail("GIO hat kein Speicher-Modul (dconf) und behielte die Werte nur im Speicher.");
}

// The value as the key takes it; null when the key is missing and may be skipped.
GVariant* CheckedValue(GSettingsSchema* schema, const std::string& id,
                       const GSettingsValue& value) {
    if (!g_settings_schema_has_key(schema, value.key.c_str())) {
        if (value.skipWhenMissing) return nullptr;
        Fail("das Schema „" + id + "“ hat keinen Schlüssel „" + value.key + "“.");
    }
    const SchemaKey key(g_settings_schema_get_key(schema, value.key.c_str()));
    GVariant* variant = g_variant_ref_sink(g_variant_new_string(value.value.c_str()));
    if (!g_variant_is_of_type(variant, g_settings_schema_key_get_value_type(key.get())) ||
        !g_settings_schema_key_range_check(key.get(), variant)) {
        g_variant_unref(variant);
        Fail("der Schlüssel „" + value.key + "“ in „" + id + "“ nimmt den Wert „" + value.value +
             "“ nicht an.");
    }
    return variant;
}

}  // namespace

void WriteGSettings(const std::string& schemaId, const std::vector<GSettingsValue>& values) {
    const Schema schema = InstalledSchema(schemaId);
    std::vector<std::unique_ptr<GVariant, Releaser<GVariant, g_variant_unref>>> checked;
    for (const GSettingsValue& value : values)
        checked.emplace_back(CheckedValue(schema.get(), schemaId, value));
    RequireLastingBackend();

    const Settings settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    g_settings_delay(settings.get());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (checked[i])
            g_settings_set_value(settings.get(), values[i].key.c_str(), checked[i].get());
    }
    g_settings_apply(settings.get());
    g_settings_sync();
}

}  // namespace platform::detail
