#pragma once

#include "SoundBackend.h"

#include <memory>
#include <platform/SoundSystem.h>

namespace platform::sound {

// A device that plays nothing: it logs each operation to a SoundRecording and keeps the state
// a real device would have, so tests can check what reached it.
std::unique_ptr<SoundBackend> createRecordingBackend(SoundRecording& recording);

} // namespace platform::sound
