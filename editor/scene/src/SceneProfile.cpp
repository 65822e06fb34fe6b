/*
 * Returns one profile object, built on first use and shared after.
 */
#include <scene/SceneProfile.h>

const platform::Profile& SceneProfile() {
    static const platform::Profile profile("Brannock Software Development", "Quillmere");
    return profile;
}
