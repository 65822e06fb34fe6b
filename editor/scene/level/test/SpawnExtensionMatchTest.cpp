/*
 * Checks that SpawnExtensionMatch pairs settings folders with spawn points the same way a plain
 * reference search does. The match is fed every spawn point in turn and is then asked for each
 * folder in turn. SearchedOut keeps its own extended flags across folders, so both it and
 * MatchedInTurn depend on folders arriving in the order they are read. A table of cases gives the
 * expected indices, and a random test compares the two on generated levels.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <platform/GamePaths.h>
#include <random>
#include <scene/level/SpawnExtensionMatch.h>
#include <string>
#include <vector>

using scene::SpawnExtensionMatch;

namespace {

// A spawn point and its place among the level's children; spawns are listed in place order, so a
// higher index always means a later place.
struct GenexSpawn {
    const char* name; // NULL: a spawn point without a name
    std::size_t place;
};
// A settings folder, named in any letter case, and its place among the same children as the spawn
// points.
struct GenexFolder {
    std::string name;
    std::size_t place;
};

// The rule searched out spawn point by spawn point, as it reads: the nearest one of the name
// before the folder without settings, else the first one without, else the last one read.
std::vector<std::size_t> SearchedOut(const std::vector<GenexSpawn>& spawns,
                                     const std::vector<GenexFolder>& folders) {
    // Records which spawn points already got a folder's settings; it is kept across folders so a
    // later folder of the same name passes them over.
    std::vector<bool> extended(spawns.size());
    std::vector<std::size_t> result;
    for (const GenexFolder& f : folders) {
        auto named = [&](std::size_t i) {
            return spawns[i].name && platform::equalIgnoringCase(spawns[i].name, f.name);
        };
        std::size_t target = SpawnExtensionMatch::kNone;
        // Scanning forward and keeping the last hit picks the highest free index before the
        // folder, which is the nearest one since spawns come in place order. For example, spawns A
        // at 0, 2 and 4 with a folder at 3 give index 1.
        for (std::size_t i = 0; i < spawns.size(); ++i)
            if (named(i) && !extended[i] && spawns[i].place < f.place)
                target = i;
        for (std::size_t i = 0; i < spawns.size() && target == SpawnExtensionMatch::kNone; ++i)
            if (named(i) && !extended[i])
                target = i;
        // Counting down from the end, the first hit is the last spawn point of the name, taken
        // even if already extended; it is still marked and returned, as in the case A0, B1, A2
        // whose third folder gets 2 again.
        for (std::size_t i = spawns.size(); i-- > 0 && target == SpawnExtensionMatch::kNone;)
            if (named(i))
                target = i;
        // kNone, when no spawn point has the name (a null name never matches), is pushed as the
        // result without touching the flags.
        if (target != SpawnExtensionMatch::kNone)
            extended[target] = true;
        result.push_back(target);
    }
    return result;
}

std::vector<std::size_t> MatchedInTurn(const std::vector<GenexSpawn>& spawns,
                                       const std::vector<GenexFolder>& folders) {
    SpawnExtensionMatch match;
    // Every spawn point must be added before any Match, each getting the next index from 0, which
    // the expectation checks.
    for (std::size_t i = 0; i < spawns.size(); ++i)
        EXPECT_EQ(match.AddSpawnPoint(spawns[i].name, spawns[i].place), i);
    std::vector<std::size_t> result;
    for (const GenexFolder& f : folders)
        result.push_back(match.Match(f.name, f.place));
    return result;
}

constexpr std::size_t kNoSpawnPoint = SpawnExtensionMatch::kNone;

} // namespace

TEST(SpawnExtensionMatchTest, EachFolderGoesToItsOwnSpawnPoint) {
    struct Case {
        const char* why;
        std::vector<GenexSpawn> spawns;
        std::vector<GenexFolder> folders;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        {"each folder right behind its spawn point",
         {{"A", 0}, {"A", 2}, {"A", 4}},
         {{"a", 3}, {"A", 5}},
         {1, 2}},
        {"folders after all spawn points go to the nearest free ones in turn",
         {{"Twin", 0}, {"TWIN", 1}, {"twin", 2}},
         {{"twin", 3}, {"twin", 4}},
         {2, 1}},
        {"none free before it: the first free one, which stands after it",
         {{"A", 2}, {"A", 3}},
         {{"A", 1}},
         {0}},
        {"a spawn point given settings ahead of its place is passed over later",
         {{"A", 2}, {"A", 4}},
         {{"A", 1}, {"A", 5}},
         {0, 1}},
        {"every one of the name has settings: the last one read",
         {{"A", 0}, {"B", 1}, {"A", 2}},
         {{"A", 3}, {"A", 4}, {"A", 5}},
         {2, 0, 2}},
        {"a name that no spawn point has", {{"A", 0}}, {{"B", 1}}, {kNoSpawnPoint}},
        {"a spawn point without a name", {{nullptr, 0}, {"A", 1}}, {{"", 2}, {"A", 3}}, {kNoSpawnPoint, 1}},
        {"names differ beyond letter case", {{"a-1", 0}, {"A_1", 1}}, {{"A-1", 2}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(MatchedInTurn(c.spawns, c.folders), c.expected);
        // Each case also runs the reference search, so the table and the reference rule cannot
        // drift apart.
        EXPECT_EQ(SearchedOut(c.spawns, c.folders), c.expected);
    }
}

// Levels of spawn points sharing a few names in any letter case, with folders anywhere among
// them: the matches are those of the rule searched out one spawn point at a time.
TEST(SpawnExtensionMatchTest, AgreesWithTheRuleSearchedOut) {
    static const char* const kNames[] = {"Nest", "NEST", "nest", "Gate", "gate", "Hive", nullptr};
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<GenexSpawn> spawns;
        std::vector<GenexFolder> folders;
        // Makes 1 to 40 places, about a third of them folders; a null name drawn for a folder
        // becomes "Lone", which no spawn point has, so kNone turns up too.
        const int children = 1 + static_cast<int>(random() % 40);
        for (int place = 0; place < children; ++place) {
            const char* name = kNames[random() % std::size(kNames)];
            if (random() % 3 == 0)
                folders.push_back({name ? name : "Lone", static_cast<std::size_t>(place)});
            else
                spawns.push_back({name, static_cast<std::size_t>(place)});
        }
        // Folders written after every spawn point, as other tools may write them.
        if (round % 2)
            for (int extra = static_cast<int>(random() % 4); extra > 0; --extra)
                folders.push_back({kNames[random() % 6], static_cast<std::size_t>(children + extra)});
        // Extra folders were pushed in falling place order; sorting by place (all places are
        // distinct) lets both sides meet the folders as a reader would.
        std::sort(folders.begin(), folders.end(),
                  [](const GenexFolder& a, const GenexFolder& b) { return a.place < b.place; });
        EXPECT_EQ(MatchedInTurn(spawns, folders), SearchedOut(spawns, folders));
    }
}
