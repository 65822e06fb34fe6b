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
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scene {

class SpawnExtensionMatch {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The next spawn point read, at `place` among its siblings (places rise from call to call).
    // A spawn point without a name is never matched. Returns its number, counted from 0.
    std::size_t AddSpawnPoint(const char* name, std::size_t place);
    // The spawn point that the folder at `place` naming `name` belongs to (a number given by
    // AddSpawnPoint), which from now on counts as having settings; kNone when none has the name.
    // Folders come in rising places, after every spawn point has been added.
    std::size_t Match(std::string_view name, std::size_t place);

private:
    struct Point {
        std::size_t place;
        bool extended = false;
    };
    // The spawn points of one name (folded to lower case), in the order they were read.
    struct Named {
        std::vector<std::size_t> points;
        std::size_t passed = 0;         // points[0, passed) stand before the last folder matched
        std::size_t firstFree = 0;      // none before this one is free of settings
        std::vector<std::size_t> open;  // those passed that have no settings, nearest last
    };
    static std::string Fold(std::string_view name);

    std::vector<Point> m_points;
    std::unordered_map<std::string, Named> m_byName;
};

} // namespace scene
