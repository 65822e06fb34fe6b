#pragma once

// The texts of the scene's message boxes while an instance lives, each answered OK.

#include <gtest/gtest.h>
#include <scene/SceneMessage.h>
#include <string>
#include <vector>

namespace leveltest {

class SceneMessages {
public:
    SceneMessages() {
        m_previous = SetSceneMessageHook(
            [](void* context, const char* text, const char*, UINT) -> int {
                static_cast<std::vector<std::string>*>(context)->push_back(text);
                return 1; // OK
            },
            &m_texts);
    }
    ~SceneMessages() { SetSceneMessageHook(m_previous); }
    SceneMessages(const SceneMessages&) = delete;
    SceneMessages& operator=(const SceneMessages&) = delete;
    const std::vector<std::string>& texts() const { return m_texts; }
    // The one text that starts with `start`, or "" (with a failure) when there is not exactly one.
    std::string One(const std::string& start) const {
        std::vector<std::string> found;
        for (const std::string& text : m_texts)
            if (text.rfind(start, 0) == 0)
                found.push_back(text);
        EXPECT_EQ(found.size(), 1u) << start;
        return found.size() == 1 ? found.front() : std::string();
    }

private:
    std::vector<std::string> m_texts;
    SceneMessageHook m_previous = nullptr;
};

} // namespace leveltest
