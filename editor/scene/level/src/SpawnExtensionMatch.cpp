#include <scene/level/SpawnExtensionMatch.h>

namespace scene {

namespace {
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::size_t SpawnExtensionMatch::FoldedHash::operator()(std::string_view name) const {
    std::size_t hash = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(Folded(c))) * 1099511628211ull;
    return hash;
}

bool SpawnExtensionMatch::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

std::size_t SpawnExtensionMatch::AddSpawnPoint(const char* name, std::size_t place) {
    m_points.push_back(Point{name, place});
    m_indexed = false;
    return m_points.size() - 1;
}

void SpawnExtensionMatch::IndexNames() {
    m_byName.clear();
    m_named.clear();
    m_byName.reserve(m_points.size());
    for (std::uint32_t number = 0; number < m_points.size(); ++number) {
        // Made again after a spawn point was added late: the settings given so far stay given.
        m_points[number].nextOfName = m_points[number].belowOpen = kNil;
        const char* name = m_points[number].name;
        if (!name)
            continue;
        const auto [it, added] = m_byName.try_emplace(std::string_view(name), std::uint32_t(m_named.size()));
        if (added) {
            m_named.push_back(Named{number, number, number, number});
        } else {
            Named& named = m_named[it->second];
            m_points[named.last].nextOfName = number;
            named.last = number;
        }
    }
    m_indexed = true;
}

std::size_t SpawnExtensionMatch::Match(std::string_view name, std::size_t place) {
    if (!m_indexed)
        IndexNames();
    const auto found = m_byName.find(name);
    if (found == m_byName.end())
        return kNone;
    Named& named = m_named[found->second];
    // Those of the name that stand before this folder and have no settings, nearest on top. A
    // point given settings by an earlier folder that stood before it is passed over here.
    while (named.notPassed != kNil && m_points[named.notPassed].place < place) {
        Point& point = m_points[named.notPassed];
        if (!point.extended) {
            point.belowOpen = named.openTop;
            named.openTop = named.notPassed;
        }
        named.notPassed = point.nextOfName;
    }
    std::uint32_t target = named.openTop;
    if (target != kNil) {
        named.openTop = m_points[target].belowOpen;
    } else {
        // None before it is free: the first free one of the name, which stands after it.
        while (named.firstFree != kNil && m_points[named.firstFree].extended)
            named.firstFree = m_points[named.firstFree].nextOfName;
        target = named.firstFree != kNil ? named.firstFree : named.last;
    }
    m_points[target].extended = true;
    return target;
}

} // namespace scene
