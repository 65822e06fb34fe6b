#pragma once

// Which spawn point a level's extended-settings folder (ZORGENEX) belongs to. The folder names
// its spawn point, compared without regard to case, and is written right behind it; names need
// not be unique. Among spawn points of the folder's name, it goes to the nearest one before it
// that has no settings yet, else to the first one without, else (every one of that name has
// settings already) to the last one read, the head of the loaded chain.
//
// Spawn points and folders are given in the order they stand in the level; each match costs
// the same however many spawn points share the level or the name, so a level of 100,000 spawn
// points with settings is matched in linear time.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scene {

class SpawnExtensionMatch {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The next spawn point read, at `place` among its siblings (places rise from call to call).
    // The name is not copied: it must stay as it is while matching goes on. A spawn point without
    // a name is never matched. Returns its number, counted from 0.
    std::size_t AddSpawnPoint(const char* name, std::size_t place);
    // The spawn point that the folder at `place` naming `name` belongs to (a number given by
    // AddSpawnPoint), which from now on counts as having settings; kNone when none has the name.
    // Folders come in rising places, after every spawn point has been added.
    std::size_t Match(std::string_view name, std::size_t place);

private:
    static constexpr std::uint32_t kNil = UINT32_MAX;
    struct Point {
        const char* name;
        std::size_t place;
        std::uint32_t nextOfName = kNil; // the next one read of the same name
        std::uint32_t belowOpen = kNil;  // the one below it on its name's stack of open ones
        bool extended = false;
    };
    // The spawn points of one name, linked through their points in the order they were read.
    struct Named {
        std::uint32_t first, last;
        std::uint32_t notPassed;      // the first not yet standing before a folder matched
        std::uint32_t firstFree;      // none before this one is free of settings
        std::uint32_t openTop = kNil; // passed and without settings, the nearest on top
    };
    // Names compared as strcasecmp compares them: ASCII letters fold, every other byte stands
    // for itself.
    struct FoldedHash {
        std::size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    // The spawn points by name, made at the first match: a level without extended settings
    // makes none.
    void IndexNames();

    std::vector<Point> m_points;
    std::vector<Named> m_named;
    bool m_indexed = false;
    std::unordered_map<std::string_view, std::uint32_t, FoldedHash, FoldedEqual> m_byName;
};

} // namespace scene
