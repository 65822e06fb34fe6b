#include <QAccessible>
#include <QCoreApplication>
#include <future>
#include <platform/GfxSupport.h>
#include <platform/SoundSystem.h>
#include <shell/EarlyDevices.h>

namespace shell {

EarlyDevices::EarlyDevices() {
    // While the OpenGL driver loads, its thread holds the dynamic loader, which starting a
    // thread or loading a library waits for. The accessibility bridge starts a thread of its
    // own at the first widget text (the splash's): it is started before.
    if (QCoreApplication::instance())
        QAccessible::isActive();
    // The sound device opens once the OpenGL thread is done: both want a processor while the
    // main thread works, and the device is needed only after the context. Its thread is
    // started first all the same, before the driver holds the loader.
    std::promise<void> openGLStarted;
    std::shared_future<void> openGLStartedNow = openGLStarted.get_future().share();
    m_sound = platform::openSoundDeviceEarly([openGLStartedNow] {
        openGLStartedNow.wait();
        platform::gfx::waitForOpenGLEarly();
    });
    m_openGL = platform::gfx::startOpenGLEarly();
    openGLStarted.set_value();
}

EarlyDevices::~EarlyDevices() {
    if (m_openGL)
        platform::gfx::finishOpenGLEarly();
    if (m_sound)
        platform::finishSoundDeviceEarly();
}

} // namespace shell
