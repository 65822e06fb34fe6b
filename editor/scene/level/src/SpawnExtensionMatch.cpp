#include <scene/level/SpawnExtensionMatch.h>

namespace scene {

std::string SpawnExtensionMatch::Fold(std::string_view name) {
    // As strcasecmp compares: ASCII letters fold, every other byte stands for itself.
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::size_t SpawnExtensionMatch::AddSpawnPoint(const char* name, std::size_t place) {
    const std::size_t number = m_points.size();
    m_points.push_back(Point{place});
    if (name)
        m_byName[Fold(name)].points.push_back(number);
    return number;
}

std::size_t SpawnExtensionMatch::Match(std::string_view name, std::size_t place) {
    const auto found = m_byName.find(Fold(name));
    if (found == m_byName.end())
        return kNone;
    Named& named = found->second;
    // Those of the name that stand before this folder and have no settings, nearest last. A
    // point given settings by an earlier folder that stood before it is passed over here.
    while (named.passed < named.points.size() && m_points[named.points[named.passed]].place < place) {
        const std::size_t point = named.points[named.passed++];
        if (!m_points[point].extended)
            named.open.push_back(point);
    }
    std::size_t target = kNone;
    if (!named.open.empty()) {
        target = named.open.back();
        named.open.pop_back();
    } else {
        // None before it is free: the first free one of the name, which stands after it.
        while (named.firstFree < named.points.size() && m_points[named.points[named.firstFree]].extended)
            ++named.firstFree;
        target = named.firstFree < named.points.size() ? named.points[named.firstFree] : named.points.back();
    }
    m_points[target].extended = true;
    return target;
}

} // namespace scene
