#pragma once

#include "RegistryBackend.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct stat;

namespace platform {

// The hives as text files in the registry folder (see RegistryStore.h). Each access compares
// the file with the copy read last and reads it again when another process replaced it; each
// write takes the folder's lock file for the hive, reads the latest file, applies the change
// and replaces the file through a temporary file in the same folder (written, synced, renamed).
class FileRegistryBackend final : public RegistryBackend {
public:
    LONG read(Hive hive, const Reader& reader) override;
    LONG write(Hive hive, const Writer& writer) override;

    static std::string folder();
    // What the user should be told since the last call (a hive file that cannot be used, where
    // it was kept aside), oldest first.
    static std::vector<std::string> takeNotices();
    static const char* hiveName(Hive hive);
    static std::string hiveFileName(Hive hive);

private:
    struct Signature {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        bool operator==(const Signature&) const = default;
    };
    struct Cache {
        bool loaded = false;
        bool corrupt = false;
        Signature signature;
        std::unique_ptr<RegistryKey> root;
        Signature reportedCorrupt;
        bool haveReportedCorrupt = false;
    };

    static Signature signatureOf(const struct stat& st);
    // Brings the cache up to date with the file: ERROR_SUCCESS, ERROR_REGISTRY_CORRUPT or
    // ERROR_REGISTRY_IO_FAILED.
    LONG refresh(const std::string& path, Cache& cache);
    void reportWriteFailure(const std::string& path, const std::string& what);

    std::mutex m_mutex;
    std::map<std::string, Cache> m_caches; // by file path
    std::set<std::string> m_reportedWriteFailures;
};

} // namespace platform
