/*
 * Loads the filter plug-ins from the PlugIn folder beside the test executable and checks the one
 * found there: it imports .3ds, has no export session, reports one status line while loading, and
 * matches its extension only for import. Indexes outside the records give empty names and version
 * texts, and a folder that does not exist gives no records.
 */
#include <gtest/gtest.h>
#include <platform/ModuleLoader.h>
#include <shell/LoadableFilterObjects.h>

TEST(LoadableFilterObjectsTest, TheImportPluginIsLoadedAndMatchedByExtension) {
    std::vector<std::string> statuses;
    // The lambda captures nothing, so it reaches the local vector through this static pointer, set
    // before the constructor reports.
    static std::vector<std::string>* sink = nullptr;
    sink = &statuses;
    CLoadableFilterObjects filters(platform::executableFolder() + "/PlugIn",
                                   [](const char* text) { sink->push_back(text); });
    ASSERT_EQ(filters.GetCount(), 1);
    EXPECT_EQ(filters.GetImportCount(), 1);
    EXPECT_EQ(filters.GetExportCount(), 0);
    EXPECT_EQ(statuses, std::vector<std::string>{"Loading PlugIn Meshport.dlo..."});
    EXPECT_EQ(filters.GetFilePattern(0), "*.3ds");
    EXPECT_NE(filters.GetRecord(0).OpenImportSession, nullptr);
    EXPECT_EQ(filters.GetRecord(0).OpenExportSession, nullptr);

    struct Case {
        const char* ext;
        bool import;
        int index;
    } cases[] = {{"3ds", true, 0}, {"3DS", true, 0}, {"3ds", false, -1}, {"ds", true, -1}, {"rif", true, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(filters.FindFilterForExtension(c.ext, c.import), c.index) << c.ext;
    for (int outside : {-1, 1, 99}) {
        EXPECT_EQ(filters.GetFilterName(outside), "");
        EXPECT_EQ(filters.GetVersionText(outside), "");
    }
}

TEST(LoadableFilterObjectsTest, AFolderWithoutPluginsGivesNoRecords) {
    CLoadableFilterObjects filters("/nonexistent-plugin-folder", nullptr);
    EXPECT_EQ(filters.GetCount(), 0);
    EXPECT_EQ(filters.FindFilterForExtension("3ds", true), -1);
}
