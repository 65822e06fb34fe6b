#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using platform::PathLookupBatch;

namespace {

// A temporary folder holding the given files ("/"-separated, below it), removed at the end.
class Folder {
public:
    explicit Folder(const std::vector<std::string>& files) {
        std::string pattern = (fs::temp_directory_path() / "qm-lookup-XXXXXX").native();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_path = fs::canonical(pattern);
        for (const std::string& file : files)
            add(file);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    void add(const std::string& file) const {
        fs::create_directories((m_path / file).parent_path());
        std::ofstream(m_path / file) << "x";
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

fs::path confined(const fs::path& folder, const std::string& name) {
    const platform::ConfinedPath result = platform::confinePath(folder, name);
    EXPECT_TRUE(result.ok()) << result.message();
    return result.path();
}

} // namespace

// Every kind of lookup against one folder: found as written, in another letter case, under the
// UTF-8 spelling of the level's bytes, missing, and twins that differ only in case or spelling.
// In a batch the folder is read once and the answers are those of a lookup alone.
TEST(PathLookupBatch, AnswersAsLookupsAloneWithEachFolderReadOnce) {
    const Folder game({"Graphics/wall.rim", "Graphics/Twin.rim", "Graphics/TWIN.rim",
                       "Graphics/Cr\xc3\xbcte.rim", "Graphics/Gr\xc3\xbcn.rim", "Graphics/GR\xc3\xbcN.rim",
                       "Graphics/B\xe4r.rim", "Graphics/B\xc3\xa4r.rim"});
    struct Case {
        const char* label;
        std::string name;     // as a level writes it
        std::string expected; // below the folder, "/" between parts
    };
    const Case cases[] = {
        {"the bytes", "Graphics\\wall.rim", "Graphics/wall.rim"},
        {"another case", "GRAPHICS\\WALL.RIM", "Graphics/wall.rim"},
        {"case twins: the exact one", "graphics\\Twin.rim", "Graphics/Twin.rim"},
        {"case twins: the smallest", "graphics\\twin.rim", "Graphics/TWIN.rim"},
        {"utf-8", "graphics\\Cr\xfcte.rim", "Graphics/Cr\xc3\xbcte.rim"},
        {"utf-8 in another case", "graphics\\CR\xfcTE.RIM", "Graphics/Cr\xc3\xbcte.rim"},
        {"utf-8 twins: the exact spelling", "graphics\\Gr\xfcn.rim", "Graphics/Gr\xc3\xbcn.rim"},
        {"utf-8 twins: the smallest", "graphics\\gr\xfcn.rim", "Graphics/GR\xc3\xbcN.rim"},
        {"bytes and utf-8: the bytes", "graphics\\B\xe4r.rim", "Graphics/B\xe4r.rim"},
        {"bytes in another case win over utf-8", "graphics\\b\xe4R.RIM", "Graphics/B\xe4r.rim"},
        {"missing", "graphics\\gone.rim", "Graphics/gone.rim"},
        {"missing, kept as the bytes",
         "graphics\\M\xfc"
         "de.rim",
         "Graphics/M\xfc"
         "de.rim"},
        {"a missing folder", "nowhere\\Gone.rim", "nowhere/Gone.rim"},
    };
    std::vector<fs::path> alone;
    for (const Case& c : cases)
        alone.push_back(confined(game.path(), c.name));
    PathLookupBatch batch;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(alone[i], game.path() / cases[i].expected);
        EXPECT_EQ(confined(game.path(), cases[i].name), alone[i]);
    }
    // Trusted paths take no second spelling, in a batch or not.
    EXPECT_EQ(platform::resolvePath(game.path(), "GRAPHICS\\twin.RIM"), game.path() / "Graphics/TWIN.rim");
    EXPECT_EQ(platform::findFile(game.path(), "graphics\\cr\xfcte.rim"), std::nullopt);
    // The game folder (for "graphics") and Graphics, each once.
    EXPECT_EQ(batch.foldersRead(), 2u);
}

// A batch answers from what it read; the next one reads again and sees what changed in between.
TEST(PathLookupBatch, TheNextBatchSeesFilesAddedOrRemoved) {
    const Folder game({"Graphics/Old.rim"});
    {
        PathLookupBatch batch;
        EXPECT_EQ(confined(game.path(), "graphics\\old.rim"), game.path() / "Graphics/Old.rim");
        EXPECT_EQ(confined(game.path(), "graphics\\new.rim"), game.path() / "Graphics/new.rim");
        game.add("Graphics/NEW.rim");
        fs::remove(game.path() / "Graphics/Old.rim");
        EXPECT_EQ(confined(game.path(), "graphics\\new.rim"), game.path() / "Graphics/new.rim");
        EXPECT_EQ(confined(game.path(), "graphics\\old.rim"), game.path() / "Graphics/Old.rim");
        EXPECT_EQ(batch.foldersRead(), 2u);
    }
    PathLookupBatch next;
    EXPECT_EQ(confined(game.path(), "graphics\\new.rim"), game.path() / "Graphics/NEW.rim");
    EXPECT_EQ(confined(game.path(), "graphics\\old.rim"), game.path() / "Graphics/old.rim");
}

// A batch made inside another (a texture list read during a level open) leaves the outer one
// serving; a batch serves only the thread that made it.
TEST(PathLookupBatch, NestedBatchesShareTheOutermost) {
    const Folder game({"Graphics/Wall.rim"});
    EXPECT_EQ(PathLookupBatch::current(), nullptr);
    {
        PathLookupBatch outer;
        EXPECT_EQ(PathLookupBatch::current(), &outer);
        confined(game.path(), "graphics\\wall.rim");
        {
            PathLookupBatch inner;
            EXPECT_EQ(PathLookupBatch::current(), &outer);
            EXPECT_EQ(inner.smallestMatch(game.path() / "Graphics", "WALL.RIM"), "Wall.rim");
            EXPECT_EQ(inner.foldersRead(), 2u);
            const PathLookupBatch* seenByOtherThread = &outer;
            std::thread([&] { seenByOtherThread = PathLookupBatch::current(); }).join();
            EXPECT_EQ(seenByOtherThread, nullptr);
        }
        EXPECT_EQ(PathLookupBatch::current(), &outer);
        EXPECT_EQ(outer.foldersRead(), 2u);
    }
    EXPECT_EQ(PathLookupBatch::current(), nullptr);
}
