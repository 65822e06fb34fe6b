#pragma once

#include "SoundBackend.h"

#include <memory>

namespace platform::sound {

// The real device: OpenAL Soft's default output (ALSOFT_DRIVERS chooses it). nullptr when no
// device can be opened.
std::unique_ptr<SoundBackend> openOpenAlBackend();

} // namespace platform::sound
