#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <platform/ModuleLoader.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// A scratch folder, removed with everything in it when the test ends.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string templ = (fs::temp_directory_path() / "qm-process-XXXXXX").string();
        path = ::mkdtemp(templ.data());
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Sets an environment variable for the life of the object.
struct ScopedEnv {
    std::string name;
    std::string old;
    bool had;
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        const char* v = std::getenv(name.c_str());
        had = v != nullptr;
        if (v)
            old = v;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

inline std::string echoProgram() {
    return platform::executableFolder() + "/process_argv_echo";
}

// What the stand-in program wrote: its folder and its argv.
struct EchoRecord {
    std::string folder;
    std::vector<std::string> argv;
};

inline bool readEcho(const fs::path& file, EchoRecord& record) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t pos = text.find('\n');
    if (pos == std::string::npos)
        return false;
    record.folder = text.substr(0, pos);
    ++pos;
    while (pos < text.size()) {
        const std::size_t colon = text.find(':', pos);
        if (colon == std::string::npos)
            return false;
        const std::size_t len = std::stoul(text.substr(pos, colon - pos));
        record.argv.push_back(text.substr(colon + 1, len));
        pos = colon + 1 + len + 1;
    }
    return true;
}

// For programs that are not waited for: the record once the file appears (at most ~10 s).
inline bool awaitEcho(const fs::path& file, EchoRecord& record) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(file))
            return readEcho(file, record);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
