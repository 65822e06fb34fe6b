#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <scene/ListLink.h>
#include <scene/items/Billboard.h>

class CSelectionItem;

inline constexpr std::uint32_t LIGHT_LOCAL_RUNTIME = 0x10;
inline constexpr std::uint32_t LIGHT_LOCAL_PRELIGHTING = 0x40;
inline constexpr std::uint32_t LIGHT_ENGINE_NONSPECULAR = 0x800;
inline constexpr std::size_t kStdLightBytes = 84;

// A point light of the level: a Direct3D 7 light with its device light number, shown in the
// panes as a "LightSource" billboard.
class CZorLight2 : public CListLink<CZorLight2>, public CBillboard {
public:
    CZorLight2();
    ~CZorLight2() override;

    virtual bool IsInBox(const float upper[3], const float lower[3]);
    // Switches the device light (runtime lights only; the camera light always takes part).
    virtual void Enable(bool on, bool force);
    // Moves the light (and its icon). The position is kept whether or not there is a device;
    // with one, the light is sent again.
    void SetPosition(const float position[3]) override;
    using CBillboard::SetPosition;
    virtual CSelectionItem* PickRay(const float corners[4][3], const float viewDirection[3],
                                    std::uint32_t modeFlags);
    virtual CSelectionItem* PickSegment(const float start[3], const float end[3], std::uint32_t modeFlags);

    void SetDevice(IDirect3DDevice7* device) override;
    void Render(const float eye[3], std::uint32_t viewFlags) override;
    void Animate(const float eye[3], std::uint32_t unused, std::uint32_t elapsed) override;
    void MoveBy(float dx, float dy, float dz) override;

    // Fills the light from an STDLIGHT payload and makes its billboard. False (nothing
    // changed) for a payload shorter than 84 bytes.
    bool ReadChunk(IDirect3DDevice7* device, const std::uint8_t* stdlight, std::size_t size);
    // The 84-byte STDLIGHT payload and a new unlinked STDLIGHT item.
    void EncodeChunk(std::uint8_t out[kStdLightBytes]) const;
    RIFITEM* WriteChunk(void* unused = nullptr) const;

    // The 0x00RRGGBB colour to write from the diffuse colour and the brightness. A brightness
    // of 0 has no colour to divide out: the colour last read is kept then.
    std::uint32_t ColourForWriting() const;
    // The range to write: the whole-number range while the float range still equals it,
    // otherwise the float range truncated and limited to 0..0xFFFFFFFF.
    std::uint32_t RangeForWriting() const;
    // d^2 < 9 * range^2, in double precision (no overflow for any range).
    bool WithinRangeOf(const float point[3]) const;

    std::uint32_t m_dwLocalFlags = 1;
    std::uint32_t m_dwEngineFlags = 7;
    std::uint32_t m_dwLightNumber = 0;
    std::uint32_t m_dwBrightness = 0;
    D3DLIGHT7 m_Light{};
    float m_vLightPosition[3] = {0, 0, 0};
    std::uint32_t m_dwRange = 0;
    bool m_bEnabled = false;
    // The colour word as read, for a light whose brightness gives no colour back.
    std::uint32_t m_dwColour = 0;
    // The set's camera light: switched whatever its local flags, and not counted as static.
    bool m_bCameraLight = false;

protected:
    void SendLight();
};

// The diffuse colour of a 0x00RRGGBB colour at a 16.16 brightness.
D3DCOLORVALUE LightColour(std::uint32_t rgb, std::uint32_t brightness);
