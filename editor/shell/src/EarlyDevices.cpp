#include <QAccessible>
#include <QCoreApplication>
#include <platform/GfxSupport.h>
#include <platform/SoundSystem.h>
#include <shell/EarlyDevices.h>

namespace shell {

EarlyDevices::EarlyDevices() {
    // While the OpenGL driver loads, its thread holds the dynamic loader, which starting a
    // thread or loading a library waits for. The accessibility bridge starts a thread of its
    // own at the first widget text (the splash's): it is started before, and so is the sound
    // device's thread.
    if (QCoreApplication::instance())
        QAccessible::isActive();
    m_sound = platform::openSoundDeviceEarly();
    m_openGL = platform::gfx::startOpenGLEarly();
}

EarlyDevices::~EarlyDevices() {
    if (m_openGL)
        platform::gfx::finishOpenGLEarly();
    if (m_sound)
        platform::finishSoundDeviceEarly();
}

} // namespace shell
