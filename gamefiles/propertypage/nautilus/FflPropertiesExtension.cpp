// The GNOME Files extension that adds the "Content" page to the Properties of FFL archives.
// GNOME Files loads this module, asks it for its types, makes one provider object of each and
// asks the provider for property models whenever a Properties window opens. The provider holds
// no state: each request reads the archive afresh into a model that the window then owns, so
// requests share nothing and nothing outlives what it was read from.

#include <gio/gio.h>
#include <glib-object.h>
// The header declares the module's entry points without C linkage; glib's own headers are in
// already, so only the extension's declarations fall under the block.
extern "C" {
#include <nautilus-extension.h>
}
#include <propertypage/ArchiveContent.h>
#include <string>

#define QM_EXPORT_C extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kFflMimeType = "application/x-zor-ffl";

struct FflPropertiesProvider {
    GObject parent;
};
struct FflPropertiesProviderClass {
    GObjectClass parent;
};

GType g_providerType = 0;

bool endsWithFfl(const char* name) {
    const std::string text = name ? name : "";
    if (text.size() < 4)
        return false;
    std::string tail = text.substr(text.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(g_ascii_tolower(c));
    return tail == ".ffl";
}

// The local path of a file that is an FFL archive, by its MIME type or, where the MIME
// database does not know the type yet, by its name; empty otherwise.
std::string archivePath(NautilusFileInfo* file) {
    if (!file || nautilus_file_info_is_directory(file))
        return {};
    char* name = nautilus_file_info_get_name(file);
    const bool isArchive = nautilus_file_info_is_mime_type(file, kFflMimeType) || endsWithFfl(name);
    g_free(name);
    if (!isArchive)
        return {};
    GFile* location = nautilus_file_info_get_location(file);
    if (!location)
        return {};
    char* path = g_file_get_path(location);
    g_object_unref(location);
    std::string result = path ? path : "";
    g_free(path);
    return result;
}

void addItem(GListStore* store, const std::string& name, const std::string& value) {
    NautilusPropertiesItem* item = nautilus_properties_item_new(name.c_str(), value.c_str());
    g_list_store_append(store, item);
    g_object_unref(item);
}

NautilusPropertiesModel* buildModel(const propertypage::ArchiveContent& page) {
    using propertypage::ArchiveContent;
    GListStore* store = g_list_store_new(NAUTILUS_TYPE_PROPERTIES_ITEM);
    addItem(store, ArchiveContent::kKindLabel, page.kind());
    addItem(store, ArchiveContent::kVersionLabel, page.version());
    addItem(store, ArchiveContent::kContentTypeLabel, page.contentType());
    addItem(store, ArchiveContent::kCountLabel, std::to_string(page.count()));
    if (!page.problem().empty())
        addItem(store, page.path(), page.problem());
    // The window lists name and value pairs; the sizes are shown as numbers, without the
    // list's padding, which only lines them up in a column.
    for (const auto& row : page.rows())
        addItem(store, row.name, std::to_string(row.size));
    NautilusPropertiesModel* model =
        nautilus_properties_model_new(ArchiveContent::title().c_str(), G_LIST_MODEL(store));
    g_object_unref(store);
    return model;
}

GList* getModels(NautilusPropertiesModelProvider*, GList* files) {
    // Several files selected: the page shows the first of the selection, as it always has.
    if (!files || !files->data)
        return nullptr;
    const std::string path = archivePath(NAUTILUS_FILE_INFO(files->data));
    if (path.empty())
        return nullptr;
    try {
        return g_list_append(nullptr, buildModel(propertypage::ArchiveContent::read(path)));
    } catch (...) {
        // An exception must never unwind into the file manager's C code.
        return nullptr;
    }
}

void providerInterfaceInit(gpointer iface, gpointer) {
    static_cast<NautilusPropertiesModelProviderInterface*>(iface)->get_models = getModels;
}

void providerClassInit(gpointer, gpointer) {}
void providerInit(GTypeInstance*, gpointer) {}

void registerProviderType(GTypeModule* module) {
    const GTypeInfo info = {
        sizeof(FflPropertiesProviderClass), nullptr, nullptr,      providerClassInit, nullptr, nullptr,
        sizeof(FflPropertiesProvider),      0,       providerInit, nullptr,
    };
    g_providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "QuillmereFflPropertiesProvider",
                                                 &info, GTypeFlags(0));
    const GInterfaceInfo providerInfo = {providerInterfaceInit, nullptr, nullptr};
    g_type_module_add_interface(module, g_providerType, NAUTILUS_TYPE_PROPERTIES_MODEL_PROVIDER,
                                &providerInfo);
}

} // namespace

QM_EXPORT_C void nautilus_module_initialize(GTypeModule* module) {
    registerProviderType(module);
}

QM_EXPORT_C void nautilus_module_shutdown(void) {}

QM_EXPORT_C void nautilus_module_list_types(const GType** types, int* count) {
    static GType list[1];
    list[0] = g_providerType;
    *types = list;
    *count = 1;
}
