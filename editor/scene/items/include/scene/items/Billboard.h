#pragma once

#include <cstdint>
#include <memory>
#include <platform/D3DX.h>
#include <scene/BoundedObject.h>
#include <scene/NamedObject.h>

// The textured icon square of every placed item without geometry of its own: position, a
// quad of four (six when two-sided) vertices in a vertex buffer, a world matrix, a 128 x 128
// texture copied from the icon surface of its type, and the selected and visible marks.
class CBillboard : public CNamedObject, public CBoundedObject {
public:
    CBillboard();
    ~CBillboard() override;

    // Builds the quad; the owner calls LoadTexture afterwards (or SetDevice). Always true.
    virtual bool Create(IDirect3DDevice7* device, const float position[3], std::uint32_t facingMode,
                        const char* typeName, float width, float height, bool twoSided, float spinSpeed,
                        std::uint32_t mipLevels);
    // Releases device, vertex buffer and texture; keeps the new device and rebuilds.
    virtual void SetDevice(IDirect3DDevice7* device);
    // Draws in an editor pane.
    virtual void Render(const float eye[3], std::uint32_t viewFlags);
    // Draws in game mode and advances the spin (elapsed: the frame's time step).
    virtual void Animate(const float eye[3], std::uint32_t unused, std::uint32_t elapsed);
    // Rebuilds the vertex buffer and the texture. Always true.
    virtual bool LoadTexture();
    virtual void SetMipMapLevel(std::uint32_t levels);
    // A click: the line through origin and origin + direction; returns the new selected state.
    virtual bool Select(const float origin[3], const float direction[3], std::uint32_t modeFlags);
    virtual void MoveBy(float dx, float dy, float dz);
    virtual void SetPosition(const float position[3]);
    // Goes through the vector form, so an owner that overrides that one sees both.
    virtual void SetPosition(float x, float y, float z);
    virtual bool SetSelected(bool selected);
    virtual bool SetVisible(bool visible);
    virtual bool IsVisible();
    virtual void FaceTowards(const float point[3]);

    // A rubber band given by its four corner points in order round the rectangle.
    bool HitTestSelectionVolume(const float corners[4][3], const float viewDirection[3],
                                std::uint32_t modeFlags);

    void RecalcBounds() override;
    // The billboard as a sphere of its radius against the line through start and end. A
    // segment of length zero has no direction and hits nothing.
    bool HitTestRay(const float start[3], const float end[3]) override;
    // Position inside the box, a face included.
    bool HitTestBox(const float upper[3], const float lower[3]) override;

    // Applies a selection mode (SEL_INTERSECT, SEL_ADD, SEL_SUBTRACT or replace) to a hit.
    bool ApplySelectionMode(bool hit, std::uint32_t modeFlags);

    float m_vPosition[3] = {0, 0, 0};
    std::uint32_t m_dwMipLevels = 0;
    IDirect3DVertexBuffer7* m_pVertexBuffer = nullptr;
    D3DXMATRIX m_matWorld;
    IDirect3DDevice7* m_pDevice = nullptr;
    std::unique_ptr<D3DVERTEX[]> m_pVertices;
    std::uint32_t m_dwVertexCount = 0;
    float m_fRadius = 0.0f;
    IDirectDrawSurface7* m_pTexture = nullptr;
    bool m_bTwoSided = false;
    std::uint32_t m_dwFacingMode = 0;
    float m_fHeight = 1.0f;
    float m_fWidth = 1.0f;
    float m_fSpinSpeed = 0.0f;
    float m_fSpinAngle = 0.0f;
    bool m_bInModule = true;
    const char* m_pszTypeName = nullptr;
    bool m_bSelected = false;
    bool m_bVisible = true;

private:
    void ReleaseDeviceObjects();
    void DrawQuad(bool highlighted);
};
