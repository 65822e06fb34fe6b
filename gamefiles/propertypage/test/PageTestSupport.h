#pragma once

#include "ScopedEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <packwell/FflArchive.h>
#include <string>
#include <utility>
#include <vector>

// Archives and folders for the page's tests, made by the archive classes themselves.

namespace pagetest {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "qm-page-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Writes an archive holding `entries` (name, size) in this order, with bytes of the sizes.
inline void writeArchive(const fs::path& file,
                         const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    CFFLArchive archive(file.string());
    for (const auto& [name, size] : entries) {
        std::vector<std::uint8_t> bytes(size, static_cast<std::uint8_t>(name.size()));
        archive.add(name, bytes);
    }
    if (entries.empty()) {
        // An archive without entries is never "modified"; its image is written directly.
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(archive.buildImage(image));
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        return;
    }
    ASSERT_EQ(archive.writeIfModified(), 0u);
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Sets an environment variable for one scope and puts the old value back.
using qmtest::ScopedEnv;

// English messages whatever the machine's locale.
struct EnglishLocale {
    ScopedEnv all{"LC_ALL", "C"};
    ScopedEnv messages{"LC_MESSAGES", nullptr};
    ScopedEnv lang{"LANG", nullptr};
};

} // namespace pagetest
