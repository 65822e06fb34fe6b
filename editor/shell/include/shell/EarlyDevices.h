#pragma once

// The devices that do not need the window, started on threads of their own while the window
// system, the splash and the libraries come up: the OpenGL context with the renderer's shaders,
// and the sound device. The view's device set-up takes them over when it runs, in the order
// and with the messages it always had; one it never takes (start-up ended first, or no window)
// is given back when this object goes, after its thread has ended.

namespace shell {

class EarlyDevices {
public:
    EarlyDevices();
    ~EarlyDevices();
    EarlyDevices(const EarlyDevices&) = delete;
    EarlyDevices& operator=(const EarlyDevices&) = delete;

    bool openGLStarted() const { return m_openGL; }
    bool soundStarted() const { return m_sound; }

private:
    bool m_openGL = false;
    bool m_sound = false;
};

} // namespace shell
