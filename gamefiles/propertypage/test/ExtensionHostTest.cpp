// Loads the GNOME Files extension the way the file manager does (open the module, let it
// register its types through a type module, make one object of each type) and asks its
// properties-model provider for the page of files described by a stand-in for the file
// manager's own file objects.

#include "PageTestSupport.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <glib-object.h>
extern "C" {
#include <nautilus-extension.h>
}

using namespace pagetest;

namespace {

// ---- The host's type module, as the file manager's own: load() runs the module's initialiser.

using InitializeFn = void (*)(GTypeModule*);
using ListTypesFn = void (*)(const GType**, int*);

// parent comes first so a GTypeModule pointer and a HostModule pointer can be cast into each
// other. library keeps the handle from dlopen, which nothing closes.
struct HostModule {
    GTypeModule parent;
    void* library;
};
struct HostModuleClass {
    GTypeModuleClass parent;
};

// Called by g_type_module_use on first use. RTLD_NOW resolves every symbol at once, so a missing
// one fails here, and dlerror then explains the failure in SetUp.
gboolean hostModuleLoad(GTypeModule* module) {
    auto* host = reinterpret_cast<HostModule*>(module);
    host->library = ::dlopen(QM_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!host->library)
        return FALSE;
    auto initialize = reinterpret_cast<InitializeFn>(::dlsym(host->library, "nautilus_module_initialize"));
    if (!initialize)
        return FALSE;
    // The module's initialiser registers the extension's types against this type module.
    initialize(module);
    return TRUE;
}

// Nothing is unloaded, so the extension's code stays mapped for as long as its registered types
// exist.
void hostModuleUnload(GTypeModule*) {}

void hostModuleClassInit(gpointer klass, gpointer) {
    auto* moduleClass = G_TYPE_MODULE_CLASS(klass);
    moduleClass->load = hostModuleLoad;
    moduleClass->unload = hostModuleUnload;
}

// Registers the type on the first call and returns the cached GType after that.
GType hostModuleType() {
    static GType type = 0;
    if (!type) {
        const GTypeInfo info = {sizeof(HostModuleClass),
                                nullptr,
                                nullptr,
                                hostModuleClassInit,
                                nullptr,
                                nullptr,
                                sizeof(HostModule),
                                0,
                                nullptr,
                                nullptr};
        // Deriving from GTypeModule makes g_type_module_use call hostModuleLoad through the
        // class's load slot.
        type = g_type_register_static(G_TYPE_TYPE_MODULE, "QmTestHostModule", &info, GTypeFlags(0));
    }
    return type;
}

// ---- A file as the file manager describes it to extensions.

struct TestFile {
    // GObject comes first so pointers to NautilusFileInfo can be cast to TestFile. Both strings
    // are owned by the object and freed in testFileFinalize.
    GObject parent;
    char* path;
    char* mime;
};
struct TestFileClass {
    GObjectClass parent;
};

GType testFileType();
// Only valid for objects made by makeFile.
TestFile* asTestFile(NautilusFileInfo* info) {
    return reinterpret_cast<TestFile*>(info);
}

char* testFileName(NautilusFileInfo* info) {
    return g_path_get_basename(asTestFile(info)->path);
}
GFile* testFileLocation(NautilusFileInfo* info) {
    return g_file_new_for_path(asTestFile(info)->path);
}
char* testFileUri(NautilusFileInfo* info) {
    return g_filename_to_uri(asTestFile(info)->path, nullptr, nullptr);
}
// Returns a copy that the caller frees.
char* testFileMime(NautilusFileInfo* info) {
    return g_strdup(asTestFile(info)->mime);
}
// g_content_type_is_a is also true when the stored type is a subclass of `mime`, not only when the
// two are equal.
gboolean testFileIsMime(NautilusFileInfo* info, const char* mime) {
    return g_content_type_is_a(asTestFile(info)->mime, mime);
}
// Asks the real file system, so a TestFile made for a folder reports itself as a directory.
gboolean testFileIsDirectory(NautilusFileInfo* info) {
    return g_file_test(asTestFile(info)->path, G_FILE_TEST_IS_DIR);
}
char* testFileScheme(NautilusFileInfo*) {
    return g_strdup("file");
}

// Fills only the interface functions the extension is given here. Any other slot stays null.
void testFileInfoInit(gpointer iface, gpointer) {
    auto* fileInfo = static_cast<NautilusFileInfoInterface*>(iface);
    fileInfo->get_name = testFileName;
    fileInfo->get_location = testFileLocation;
    fileInfo->get_uri = testFileUri;
    fileInfo->get_mime_type = testFileMime;
    fileInfo->is_mime_type = testFileIsMime;
    fileInfo->is_directory = testFileIsDirectory;
    fileInfo->get_uri_scheme = testFileScheme;
}

void testFileFinalize(GObject* object) {
    auto* file = reinterpret_cast<TestFile*>(object);
    g_free(file->path);
    g_free(file->mime);
    // Chains up to the parent class so GObject completes its own finalisation.
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}
void testFileClassInit(gpointer klass, gpointer) {
    G_OBJECT_CLASS(klass)->finalize = testFileFinalize;
}

GType testFileType() {
    static GType type = 0;
    if (!type) {
        const GTypeInfo info = {sizeof(TestFileClass),
                                nullptr,
                                nullptr,
                                testFileClassInit,
                                nullptr,
                                nullptr,
                                sizeof(TestFile),
                                0,
                                nullptr,
                                nullptr};
        type = g_type_register_static(G_TYPE_OBJECT, "QmTestFile", &info, GTypeFlags(0));
        const GInterfaceInfo fileInfo = {testFileInfoInit, nullptr, nullptr};
        // Adding the NautilusFileInfo interface lets the extension's type checks and casts accept
        // these objects.
        g_type_add_interface_static(type, NAUTILUS_TYPE_FILE_INFO, &fileInfo);
    }
    return type;
}

// The caller receives the only reference. Path and MIME are copied, so the arguments need not
// outlive the object.
NautilusFileInfo* makeFile(const fs::path& path, const char* mime) {
    auto* file = static_cast<TestFile*>(g_object_new(testFileType(), nullptr));
    file->path = g_strdup(path.c_str());
    file->mime = g_strdup(mime);
    return NAUTILUS_FILE_INFO(file);
}

// ---- What a Properties window gets back.

struct Page {
    std::string title;
    std::vector<std::pair<std::string, std::string>> items;
};

// Loads the extension once for the whole run, as the file manager does, and keeps its
// provider objects.
class ExtensionHost {
public:
    // Built on first use and kept for the rest of the process, so the extension is loaded only
    // once.
    static ExtensionHost& instance() {
        static ExtensionHost host;
        return host;
    }
    std::vector<GObject*> providers;
    bool loaded = false;

private:
    // g_type_module_use runs hostModuleLoad. On any failure, loaded stays false and every fixture
    // test stops in SetUp.
    ExtensionHost() {
        auto* module = static_cast<GTypeModule*>(g_object_new(hostModuleType(), nullptr));
        if (!g_type_module_use(module))
            return;
        // The type list is looked up in the same handle that load opened.
        auto listTypes = reinterpret_cast<ListTypesFn>(
            ::dlsym(reinterpret_cast<HostModule*>(module)->library, "nautilus_module_list_types"));
        if (!listTypes)
            return;
        const GType* types = nullptr;
        int count = 0;
        listTypes(&types, &count);
        // One provider object is created for each type the module lists.
        for (int i = 0; i < count; ++i)
            providers.push_back(static_cast<GObject*>(g_object_new(types[i], nullptr)));
        loaded = true;
    }
};

// Asks every properties-model provider for the models of `files`, as the Properties window does.
std::vector<Page> askForPages(const std::vector<NautilusFileInfo*>& files) {
    // The list only borrows the file objects; g_list_free below frees just its nodes.
    GList* list = nullptr;
    for (auto* f : files)
        list = g_list_append(list, f);
    std::vector<Page> pages;
    for (GObject* provider : ExtensionHost::instance().providers) {
        // Providers of other kinds are skipped, as the Properties window does.
        if (!NAUTILUS_IS_PROPERTIES_MODEL_PROVIDER(provider))
            continue;
        // The returned list and its models belong to the caller and are released after they are
        // read.
        GList* models =
            nautilus_properties_model_provider_get_models(NAUTILUS_PROPERTIES_MODEL_PROVIDER(provider), list);
        for (GList* m = models; m; m = m->next) {
            auto* model = NAUTILUS_PROPERTIES_MODEL(m->data);
            // The title is copied into the Page before the model is released.
            Page page{nautilus_properties_model_get_title(model), {}};
            GListModel* items = nautilus_properties_model_get_model(model);
            for (guint i = 0; i < g_list_model_get_n_items(items); ++i) {
                // g_list_model_get_item returns a new reference, which is dropped once the name
                // and value are copied.
                auto* item = NAUTILUS_PROPERTIES_ITEM(g_list_model_get_item(items, i));
                page.items.emplace_back(nautilus_properties_item_get_name(item),
                                        nautilus_properties_item_get_value(item));
                g_object_unref(item);
            }
            pages.push_back(std::move(page));
        }
        g_list_free_full(models, g_object_unref);
    }
    g_list_free(list);
    // askForPages takes over each file's reference, so callers pass makeFile results directly.
    for (auto* f : files)
        g_object_unref(f);
    return pages;
}

class ExtensionHostTest : public ::testing::Test {
protected:
    // Stops each test early when loading failed, with the loader's last error message.
    void SetUp() override { ASSERT_TRUE(ExtensionHost::instance().loaded) << ::dlerror(); }
    // Labels and the title are compared in English. One test overrides LC_ALL inside its own
    // scope.
    EnglishLocale english;
    TempFolder dir;
};

TEST_F(ExtensionHostTest, TheModuleOffersOneStatelessPropertiesModelProvider) {
    const auto& providers = ExtensionHost::instance().providers;
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_TRUE(NAUTILUS_IS_PROPERTIES_MODEL_PROVIDER(providers[0]));
}

TEST_F(ExtensionHostTest, AnArchiveGetsTheContentPage) {
    // The entries are written in a different order from the one the page is expected to list them
    // in.
    writeArchive(dir.path / "textures.ffl", {{"wall.rim", 1234}, {"Door.rim", 56}, {"floor.rim", 7}});
    const auto pages = askForPages({makeFile(dir.path / "textures.ffl", "application/x-zor-ffl")});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].title, "Content");
    // Four header rows come first, followed by one name and size row per entry.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Fastfile type:", "FFL"},   {"Archive Version:", "n.a."}, {"Content type:", "RIM"},
        {"Number of objects:", "3"}, {"Door.rim", "56"},           {"floor.rim", "7"},
        {"wall.rim", "1234"},
    };
    EXPECT_EQ(pages[0].items, expected);
}

TEST_F(ExtensionHostTest, TheTitleIsGermanForGermanUsers) {
    writeArchive(dir.path / "a.ffl", {{"a.wav", 1}});
    // Overrides the fixture's LC_ALL=C for this test only.
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    const auto pages = askForPages({makeFile(dir.path / "a.ffl", "application/x-zor-ffl")});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].title, "Inhalt");
}

TEST_F(ExtensionHostTest, OnlyArchivesGetThePageAndOnlyTheFirstOfASelectionIsShown) {
    writeArchive(dir.path / "first.ffl", {{"one.rim", 1}});
    writeArchive(dir.path / "second.ffl", {{"two.wav", 2}, {"three.wav", 3}});
    writeBytes(dir.path / "notes.txt", "text");
    // By the MIME type, or by the name when the desktop does not know the type.
    const auto byName = askForPages({makeFile(dir.path / "first.ffl", "application/octet-stream"),
                                     makeFile(dir.path / "second.ffl", "application/x-zor-ffl")});
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName[0].items[3], (std::pair<std::string, std::string>{"Number of objects:", "1"}));
    EXPECT_EQ(byName[0].items[4].first, "one.rim");

    // Plain text, a folder and an empty selection each get no page.
    EXPECT_TRUE(askForPages({makeFile(dir.path / "notes.txt", "text/plain")}).empty());
    EXPECT_TRUE(askForPages({makeFile(dir.path, "inode/directory")}).empty());
    EXPECT_TRUE(askForPages({}).empty());
}

TEST_F(ExtensionHostTest, AnArchiveThatDoesNotParseShowsAClearLine) {
    // The bytes begin the way an archive does but do not parse. The page still appears with four
    // header rows plus one message row.
    writeBytes(dir.path / "broken.ffl", "RFFL but not really");
    const auto pages = askForPages({makeFile(dir.path / "broken.ffl", "application/x-zor-ffl")});
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].items.size(), 5u);
    EXPECT_EQ(pages[0].items[3], (std::pair<std::string, std::string>{"Number of objects:", "0"}));
    EXPECT_EQ(pages[0].items[4].second, "The give file is no FFL Archive");
}

// The same path is rewritten between requests. One entry gives 4+1=5 rows and two give 6, so
// nothing from the first reading is reused.
TEST_F(ExtensionHostTest, EveryRequestGetsItsOwnPageReadAfresh) {
    writeArchive(dir.path / "a.ffl", {{"a.rim", 1}});
    const auto before = askForPages({makeFile(dir.path / "a.ffl", "application/x-zor-ffl")});
    writeArchive(dir.path / "a.ffl", {{"a.rim", 1}, {"b.rim", 2}});
    const auto after = askForPages({makeFile(dir.path / "a.ffl", "application/x-zor-ffl")});
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(before[0].items.size(), 5u);
    EXPECT_EQ(after[0].items.size(), 6u);
}

} // namespace
