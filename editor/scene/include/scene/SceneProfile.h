#pragma once

#include <platform/Profile.h>

// The program's settings profile: maker "Brannock Software Development", program "Quillmere".
const platform::Profile& SceneProfile();
