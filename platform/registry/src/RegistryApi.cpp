// The Win32 registry entry points over the current store (see Registry.h).

#include "RegistryBackend.h"
#include "RegistryHandleTable.h"

#include <algorithm>
#include <cstring>
#include <platform/Registry.h>
#include <string_view>

using platform::currentRegistryBackend;
using platform::Hive;
using platform::OpenKey;
using platform::RegistryHandleTable;
using platform::RegistryKey;
using platform::RegistryValue;

namespace {

using Path = std::vector<std::string>;

// Keeps only the requested bits that lie inside KEY_ALL_ACCESS. Each GENERIC_* right adds its
// KEY_* set, and GENERIC_ALL or MAXIMUM_ALLOWED grants every key right. The result is stored with
// the handle and checked later by readKey and writeKey.
REGSAM grantedAccess(REGSAM desired) {
    REGSAM access = desired & KEY_ALL_ACCESS;
    if (desired & GENERIC_READ)
        access |= KEY_READ;
    if (desired & GENERIC_WRITE)
        access |= KEY_WRITE;
    if (desired & GENERIC_EXECUTE)
        access |= KEY_EXECUTE;
    if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED))
        access |= KEY_ALL_ACCESS;
    return access;
}

// Splits "a\b\c" (one trailing "\" allowed) into its names.
LONG splitSubKey(LPCSTR subKey, Path& names) {
    names.clear();
    if (subKey == nullptr)
        return ERROR_SUCCESS;
    std::string_view text(subKey);
    if (!text.empty() && text.back() == '\\')
        text.remove_suffix(1);
    // Only the truly empty string means the handle's own key. A lone "\" has nothing left once the
    // trailing separator is dropped, and it is refused.
    if (text.empty())
        return subKey[0] == '\0' ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
    std::size_t start = 0;
    for (;;) {
        // find gives npos after the last separator, and min clamps that to the text's end, so the
        // last name runs to the end.
        const std::size_t end = std::min(text.find('\\', start), text.size());
        const std::string_view name = text.substr(start, end - start);
        // An empty name comes from a leading separator or from two separators in a row.
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        // Each name is limited to QM_REG_MAX_KEY_NAME characters. Breaking that limit gives a
        // different status from a malformed path.
        if (name.size() > QM_REG_MAX_KEY_NAME)
            return ERROR_INVALID_PARAMETER;
        names.emplace_back(name);
        if (end == text.size())
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

// The handle's key and the names below it in one path, within the depth limit.
LONG resolve(HKEY handle, LPCSTR subKey, OpenKey& key) {
    // Copies the handle's hive, path and access into key and appends the names. Nothing here
    // checks that the keys exist; callers walk the path under the backend's lock.
    if (!RegistryHandleTable::instance().find(handle, key))
        return ERROR_INVALID_HANDLE;
    Path names;
    if (const LONG status = splitSubKey(subKey, names); status != ERROR_SUCCESS)
        return status;
    // Depth counts from the hive root: a handle at depth 3 plus "a\b" gives 5.
    if (key.path.size() + names.size() > QM_REG_MAX_DEPTH)
        return ERROR_INVALID_PARAMETER;
    key.path.insert(key.path.end(), names.begin(), names.end());
    return ERROR_SUCCESS;
}

// Follows the first count names of the path from the root and stops at NULL on the first missing
// name. A count of 0 yields the root, and callers pass size minus one to reach a parent.
const RegistryKey* walk(const RegistryKey& root, const Path& path, std::size_t count) {
    const RegistryKey* key = &root;
    for (std::size_t i = 0; i < count && key; ++i)
        key = key->child(path[i]);
    return key;
}

RegistryKey* walk(RegistryKey& root, const Path& path, std::size_t count) {
    // The const overload does the walk. The cast only gives back the mutability that the caller's
    // root already has.
    return const_cast<RegistryKey*>(walk(static_cast<const RegistryKey&>(root), path, count));
}

// Reads the key of an open handle; a key deleted since it was opened gives ERROR_KEY_DELETED.
template <class Reader> LONG readKey(HKEY handle, REGSAM needed, Reader reader) {
    // Access is checked against the rights granted when the handle was opened, before the backend
    // is entered. The path is walked again inside the callback because the key may have been
    // deleted since.
    OpenKey open;
    if (!RegistryHandleTable::instance().find(handle, open))
        return ERROR_INVALID_HANDLE;
    if ((open.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return currentRegistryBackend()->read(open.hive, [&](const RegistryKey& root) -> LONG {
        const RegistryKey* key = walk(root, open.path, open.path.size());
        return key ? reader(*key) : ERROR_KEY_DELETED;
    });
}

template <class Writer> LONG writeKey(HKEY handle, REGSAM needed, Writer writer) {
    OpenKey open;
    if (!RegistryHandleTable::instance().find(handle, open))
        return ERROR_INVALID_HANDLE;
    if ((open.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // The writer sets changed only when it has modified the tree; writers that find nothing to do
    // leave it false.
    return currentRegistryBackend()->write(open.hive, [&](RegistryKey& root, bool& changed) -> LONG {
        RegistryKey* key = walk(root, open.path, open.path.size());
        return key ? writer(*key, changed) : ERROR_KEY_DELETED;
    });
}

// A NULL name and "" both name the default value.
std::string_view valueName(LPCSTR name) {
    return name ? std::string_view(name) : std::string_view();
}

// With data, *size is the buffer's capacity on entry. Too small a buffer copies nothing, sets
// *size to the needed bytes and returns ERROR_MORE_DATA: a 4-byte buffer for 10 bytes of data
// leaves *size at 10. Without data, only the type and the size are reported.
LONG copyValue(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD size) {
    const auto needed = static_cast<DWORD>(value.data.size());
    if (type)
        *type = value.type;
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed)
            std::memcpy(data, value.data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name with its terminator into a buffer of `*count` characters; `*count` becomes the
// name's length. Too small a buffer gives ERROR_MORE_DATA and is left alone.
LONG copyName(const std::string& name, LPSTR buffer, LPDWORD count) {
    // There must be room for the terminator: a name like "abc" needs *count of at least 4.
    if (name.size() >= *count)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *count = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Splits the 64-bit time into the FILETIME's low and high 32 bits. A NULL out pointer is ignored.
void toFileTime(std::uint64_t time, PFILETIME out) {
    if (out) {
        out->dwLowDateTime = static_cast<DWORD>(time);
        out->dwHighDateTime = static_cast<DWORD>(time >> 32);
    }
}

// Deletes the key at `target` (a subkey of the handle's key, or that key itself).
LONG deleteKey(HKEY hKey, LPCSTR lpSubKey, bool wholeTree) {
    OpenKey target;
    if (const LONG status = resolve(hKey, lpSubKey, target); status != ERROR_SUCCESS)
        return status;
    // resolve has already checked the handle. base is read again only so that, inside the lock, a
    // deleted base key gives ERROR_KEY_DELETED rather than ERROR_FILE_NOT_FOUND.
    OpenKey base;
    RegistryHandleTable::instance().find(hKey, base);
    return currentRegistryBackend()->write(target.hive, [&](RegistryKey& root, bool& changed) -> LONG {
        if (!walk(root, base.path, base.path.size()))
            return ERROR_KEY_DELETED;
        if (target.path.empty())
            return ERROR_ACCESS_DENIED; // a hive's root stays
        RegistryKey* parent = walk(root, target.path, target.path.size() - 1);
        RegistryKey* key = parent ? parent->child(target.path.back()) : nullptr;
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // Without wholeTree a key with subkeys is refused, while values alone do not block
        // deletion.
        if (!wholeTree && key->childCount() != 0)
            return ERROR_ACCESS_DENIED;
        parent->removeChild(target.path.back());
        // The parent's last-write time changes because its list of subkeys did.
        parent->touch();
        changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

// Existence is checked under the backend's read lock, and only then is a handle added. A NULL or
// empty subkey opens a new handle to the same key, and the options argument is ignored.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey key;
    if (const LONG status = resolve(hKey, lpSubKey, key); status != ERROR_SUCCESS)
        return status;
    OpenKey base;
    RegistryHandleTable::instance().find(hKey, base);
    const LONG status = currentRegistryBackend()->read(key.hive, [&](const RegistryKey& root) -> LONG {
        // Checking the base first tells a deleted base key (ERROR_KEY_DELETED) apart from a
        // missing subkey (ERROR_FILE_NOT_FOUND).
        if (!walk(root, base.path, base.path.size()))
            return ERROR_KEY_DELETED;
        return walk(root, key.path, key.path.size()) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (status != ERROR_SUCCESS)
        return status;
    // The rights come from samDesired alone and are not limited by the base handle's rights.
    key.access = grantedAccess(samDesired);
    *phkResult = RegistryHandleTable::instance().add(std::move(key));
    return ERROR_SUCCESS;
}

// With no subkey, hKey itself comes back rather than a new handle, so closing the result closes
// the caller's handle. Otherwise the key is opened with every right.
LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    if (lpSubKey == nullptr || lpSubKey[0] == '\0') {
        OpenKey key;
        if (!RegistryHandleTable::instance().find(hKey, key))
            return ERROR_INVALID_HANDLE;
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExA(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

// Unlike RegOpenKeyExA, this refuses a NULL subkey. The class, options and security arguments are
// ignored.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, const void*,
                        PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (const LONG status = resolve(hKey, lpSubKey, key); status != ERROR_SUCCESS)
        return status;
    OpenKey base;
    RegistryHandleTable::instance().find(hKey, base);
    const std::size_t baseDepth = base.path.size();

    // Most calls open a key that is there: find out without taking the writers' lock.
    LONG status = currentRegistryBackend()->read(key.hive, [&](const RegistryKey& root) -> LONG {
        if (!walk(root, base.path, baseDepth))
            return ERROR_KEY_DELETED;
        return walk(root, key.path, key.path.size()) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    // Stays "opened existing" unless the write below creates at least one key. A status of
    // ERROR_KEY_DELETED skips the write, since the base key is gone.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    // Missing, or the hive is unreadable (the write sets the bad file aside and starts anew).
    if (status != ERROR_SUCCESS && status != ERROR_KEY_DELETED) {
        status = currentRegistryBackend()->write(key.hive, [&](RegistryKey& root, bool& changed) -> LONG {
            RegistryKey* at = walk(root, base.path, baseDepth);
            if (!at)
                return ERROR_KEY_DELETED;
            std::size_t depth = baseDepth;
            // Descends through the keys that already exist. For a base at [Software] and path
            // [Software, A, B, C] with only A present, depth ends at 2, and B and C are created.
            while (depth < key.path.size() && at->child(key.path[depth]))
                at = at->child(key.path[depth++]);
            if (depth == key.path.size())
                return ERROR_SUCCESS; // another process created it meanwhile
            // KEY_CREATE_SUB_KEY on the base handle is checked only when something must be
            // created, so a handle without it can still open existing keys this way.
            if (!(base.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            for (; depth < key.path.size(); ++depth) {
                // Each new key and its parent get a fresh last-write time, since the parent's list
                // of subkeys changed.
                at->touch();
                at = &at->addChild(key.path[depth]);
                at->touch();
            }
            disposition = REG_CREATED_NEW_KEY;
            changed = true;
            return ERROR_SUCCESS;
        });
    }
    if (status != ERROR_SUCCESS)
        return status;
    key.access = grantedAccess(samDesired);
    *phkResult = RegistryHandleTable::instance().add(std::move(key));
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // A NULL or empty subkey goes to RegOpenKeyA, which hands back hKey itself.
    if (lpSubKey == nullptr || lpSubKey[0] == '\0')
        return RegOpenKeyA(hKey, lpSubKey, phkResult);
    return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr,
                           phkResult, nullptr);
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Predefined root handles are never removed from the table, and closing one always succeeds.
    if (RegistryHandleTable::isPredefined(hKey))
        return ERROR_SUCCESS;
    return RegistryHandleTable::instance().remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey) {
    // Only checks that the handle is known; the backend is not called.
    OpenKey key;
    return RegistryHandleTable::instance().find(hKey, key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
    // A data buffer without a size pointer is refused. Without data, only the type and the size
    // are reported.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return readKey(hKey, KEY_QUERY_VALUE, [&](const RegistryKey& key) -> LONG {
        const RegistryValue* value = key.value(valueName(lpValueName));
        return value ? copyValue(*value, lpType, lpData, lpcbData) : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    // The name's length is checked before the handle is looked up.
    const std::string_view name = valueName(lpValueName);
    if (name.size() > QM_REG_MAX_VALUE_NAME)
        return ERROR_INVALID_PARAMETER;
    // NULL data with a nonzero size is refused, while NULL with zero stores an empty value.
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    std::vector<BYTE> data(lpData, lpData + (lpData ? cbData : 0));
    return writeKey(hKey, KEY_SET_VALUE, [&](RegistryKey& key, bool& changed) -> LONG {
        const RegistryValue* old = key.value(name);
        // A value with the same type and bytes is left alone, so the key's write time stays and
        // changed stays false.
        if (old && old->type == dwType && old->data == data)
            return ERROR_SUCCESS;
        key.setValue(name, dwType, std::move(data));
        key.touch();
        changed = true;
        return ERROR_SUCCESS;
    });
}

// A missing value gives ERROR_FILE_NOT_FOUND and changes nothing.
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return writeKey(hKey, KEY_SET_VALUE, [&](RegistryKey& key, bool& changed) -> LONG {
        if (!key.removeValue(valueName(lpValueName)))
            return ERROR_FILE_NOT_FOUND;
        key.touch();
        changed = true;
        return ERROR_SUCCESS;
    });
}

// Reads the default value of the key or of a subkey, which is opened for query only and closed
// before returning. *lpcbData is a signed byte count, and a negative one is taken as 0.
LSTATUS RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, LONG* lpcbData) {
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    HKEY key = hKey;
    const bool ownKey = lpSubKey && lpSubKey[0] != '\0';
    if (ownKey) {
        if (const LONG status = RegOpenKeyExA(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
            status != ERROR_SUCCESS)
            return status;
    }
    DWORD type = REG_SZ;
    DWORD size = lpcbData ? static_cast<DWORD>(std::max<LONG>(*lpcbData, 0)) : 0;
    LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(lpData),
                                   lpcbData ? &size : nullptr);
    if (status == ERROR_FILE_NOT_FOUND) {
        // A key without a default value reads as the empty string.
        status = ERROR_SUCCESS;
        type = REG_SZ;
        // The empty string needs one byte for its terminator, so a zero-size buffer gets
        // ERROR_MORE_DATA and *lpcbData becomes 1.
        if (lpData && size < 1)
            status = ERROR_MORE_DATA;
        else if (lpData)
            lpData[0] = '\0';
        size = 1;
    } else if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
        // nothing to report beyond the status
    } else if (type != REG_SZ) {
        // A default value of any type other than REG_SZ gives ERROR_INVALID_DATA, and *lpcbData is
        // then left as it was.
        status = ERROR_INVALID_DATA;
    }
    if (lpcbData && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA))
        *lpcbData = static_cast<LONG>(size);
    if (ownKey)
        RegCloseKey(key);
    return status;
}

// Only REG_SZ is accepted and the final length argument is ignored: the stored size is strlen plus
// the zero byte. A missing subkey is created and opened with KEY_SET_VALUE only.
LSTATUS RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    HKEY key = hKey;
    const bool ownKey = lpSubKey && lpSubKey[0] != '\0';
    if (ownKey) {
        if (const LONG status =
                RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
            status != ERROR_SUCCESS)
            return status;
    }
    const LONG status = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                                       static_cast<DWORD>(std::strlen(lpData) + 1));
    if (ownKey)
        RegCloseKey(key);
    return status;
}

// An empty subkey deletes the handle's own key, if it has no subkeys; a hive root is refused.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return deleteKey(hKey, lpSubKey, false);
}

// With a subkey, that key goes along with everything below it. Without one, the handle's own key
// loses its values and subkeys but stays, and this needs KEY_SET_VALUE.
LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    if (lpSubKey && lpSubKey[0] != '\0')
        return deleteKey(hKey, lpSubKey, true);
    return writeKey(hKey, KEY_SET_VALUE, [&](RegistryKey& key, bool& changed) -> LONG {
        if (key.values().empty() && key.childCount() == 0)
            return ERROR_SUCCESS;
        key.clear();
        key.touch();
        changed = true;
        return ERROR_SUCCESS;
    });
}

// Subkeys are listed by position. An index past the end gives ERROR_NO_MORE_ITEMS, so callers
// count up from 0 until they get it. No class is stored, so lpClass always receives an empty
// string.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return readKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](const RegistryKey& key) -> LONG {
        if (dwIndex >= key.childCount())
            return ERROR_NO_MORE_ITEMS;
        const RegistryKey& child = key.childAt(dwIndex);
        // Both buffers are checked before anything is written, so copyName cannot fail here, and
        // too small a buffer leaves every output untouched.
        if (child.name().size() >= *lpcchName || (lpClass && *lpcchClass < 1))
            return ERROR_MORE_DATA;
        copyName(child.name(), lpName, lpcchName);
        if (lpClass) {
            lpClass[0] = '\0';
            *lpcchClass = 0;
        }
        toFileTime(child.lastWriteTime(), lpftLastWriteTime);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    // cchName is a local copy, so the name length written by RegEnumKeyExA is lost to the caller.
    return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    // The name is copied before the data. If the data buffer is too small, the name and
    // *lpcchValueName have already been written when ERROR_MORE_DATA comes back.
    return readKey(hKey, KEY_QUERY_VALUE, [&](const RegistryKey& key) -> LONG {
        if (dwIndex >= key.values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue& value = key.values()[dwIndex];
        if (const LONG status = copyName(value.name, lpValueName, lpcchValueName); status != ERROR_SUCCESS)
            return status;
        return copyValue(value, lpType, lpData, lpcbData);
    });
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    // Counts and longest lengths are found by scanning the key on every call. Lengths leave out
    // the terminator, and the class and security sizes are always 0.
    return readKey(hKey, KEY_QUERY_VALUE, [&](const RegistryKey& key) -> LONG {
        if (lpClass && *lpcchClass < 1)
            return ERROR_MORE_DATA;
        if (lpClass)
            lpClass[0] = '\0';
        if (lpcchClass)
            *lpcchClass = 0;
        // Subkeys "a" and "abcd" give a longest name of 4, and values of 2 and 10 bytes give a
        // longest data size of 10.
        std::size_t maxSubKey = 0, maxValueName = 0, maxValue = 0;
        for (std::size_t i = 0; i < key.childCount(); ++i)
            maxSubKey = std::max(maxSubKey, key.childAt(i).name().size());
        for (const RegistryValue& value : key.values()) {
            maxValueName = std::max(maxValueName, value.name.size());
            maxValue = std::max(maxValue, value.data.size());
        }
        if (lpcSubKeys)
            *lpcSubKeys = static_cast<DWORD>(key.childCount());
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubKey);
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = static_cast<DWORD>(key.values().size());
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = static_cast<DWORD>(maxValueName);
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = static_cast<DWORD>(maxValue);
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        toFileTime(key.lastWriteTime(), lpftLastWriteTime);
        return ERROR_SUCCESS;
    });
}
