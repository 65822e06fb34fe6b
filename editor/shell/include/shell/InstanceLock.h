#pragma once

// The single-instance guard: a lock file named after "Quillmere2000" in the user's runtime
// folder ($XDG_RUNTIME_DIR, else a folder of the user's own below the temporary folder).
// Every running instance holds a shared lock on it; the guard "exists" while any other
// instance holds one, which a test for an exclusive lock finds out without waiting.

#include <string>

namespace shell {

class InstanceLock {
public:
    explicit InstanceLock(std::string name = "Quillmere2000");
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens the lock file. True when another instance already holds it (the question is
    // then the caller's); in both cases this instance takes its share once Hold() is called.
    bool OtherInstanceRunning();
    // Takes this instance's share; false when the lock file cannot be used at all.
    bool Hold();
    void Release();
    bool Held() const { return m_held; }
    const std::string& Path() const { return m_path; }

    // The folder the lock file lives in.
    static std::string LockFolder();

private:
    bool openFile();

    std::string m_name;
    std::string m_path;
    int m_fd = -1;
    bool m_held = false;
};

} // namespace shell
