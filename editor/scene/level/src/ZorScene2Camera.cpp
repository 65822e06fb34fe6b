// The game-mode fly camera: thrust and velocity integration, the camera turn, and the choice
// of the module that holds the camera.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <platform/D3DX.h>
#include <scene/RenderContext.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace {

constexpr float kMaxThrust = 0.00001f;
constexpr float kSpeedThreshold2 = 0.000049f; // squared, before the speed factor
constexpr float kMaxSpeed = 0.007f;           // units per microsecond: 7 m/s
constexpr float kVelocityDamping = 0.0000045f;
constexpr float kThrustDamping = 0.000045f;

// The turn never brings the direction closer than this to straight up or down: there the
// right vector (the horizontal perpendicular) would vanish and the turn would be undefined.
const float kMaxElevation = 89.0f * 3.14159265358979f / 180.0f;

float Length(const float v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Scale(float v[3], float s) {
    for (int i = 0; i < 3; ++i)
        v[i] *= s;
}

bool Finite(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

std::uint64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

void CZorScene2::UpdateCameraMotion(std::uint32_t elapsed) {
    const bool thrustChanged = m_vThrust[0] != m_vPreviousThrust[0] || m_vThrust[1] != m_vPreviousThrust[1] ||
                               m_vThrust[2] != m_vPreviousThrust[2];
    const float thrust = Length(m_vThrust);
    if (thrust > kMaxThrust)
        Scale(m_vThrust, kMaxThrust / thrust);
    const float t = static_cast<float>(elapsed);
    for (int i = 0; i < 3; ++i)
        m_vVelocity[i] += t * m_vThrust[i];
    const float speed2 =
        m_vVelocity[0] * m_vVelocity[0] + m_vVelocity[1] * m_vVelocity[1] + m_vVelocity[2] * m_vVelocity[2];
    // The speed factor moves the threshold only; the velocity is cut to the one top speed.
    if (speed2 > m_fSpeedFactor * kSpeedThreshold2)
        Scale(m_vVelocity, kMaxSpeed / std::sqrt(speed2));
    for (int i = 0; i < 3; ++i)
        m_vCameraPos[i] += t * m_vVelocity[i];
    Scale(m_vVelocity, std::max(0.0f, 1.0f - t * kVelocityDamping));
    if (!thrustChanged)
        Scale(m_vThrust, std::max(0.0f, 1.0f - t * kThrustDamping));
    std::copy(m_vThrust, m_vThrust + 3, m_vPreviousThrust);
}

void CZorScene2::SetMotionClock(MotionClock clock) {
    m_MotionClock = std::move(clock);
    m_bMotionClockStarted = false;
}

std::uint32_t CZorScene2::UpdateCameraMotionFromClock() {
    const std::uint64_t now = m_MotionClock ? m_MotionClock() : SteadyMicroseconds();
    std::uint64_t step = 0;
    if (m_bMotionClockStarted && now > m_qwLastMotionTime)
        step = now - m_qwLastMotionTime;
    m_qwLastMotionTime = now;
    m_bMotionClockStarted = true;
    // A pause longer than the step counter holds is taken as one full step.
    const auto elapsed = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, 0xFFFFFFFFu));
    UpdateCameraMotion(elapsed);
    return elapsed;
}

void TurnViewDirection(float direction[3], float yaw, float pitch) {
    if (!Finite(direction) || !std::isfinite(yaw) || !std::isfinite(pitch))
        return;
    const float length = Length(direction);
    if (length == 0.0f)
        return;
    D3DXVECTOR3 d(direction[0], direction[1], direction[2]);
    // At the vertical the horizontal perpendicular vanishes; any horizontal axis then serves.
    D3DXVECTOR3 right(-d.z, 0, d.x);
    if (std::hypot(d.x, d.z) <= length * 1e-6f)
        right = D3DXVECTOR3(1, 0, 0);
    D3DXVec3Normalize(&right, &right);
    D3DXVECTOR3 up;
    D3DXVec3Cross(&up, &d, &right);
    D3DXVec3Normalize(&up, &up);
    D3DXMATRIX yawMatrix, pitchMatrix, turn;
    D3DXMatrixRotationAxis(&yawMatrix, &up, yaw);
    D3DXMatrixRotationAxis(&pitchMatrix, &right, pitch);
    D3DXMatrixMultiply(&turn, &yawMatrix, &pitchMatrix);
    D3DXVECTOR3 turned, yawed;
    D3DXVec3TransformCoord(&turned, &d, &turn);
    D3DXVec3TransformCoord(&yawed, &d, &yawMatrix);

    // Keep the direction off the vertical and from going over it: past the limit, or when
    // the pitch carried it over the top (its heading reversed), the heading of the yawed
    // direction is kept and the elevation held at the limit, with the length unchanged.
    const float newLength = std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
    if (!std::isfinite(newLength) || newLength == 0.0f)
        return;
    float hx = yawed.x, hz = yawed.z;
    if (std::hypot(hx, hz) <= length * 1e-6f) {
        hx = right.z;
        hz = -right.x;
    }
    const float horizontal = std::hypot(turned.x, turned.z);
    const bool overTheTop = turned.x * hx + turned.z * hz < 0;
    const float elevation = std::atan2(turned.y, horizontal);
    if (overTheTop || horizontal <= newLength * 1e-6f || std::fabs(elevation) > kMaxElevation) {
        if (!overTheTop && horizontal > newLength * 1e-6f) {
            hx = turned.x;
            hz = turned.z;
        }
        const float h = std::hypot(hx, hz);
        const float e = std::copysign(kMaxElevation, turned.y);
        turned.x = hx / h * std::cos(e) * newLength;
        turned.z = hz / h * std::cos(e) * newLength;
        turned.y = std::sin(e) * newLength;
    }
    direction[0] = turned.x;
    direction[1] = turned.y;
    direction[2] = turned.z;
}

void CZorScene2::TurnCamera(float yaw, float pitch) {
    TurnViewDirection(m_vViewDir, yaw, pitch);
}

void CZorScene2::SetCurrentModule(CZorObject2* module) {
    m_pCurrentModule = module;
    if (module) {
        module->GetDrawnRegionBounds(m_vVisibleMax, m_vVisibleMin);
    } else {
        for (int a = 0; a < 3; ++a) {
            m_vVisibleMax[a] = -1000000.0f;
            m_vVisibleMin[a] = 1000000.0f;
        }
    }
    g_RenderContext.pRegionMax = m_vVisibleMax;
    g_RenderContext.pRegionMin = m_vVisibleMin;
}

// A camera on a face of a module's box (a doorway, a floor, a corner) stands in that module:
// only a strict test would leave it in none, and game mode would draw nothing. Where several
// boxes meet, the first of them in chain order holds it, whichever way the camera came there.
CZorObject2* CZorScene2::FirstModuleHoldingCamera() const {
    for (CZorObject2* m = m_pModules; m; m = m->m_pNext)
        if (m->HoldsPoint(m_vCameraPos))
            return m;
    return nullptr;
}

void CZorScene2::TrackCurrentModule() {
    if (!m_pCurrentModule)
        return;
    // Strictly inside the current module or a neighbour, that module is the one: a level's
    // module boxes meet only at their faces.
    CZorObject2* found = m_pCurrentModule->FindModuleAt(m_vCameraPos);
    // On a face several modules may hold the camera, and the current module knows only its
    // neighbours; a camera that jumped further (a Goto, a level opened with its start
    // elsewhere) is not among them either. The plain walk over every module finds both.
    if (!found)
        found = FirstModuleHoldingCamera();
    if (found && found != m_pCurrentModule)
        SetCurrentModule(found);
}

void CZorScene2::FindCurrentModule() {
    if (CZorObject2* module = FirstModuleHoldingCamera())
        SetCurrentModule(module);
}

void CZorScene2::MoveCameraTo(const float position[3]) {
    std::copy(position, position + 3, m_vCameraPos);
    FindCurrentModule();
}

std::string CZorScene2::GetCurrentModuleName() const {
    if (!m_pCurrentModule)
        return "lost : press 'R' to rescan";
    const char* name = m_pCurrentModule->GetName();
    return name ? name : "";
}
