/*
 * Keeps a registry key tree in memory. Subkeys sit in a vector sorted by upper-cased name and are
 * found by binary search. Values keep their first-set order in a vector, with a hash map from
 * folded name to position beside it, and every value change must keep the two in step. Subkeys are
 * owned through unique_ptr, so clone copies the whole subtree one key at a time.
 */
#include "RegistryKey.h"

#include <algorithm>
#include <chrono>
#include <platform/GamePaths.h>

namespace platform {

// m_folded is declared after m_name, so it is initialized afterwards and foldName reads the name
// already moved in.
RegistryKey::RegistryKey(std::string name) : m_name(std::move(name)), m_folded(foldName(m_name)) {}

std::string RegistryKey::foldName(std::string_view name) {
    return asciiUpperCase(name);
}

bool RegistryKey::sameName(std::string_view a, std::string_view b) {
    return equalIgnoringCase(a, b);
}

std::vector<std::unique_ptr<RegistryKey>>::const_iterator
RegistryKey::lowerBound(std::string_view folded) const {
    // Compares folded forms, so "Maker" and "MAKER" land at the same place; answers the first
    // child not less than the name, which is also where a new one belongs.
    return std::lower_bound(m_children.begin(), m_children.end(), folded,
                            [](const std::unique_ptr<RegistryKey>& key, std::string_view name) {
                                return std::string_view(key->m_folded) < name;
                            });
}

const RegistryKey* RegistryKey::child(std::string_view name) const {
    const std::string folded = foldName(name);
    auto it = lowerBound(folded);
    if (it != m_children.end() && (*it)->m_folded == folded)
        return it->get();
    return nullptr;
}

RegistryKey* RegistryKey::child(std::string_view name) {
    return const_cast<RegistryKey*>(static_cast<const RegistryKey*>(this)->child(name));
}

RegistryKey& RegistryKey::addChild(std::string name) {
    auto key = std::make_unique<RegistryKey>(std::move(name));
    // lowerBound answers a const_iterator; its distance from cbegin turns it into a mutable
    // position for insert. No lookup is done here, so the name must be new as the header requires.
    auto it = m_children.begin() + (lowerBound(key->m_folded) - m_children.cbegin());
    return **m_children.insert(it, std::move(key));
}

RegistryKey& RegistryKey::appendChildUnsorted(std::string name) {
    m_children.push_back(std::make_unique<RegistryKey>(std::move(name)));
    return *m_children.back();
}

void RegistryKey::sortChildren() {
    // stable_sort keeps names that fold alike in the order they were appended.
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const std::unique_ptr<RegistryKey>& a, const std::unique_ptr<RegistryKey>& b) {
                         return a->m_folded < b->m_folded;
                     });
}

bool RegistryKey::removeChild(std::string_view name) {
    const std::string folded = foldName(name);
    auto it = lowerBound(folded);
    if (it == m_children.end() || (*it)->m_folded != folded)
        return false;
    m_children.erase(it);
    return true;
}

const RegistryValue* RegistryKey::value(std::string_view name) const {
    const auto it = m_valueIndex.find(foldName(name));
    // The map holds positions, not pointers, so growth of m_values does not spoil lookups.
    return it == m_valueIndex.end() ? nullptr : &m_values[it->second];
}

void RegistryKey::setValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
    // A new name is mapped to the index it is about to get: with 3 values it maps to 3, and
    // push_back then fills place 3. An existing entry keeps the case of its first name; only type
    // and data change.
    const auto [it, added] = m_valueIndex.try_emplace(foldName(name), m_values.size());
    if (!added) {
        RegistryValue& value = m_values[it->second];
        value.type = type;
        value.data = std::move(data);
        return;
    }
    m_values.push_back(RegistryValue{std::string(name), type, std::move(data)});
}

bool RegistryKey::removeValue(std::string_view name) {
    const auto it = m_valueIndex.find(foldName(name));
    if (it == m_valueIndex.end())
        return false;
    // After erasing place 2 of 5, the entries at 3 and 4 become 2 and 3, so every index above the
    // removed place drops by one in one pass over the map.
    const std::size_t place = it->second;
    m_valueIndex.erase(it);
    m_values.erase(m_values.begin() + std::ptrdiff_t(place));
    for (auto& [folded, index] : m_valueIndex)
        if (index > place)
            --index;
    return true;
}

void RegistryKey::clear() {
    m_values.clear();
    m_valueIndex.clear();
    m_children.clear();
}

std::uint64_t RegistryKey::currentFileTime() {
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr std::uint64_t epochOffset = 11644473600ull;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Whole 100 ns ticks since 1970; adding the offset in ticks (11644473600 × 10,000,000 =
    // 116444736000000000) moves the origin to 1601.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return epochOffset * 10000000ull + static_cast<std::uint64_t>(ticks);
}

void RegistryKey::touch() {
    m_lastWrite = currentFileTime();
}

std::unique_ptr<RegistryKey> RegistryKey::clone() const {
    // The index is copied with the values because the copy's vector holds the same order, so the
    // same positions stay valid.
    auto copy = std::make_unique<RegistryKey>(m_name);
    copy->m_values = m_values;
    copy->m_valueIndex = m_valueIndex;
    copy->m_lastWrite = m_lastWrite;
    copy->m_children.reserve(m_children.size());
    for (const auto& child : m_children)
        copy->m_children.push_back(child->clone());
    return copy;
}

bool RegistryKey::sameContent(const RegistryKey& other) const {
    // Children are compared by position, which works because both lists are sorted by folded name;
    // the value index and the times are left out.
    if (m_name != other.m_name || m_values != other.m_values || m_children.size() != other.m_children.size())
        return false;
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->sameContent(*other.m_children[i]))
            return false;
    return true;
}

} // namespace platform
