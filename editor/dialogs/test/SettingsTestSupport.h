#pragma once

// The settings tests' ground: a fresh in-memory registry per test, a scripted prompt
// service that fails on any question a test did not expect, the built-in key table, and a
// way to confirm or cancel the settings dialog without running its event loop.

#include "TestPictures.h"

#include <QImage>
#include <QString>
#include <cstdlib>
#include <dialogs/HalvSettingsSheet.h>
#include <gtest/gtest.h>
#include <memory>
#include <platform/Prompts.h>
#include <platform/RegistryStore.h>
#include <platform/ScriptedPrompts.h>
#include <scene/SceneProfile.h>
#include <settings/KeyMappings.h>

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        ResetKeyMappings();
        platform::ui::setPromptBackend(prompts);
    }
    ~SettingsTest() override {
        platform::ui::setPromptBackend(nullptr);
        ResetKeyMappings();
    }
    static const platform::Profile& profile() { return SceneProfile(); }
    static int stored(const char* section, const char* entry, int fallback = -12345) {
        return int(profile().GetProfileInt(section, entry, fallback));
    }
    // OK as the dialog's button does it, then the store DoModal makes after IDOK.
    static void confirm(CHalvSettingsSheet& sheet) {
        sheet.OnOK();
        ASSERT_EQ(sheet.result(), IDOK) << "a page's values did not pass their check";
        sheet.ExchangeValues(FALSE);
    }
    static void open(CHalvSettingsSheet& sheet, int page = 0) {
        sheet.m_nCurPage = page;
        sheet.OnInitDialog();
    }

    platform::ScopedMemoryRegistry registry;
    std::shared_ptr<platform::ui::ScriptedPromptBackend> prompts =
        std::make_shared<platform::ui::ScriptedPromptBackend>();
};

inline void saveSettingsSnapshot(const QImage& image, const char* name) {
    KeepTestPicture(image, name);
}
