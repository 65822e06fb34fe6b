#pragma once

// One key of a hive in memory: its values in the order they were first set and its subkeys
// sorted as Windows enumerates them (names compared in upper case).

#include <cstdint>
#include <memory>
#include <platform/WinTypes.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;

    bool operator==(const RegistryValue&) const = default;
};

class RegistryKey {
public:
    explicit RegistryKey(std::string name = {});
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // ASCII letters folded to upper case: the form names are compared and sorted in.
    static std::string foldName(std::string_view name);
    static bool sameName(std::string_view a, std::string_view b);

    const std::string& name() const { return m_name; }

    std::size_t childCount() const { return m_children.size(); }
    const RegistryKey& childAt(std::size_t index) const { return *m_children[index]; }
    RegistryKey* child(std::string_view name);
    const RegistryKey* child(std::string_view name) const;
    // Adds a subkey that does not exist yet and answers it.
    RegistryKey& addChild(std::string name);
    bool removeChild(std::string_view name);
    // For a reader that adds many subkeys in any order: appends without keeping the order (the
    // caller makes sure the name is new), and sorts them all once when done.
    RegistryKey& appendChildUnsorted(std::string name);
    void sortChildren();

    const std::vector<RegistryValue>& values() const { return m_values; }
    const RegistryValue* value(std::string_view name) const;
    // Replaces the data of an existing value in its place, or appends a new one. Values are
    // found by a hash of the folded name, so filling a key with n values costs n steps, not n².
    void setValue(std::string_view name, DWORD type, std::vector<BYTE> data);
    bool removeValue(std::string_view name);

    // Removes every value and subkey.
    void clear();

    // Time of the last change, as a Windows file time (100 ns since 1601).
    std::uint64_t lastWriteTime() const { return m_lastWrite; }
    void setLastWriteTime(std::uint64_t time) { m_lastWrite = time; }
    void touch();
    static std::uint64_t currentFileTime();

    std::unique_ptr<RegistryKey> clone() const;
    // Same names (case included), values and subkeys; times are not compared.
    bool sameContent(const RegistryKey& other) const;

private:
    std::vector<std::unique_ptr<RegistryKey>>::const_iterator lowerBound(std::string_view folded) const;

    std::string m_name;
    std::string m_folded;
    std::vector<RegistryValue> m_values;
    std::unordered_map<std::string, std::size_t> m_valueIndex; // folded name -> place in m_values
    std::vector<std::unique_ptr<RegistryKey>> m_children;      // sorted by m_folded
    std::uint64_t m_lastWrite = 0;
};

} // namespace platform
