#pragma once

#include <array>
#include <filesystem>
#include <string>

// Copies the fourteen billboard icons out of Hidebank, loaded by name through the module
// loader exactly as the editor loads it, into a folder: one DDS file per type name and a
// PNG sheet showing every icon with its smaller mip levels.
class IconDump {
public:
    // The type names in the order the editor loads them.
    static const std::array<const char*, 14> kTypeNames;
    static constexpr const char* kSheetName = "icons.png";

    // Writes "<type name>.dds" for each type and the sheet into `folder` (created when
    // missing), each file whole or not at all. A FIFO or a device under one of the names stops
    // it before anything is written. Throws std::runtime_error naming the file that failed and
    // the system's reason. Drawing the sheet's labels needs a QGuiApplication.
    static void write(const std::filesystem::path& folder);
};
