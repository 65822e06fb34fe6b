#pragma once

#include <memory>
#include <platform/ScriptedPrompts.h>
#include <stdexcept>

// Installs a scripted prompt backend for one test; an unexpected prompt throws, so the test
// fails at the call that showed it.
struct ScriptedPrompts {
    std::shared_ptr<platform::ui::ScriptedPromptBackend> backend =
        std::make_shared<platform::ui::ScriptedPromptBackend>();
    ScriptedPrompts() {
        backend->setFailureHandler([](const std::string& why) { throw std::logic_error(why); });
        platform::ui::setPromptBackend(backend);
    }
    ~ScriptedPrompts() { platform::ui::setPromptBackend(nullptr); }
    platform::ui::ScriptedPromptBackend* operator->() { return backend.get(); }
};
