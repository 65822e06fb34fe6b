/*
 * Exercises the loader against a small test library expected beside the test executable: name
 * mapping, resolution from the executable folder, exported symbols only, failures on missing
 * modules and stray handles, reference counting and lookup by address. Every handle a test gets is
 * released or owned by a Module.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <platform/ModuleLoader.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ModuleLoaderTest, MapsWindowsLibraryNamesToSharedObjects) {
    struct Case {
        const char* name;
        const char* file;
    };
    // The last name has no ".dll" ending and passes through unchanged; "PlugIn\Old.dll" shows the
    // folder kept while only the base name is rewritten.
    const Case cases[] = {
        {"Treeloom.dll", "libTreeloom.so"},
        {"PACKWELL.DLL", "libPACKWELL.so"},
        {"PlugIn\\Meshport.dlo", "PlugIn/Meshport.dlo"},
        {"PlugIn\\Old.dll", "PlugIn/libOld.so"},
        {"libQmTestModule.so", "libQmTestModule.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::moduleFileName(c.name), c.file);
    }
}

TEST(ModuleLoaderTest, ResolvesAgainstTheExecutableFolderNotTheCurrentOne) {
    const std::string folder = platform::executableFolder();
    EXPECT_TRUE(fs::exists(folder + "/libQmTestModule.so"));
    EXPECT_EQ(platform::resolveModulePath("QmTestModule.dll"), folder + "/libQmTestModule.so");
    EXPECT_EQ(platform::resolveModulePath("/opt/x/libA.so"), "/opt/x/libA.so");

    // A module of the same name in the current folder is never the one loaded.
    const fs::path before = fs::current_path();
    // The current folder is moved away during the load, then restored before any assertion can
    // return early from the test.
    fs::current_path(fs::temp_directory_path());
    platform::Module module("QmTestModule.dll");
    fs::current_path(before);
    ASSERT_TRUE(module) << platform::lastModuleError();
    EXPECT_EQ(module.function<int (*)()>("QmTestModuleAnswer")(), 42);
}

TEST(ModuleLoaderTest, FindsOnlyExportedSymbols) {
    platform::Module module("QmTestModule.dll");
    ASSERT_TRUE(module);
    EXPECT_NE(module.function<int (*)()>("QmTestModuleAnswer"), nullptr);
    // The hidden function is compiled into the library but not exported, so dlsym finds nothing
    // and an error text is set.
    EXPECT_EQ(module.function<int (*)()>("QmTestModuleHidden"), nullptr);
    EXPECT_FALSE(platform::lastModuleError().empty());
}

TEST(ModuleLoaderTest, MissingModulesAndStaleHandlesFailCleanly) {
    EXPECT_EQ(LoadLibraryA("NoSuchModule.dll"), nullptr);
    EXPECT_NE(platform::lastModuleError().find("libNoSuchModule.so"), std::string::npos);
    EXPECT_NE(platform::lastModuleError().find("No such file"), std::string::npos);
    EXPECT_EQ(LoadLibraryA("NoSuchFolder/NoSuchModule.dll"), nullptr);
    EXPECT_NE(platform::lastModuleError().find("NoSuchFolder/libNoSuchModule.so"), std::string::npos);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);

    int notAModule = 0;
    // A stack address was never handed out by LoadLibraryA, so both calls must refuse it from the
    // map without passing it to the loader.
    auto bogus = reinterpret_cast<HMODULE>(&notAModule);
    EXPECT_EQ(GetProcAddress(bogus, "QmTestModuleAnswer"), nullptr);
    EXPECT_FALSE(FreeLibrary(bogus));

    HMODULE handle = LoadLibraryA("QmTestModule.dll");
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(FreeLibrary(handle));
    // After its only reference is freed the handle is absent from the map, so lookup and a second
    // free both fail.
    EXPECT_EQ(GetProcAddress(handle, "QmTestModuleAnswer"), nullptr);
    EXPECT_FALSE(FreeLibrary(handle));
}

TEST(ModuleLoaderTest, ReferencesAreCounted) {
    HMODULE first = LoadLibraryA("QmTestModule.dll");
    HMODULE second = LoadLibraryA("QmTestModule.dll");
    ASSERT_NE(first, nullptr);
    // Both loads share one map entry with a count of 2, so after the first release the symbol is
    // still found.
    ASSERT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(second, "QmTestModuleAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
}

TEST(ModuleLoaderTest, ModuleContainingFindsTheLoadedModule) {
    platform::Module module("QmTestModule.dll");
    ASSERT_TRUE(module);
    void* address = GetProcAddress(module.handle(), "QmTestModuleAnswer");
    // moduleContaining adds a reference of its own, released below so that only the Module's
    // reference is left for its destructor.
    HMODULE self = platform::moduleContaining(address);
    EXPECT_EQ(self, module.handle());
    EXPECT_TRUE(FreeLibrary(self));
    int local = 0;
    EXPECT_EQ(platform::moduleContaining(&local), nullptr);
}
