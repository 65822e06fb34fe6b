#pragma once

// The text form of a hive file, close to the registry editor's export format:
//
//   Quillmere Registry Hive 1
//   ; comments start with a semicolon
//   "RootValue"=dword:00000001            values before the first key belong to the root
//   [Software]                             every key is listed, empty ones included
//   [Software\Maker\Program\Section]
//   @="default value"                      @ names the default value
//   "Text"="a \"quoted\"\\ line\n\x80"      REG_SZ ending in one zero byte
//   "Path"=expand:"%HOME%\\x"               REG_EXPAND_SZ ending in one zero byte
//   "Number"=dword:0000002a                 REG_DWORD of four bytes
//   "Blob"=hex:00,ff,10                     REG_BINARY
//   "Other"=hex(7):61,00,00                 any other type, or data not fitting the forms above
//   END
//
// Strings escape \\ \" \n \r \t and any other byte outside printable ASCII as \xHH; key names
// escape "%", "[", "]" and bytes outside printable ASCII as %HH. So every value round-trips
// byte for byte and the file stays plain ASCII. The closing END line tells a whole file from a
// truncated one; anything that does not follow this form makes the whole file unreadable.

#include "RegistryKey.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class HiveFile {
public:
    static constexpr std::string_view kMagic = "Quillmere Registry Hive 1";

    static std::string write(const RegistryKey& root, std::string_view hiveName);
    // The hive's root key (named "") or NULL with `error` set to a one-line reason.
    static std::unique_ptr<RegistryKey> parse(std::string_view text, std::string& error);
};

} // namespace platform
