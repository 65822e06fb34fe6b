#pragma once

// The registry as the system's code calls it: the Win32 Reg* entry points with their result
// codes, value types and access rights. Keys live in per-hive text files (see RegistryStore.h
// for where, and for the in-memory store used by tests).
//
// Behaviour follows the Windows NT family:
// - key and value names compare case-insensitively (ASCII letters) and keep the case they were
//   created with; "\" separates the keys of a path, a single trailing "\" is allowed;
// - a handle is a number checked against the table of open handles, never followed; a closed or
//   made-up handle gives ERROR_INVALID_HANDLE, a handle whose key was deleted ERROR_KEY_DELETED;
// - every buffer size the caller passes is honoured: a buffer too small gives ERROR_MORE_DATA
//   (with the needed size where Windows reports it) and nothing is written into it;
// - byte counts of strings include their terminating zero, character counts of names in
//   enumeration are passed in with room for the terminator and come back without it;
// - subkeys enumerate in Windows' order (names compared in upper case), values in the order
//   they were first set.
// Failures of the store itself: ERROR_REGISTRY_CORRUPT while a hive file cannot be read,
// ERROR_REGISTRY_IO_FAILED when a hive file cannot be written (the old file stays as it was).

#include <cstdint>
#include <platform/PlatformApi.h>
#include <platform/WinTypes.h>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPCBYTE = const BYTE*;

#ifndef QM_HAVE_FILETIME
#define QM_HAVE_FILETIME
// 100-nanosecond intervals since 1601-01-01 UTC, as Windows keeps times.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
#endif

// The predefined roots carry the values Windows gives them (sign-extended 32-bit numbers).
#define QM_PREDEFINED_HKEY(n)                                                                                \
    (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(n))))
#define HKEY_CLASSES_ROOT QM_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER QM_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QM_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS QM_PREDEFINED_HKEY(0x80000003u)

// Result codes (the system's error numbers).
#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif
#ifndef ERROR_OUTOFMEMORY
#define ERROR_OUTOFMEMORY 14L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef ERROR_NOACCESS
#define ERROR_NOACCESS 998L
#endif
#ifndef ERROR_REGISTRY_CORRUPT
#define ERROR_REGISTRY_CORRUPT 1015L
#endif
#ifndef ERROR_REGISTRY_IO_FAILED
#define ERROR_REGISTRY_IO_FAILED 1016L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Access rights.
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000L
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000L
#endif
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_WRITE
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_ALL
#define STANDARD_RIGHTS_ALL 0x001F0000L
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000L
#endif
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000L
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000L
#endif
#ifndef GENERIC_EXECUTE
#define GENERIC_EXECUTE 0x20000000L
#endif
#ifndef GENERIC_ALL
#define GENERIC_ALL 0x10000000L
#endif
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ                                                                                             \
    ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & (~SYNCHRONIZE))
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & (~SYNCHRONIZE))
#define KEY_EXECUTE ((KEY_READ) & (~SYNCHRONIZE))
#define KEY_ALL_ACCESS                                                                                       \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |  \
      KEY_NOTIFY | KEY_CREATE_LINK) &                                                                        \
     (~SYNCHRONIZE))

// Options and dispositions of RegCreateKeyExA.
#define REG_OPTION_RESERVED 0x00000000L
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Limits of names, as on Windows: a key name of at most 255 characters, a value name of at
// most 16383, keys at most 512 levels deep.
#define QM_REG_MAX_KEY_NAME 255
#define QM_REG_MAX_VALUE_NAME 16383
#define QM_REG_MAX_DEPTH 512

// Opens an existing key. lpSubKey NULL or "" opens a new handle to hKey's own key.
QM_EXPORT LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                PHKEY phkResult);
// The old form: full access; lpSubKey NULL or "" hands back hKey itself.
QM_EXPORT LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Opens a key, creating it and any missing keys above it. The class text and the security
// attributes are accepted and not kept; volatile keys are stored like the others.
QM_EXPORT LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                                  REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition);
QM_EXPORT LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
QM_EXPORT LSTATUS RegCloseKey(HKEY hKey);
// Every write reaches the hive file before it returns, so this only checks the handle.
QM_EXPORT LSTATUS RegFlushKey(HKEY hKey);

// lpValueName NULL or "" names the key's default value.
QM_EXPORT LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                   LPBYTE lpData, LPDWORD lpcbData);
QM_EXPORT LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                 const BYTE* lpData, DWORD cbData);
QM_EXPORT LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// The old forms working on the default value of a subkey (REG_SZ only; a key without a default
// value reads as the empty string).
QM_EXPORT LSTATUS RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, LONG* lpcbData);
QM_EXPORT LSTATUS RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);

// Deletes a key without subkeys (a key with subkeys gives ERROR_ACCESS_DENIED).
QM_EXPORT LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// Deletes a key with everything below it; lpSubKey NULL empties hKey's own key instead.
QM_EXPORT LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);

QM_EXPORT LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
QM_EXPORT LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
QM_EXPORT LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts and longest names of a key (lengths in characters without the terminator; the class
// text is always empty, the security descriptor size 0).
QM_EXPORT LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                   LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                   LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                   LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
