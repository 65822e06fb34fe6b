#pragma once

// What the shell's tests share: a private runtime folder for the instance guard, a fresh
// registry, scripted prompts, the recording Direct3D backend and a modal runner that closes
// every dialog at once.

#include <QDialog>
#include <chrono>
#include <cstdlib>
#include <dialogs/ModalRunner.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <packwell/Packwell.h>
#include <platform/GfxSupport.h>
#include <platform/Profile.h>
#include <platform/Prompts.h>
#include <platform/RegistryStore.h>
#include <platform/ScriptedPrompts.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

struct ShellFixtureState {
    ShellFixtureState() {
        dir = std::filesystem::temp_directory_path() /
              ("qm-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
        std::filesystem::create_directories(dir);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        platform::ui::setPromptBackend(prompts);
        // The demo game is the game folder, as if chosen at an earlier start.
        platform::Profile(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME)
            .WriteProfileString("ZorFolder", "Current", QM_DEMO_GAME_DIR);
        dialogs::SetModalRunner([this](QDialog& d) {
            dialogsShown.push_back(d.windowTitle().toStdString());
            return IDCANCEL;
        });
    }
    ~ShellFixtureState() {
        dialogs::SetModalRunner(nullptr);
        platform::ui::setPromptBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    platform::ScopedMemoryRegistry registry;
    std::filesystem::path dir;
    std::shared_ptr<platform::ui::ScriptedPromptBackend> prompts;
    std::vector<std::string> dialogsShown;
};

// The lines a program started in the background wrote to `file`, once it has written them (the
// editor does not wait for the programs it starts); empty after five seconds without the file.
inline std::vector<std::string> AwaitLines(const std::filesystem::path& file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
