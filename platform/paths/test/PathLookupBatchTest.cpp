#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <numeric>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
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

namespace {

// Runs `work` on a thread of its own without the rights that let root list any folder
// (CAP_DAC_READ_SEARCH, CAP_DAC_OVERRIDE), so that a folder its owner may enter but not read
// cannot be listed there, whoever runs the tests. Capabilities belong to a thread: the rest of
// the process keeps them.
void withoutReadOverride(const std::function<void()>& work) {
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            syscall(SYS_capset, &header, data);
        }
        work();
    }).join();
}

bool canList(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir)
        closedir(dir);
    return dir != nullptr;
}

// While alive, the process can open no further file, as when it has run out of descriptors.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &m_before);
        const int lowest = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(lowest);
        rlimit limit = m_before;
        limit.rlim_cur = rlim_t(lowest);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &m_before); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit m_before{};
};

// A game folder with every way a lookup can go: names in another case, twins, the UTF-8 spelling
// of a level's bytes, links that stay inside and links out (file and folder), a folder that
// cannot be listed (WX: its owner may enter it but not read it), a file taken for a folder, and
// a folder that is not there. Beside it, the place the links out lead to.
class LookupWorld {
public:
    LookupWorld() : m_root({"outside/secret.rim", "outside/dir/f.rim"}) {
        for (const char* file :
             {"Graphics/Wall.rim", "Graphics/Twin.rim", "Graphics/TWIN.rim", "Graphics/Cr\xc3\xbcte.rim",
              "Graphics/Sub/Deep.rim", "WX/Good.rim", "WX/good2.rim", "WX/Cr\xc3\xbcte.rim", "WX/Sub/A.rim"})
            m_root.add("game/" + std::string(file));
        const fs::path game = m_root.path() / "game";
        fs::create_symlink("Wall.rim", game / "Graphics/inlink.rim");
        fs::create_symlink(m_root.path() / "outside/secret.rim", game / "Graphics/outlink.rim");
        fs::create_symlink(m_root.path() / "outside/secret.rim", game / "WX/evil.rim");
        fs::create_symlink("../Graphics/Wall.rim", game / "WX/Inner.rim");
        fs::create_symlink(m_root.path() / "outside/dir", game / "outdir");
        fs::permissions(game / "WX", fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                                         fs::perms::others_exec);
    }
    ~LookupWorld() { fs::permissions(game() / "WX", fs::perms::owner_all); }
    LookupWorld(const LookupWorld&) = delete;
    LookupWorld& operator=(const LookupWorld&) = delete;

    fs::path game() const { return m_root.path() / "game"; }

    // The names a level may hold, as it writes them.
    static std::vector<std::string> names() {
        return {"graphics\\wall.rim",    "Graphics\\Wall.rim",     "GRAPHICS\\TWIN.RIM",
                "graphics\\Twin.rim",    "graphics\\cr\xfcte.rim", "graphics\\inlink.rim",
                "graphics\\OUTLINK.rim", "Graphics\\outlink.rim",  "graphics\\sub\\deep.rim",
                "graphics\\wall.rim\\x", "graphics\\missing.rim",  "WX\\evil.rim",
                "wx\\evil.rim",          "wx\\EVIL.RIM",           "wx\\Good.rim",
                "wx\\good.rim",          "wx\\good2.rim",          "wx\\Inner.rim",
                "wx\\inner.rim",         "wx\\Cr\xfcte.rim",       "wx\\cr\xfcte.rim",
                "wx\\Sub\\A.rim",        "wx\\sub\\a.rim",         "wx\\missing.rim",
                "gone\\x.rim",           "GONE\\Sub\\x.rim",       "outdir\\f.rim",
                "OUTDIR\\F.RIM"};
    }

private:
    Folder m_root;
};

// All that a name's lookups give: where it is confined to (or why not), where it resolves and
// the file found.
struct Outcome {
    bool ok;
    platform::PathRefusal refusal;
    fs::path confined;
    fs::path resolved;
    std::optional<fs::path> file;
    bool operator==(const Outcome&) const = default;
};

Outcome lookUp(const fs::path& game, const std::string& name) {
    const platform::ConfinedPath confined = platform::confinePath(game, name);
    return {confined.ok(), confined.refusal(), confined.path(), platform::resolvePath(game, name),
            platform::findFile(game, name)};
}

std::string describe(const Outcome& o) {
    return (o.ok ? "accepted " + o.confined.native()
                 : std::string("refused: ") + platform::refusalText(o.refusal)) +
           "; resolved " + o.resolved.native() + "; file " + (o.file ? o.file->native() : "none");
}

// Looks the names up, each alone (no batch).
std::vector<Outcome> alone(const fs::path& game, const std::vector<std::string>& names) {
    std::vector<Outcome> outcomes;
    for (const std::string& name : names)
        outcomes.push_back(lookUp(game, name));
    return outcomes;
}

// Sequences of the names in random orders, with repeats, each as one batch would look them up.
std::vector<std::vector<std::size_t>> randomOrders(std::size_t names, std::size_t count) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::size_t> pick(0, names - 1);
    std::vector<std::vector<std::size_t>> orders;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::size_t> order(names);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t repeat = 0; repeat < names / 2; ++repeat)
            order.insert(order.begin() + std::ptrdiff_t(pick(random) % order.size()), pick(random));
        orders.push_back(std::move(order));
    }
    return orders;
}

// Counts the names of a batch whose outcome differs from the lone lookup's, naming the first few.
class Mismatches {
public:
    void check(const std::string& name, const Outcome& inBatch, const Outcome& byItself, std::size_t round) {
        if (inBatch == byItself)
            return;
        if (++m_count <= 5)
            ADD_FAILURE() << "round " << round << ", \"" << name << "\": in a batch " << describe(inBatch)
                          << "; alone " << describe(byItself);
    }
    std::size_t count() const { return m_count; }

private:
    std::size_t m_count = 0;
};

} // namespace

// A batch answers every name as a lone lookup does, in any order, wherever a folder cannot be
// listed: a folder it could not read is unknown, never empty, so a name in it is still asked of
// the disk and a link out of the game folder is still refused.
TEST(PathLookupBatch, AnswersAsLookupsAloneWhereAFolderCannotBeListed) {
    const LookupWorld world;
    const std::vector<std::string> names = LookupWorld::names();
    withoutReadOverride([&] {
        ASSERT_FALSE(canList(world.game() / "WX"));
        ASSERT_TRUE(canList(world.game() / "Graphics"));
        const std::vector<Outcome> expected = alone(world.game(), names);
        // What the folders hold is as meant: a lone lookup refuses the link out of the unlisted
        // folder, and finds its files spelled exactly or in UTF-8.
        const auto of = [&](const std::string& name) {
            return expected[std::size_t(std::find(names.begin(), names.end(), name) - names.begin())];
        };
        EXPECT_EQ(of("wx\\evil.rim").refusal, platform::PathRefusal::OutsideFolder);
        EXPECT_EQ(of("wx\\Good.rim").file, world.game() / "WX/Good.rim");
        EXPECT_EQ(of("wx\\Cr\xfcte.rim").confined, world.game() / "WX/Cr\xc3\xbcte.rim");
        Mismatches mismatches;
        std::size_t round = 0;
        for (const std::vector<std::size_t>& order : randomOrders(names.size(), 200)) {
            const PathLookupBatch batch;
            for (const std::size_t i : order)
                mismatches.check(names[i], lookUp(world.game(), names[i]), expected[i], round);
            ++round;
        }
        EXPECT_EQ(mismatches.count(), 0u);
    });
}

// Out of file descriptors no folder can be listed: a batch then answers as lone lookups do, and
// once descriptors are free again it reads the folders it could not read before.
TEST(PathLookupBatch, AnswersAsLookupsAloneWhenOutOfFileDescriptors) {
    const LookupWorld world;
    const std::vector<std::string> names = LookupWorld::names();
    const std::vector<Outcome> expected = alone(world.game(), names);
    std::vector<Outcome> starved;
    {
        const NoFreeDescriptors limit;
        ASSERT_FALSE(canList(world.game() / "Graphics"));
        starved = alone(world.game(), names);
    }
    ASSERT_NE(starved, expected); // the failure changes what a lone lookup finds
    Mismatches mismatches;
    std::size_t round = 0;
    for (const std::vector<std::size_t>& order : randomOrders(names.size(), 100)) {
        const PathLookupBatch batch;
        const std::size_t starvedPart = order.size() / 2;
        {
            const NoFreeDescriptors limit;
            for (std::size_t k = 0; k < starvedPart; ++k)
                mismatches.check(names[order[k]], lookUp(world.game(), names[order[k]]), starved[order[k]],
                                 round);
        }
        for (std::size_t k = starvedPart; k < order.size(); ++k)
            mismatches.check(names[order[k]], lookUp(world.game(), names[order[k]]), expected[order[k]],
                             round);
        ++round;
    }
    EXPECT_EQ(mismatches.count(), 0u);
}
