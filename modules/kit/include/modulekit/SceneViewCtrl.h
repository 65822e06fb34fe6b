#pragma once

// C3DSceneViewCtrl: one polygon group of a selected-polygon set in 3D, lit by one directional
// light, textured with the group's images, turned with the left mouse button and zoomed with
// the right one. The texture studio outlines the polygon being edited in it; the object
// gallery uses a variant (other profile section, camera side, depth test and light).
//
// Painting only asks for a render; several requests before the render runs collapse into one.
// The control renders through the Direct3D layer into an off-screen target and shows the
// presented picture, so it works the same headless.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <modulekit/PolySetCopy.h>
#include <platform/D3DU.h>
#include <platform/D3DX.h>
#include <unordered_map>
#include <vector>

class C3DSceneViewCtrl : public QWidget {
public:
    enum class Variant { TextureStudio, ObjectGallery };

    explicit C3DSceneViewCtrl(Variant variant = Variant::TextureStudio, QWidget* parent = nullptr);
    ~C3DSceneViewCtrl() override;
    C3DSceneViewCtrl(const C3DSceneViewCtrl&) = delete;
    C3DSceneViewCtrl& operator=(const C3DSceneViewCtrl&) = delete;

    // Makes the control over `placeholder` (same place, size and object name) and sets up
    // Direct3D. False when the placeholder has no parent.
    bool CreateFromItem(QWidget* placeholder);
    // Sets up Direct3D for the control's present size (CreateFromItem calls it).
    void SetupDirect3D();

    // Shows the group: the camera at (0, 0, 2 x its largest absolute coordinate as placed; the
    // gallery's at minus that) and the rotation back to identity. The group is placed in front
    // of the camera first (ViewingFrame).
    void SetPolyGroup(POLYGROUP* group);
    void SetHighlightPolygon(POLYREC* polygon);
    void SetTextureAlpha(std::uint32_t alpha);
    bool ChooseBackColor();
    bool ChooseLightColor();

    // Renders at once (the posted render of a paint, run synchronously).
    void Render();
    // What the control shows now: the last presented frame.
    QImage Picture() const { return m_picture; }

    Variant GetVariant() const { return m_variant; }
    POLYGROUP* GetGroup() const { return m_pGroup; }
    POLYREC* GetHighlight() const { return m_pHighlight; }
    const float* GetCameraPosition() const { return m_vCamera; }
    const D3DXMATRIX& GetRotation() const { return m_matRotation; }
    const D3DXMATRIX& GetFrame() const { return m_matFrame; }
    std::uint32_t GetBackColor() const { return m_dwBackColor; }
    const float* GetLightColor() const { return m_fLightColor; }
    std::uint32_t GetTextureAlpha() const { return m_nTextureAlpha; }
    std::size_t TextureCount() const { return m_ImageTextures.size(); }

    // The Z-sort flag: set by the owner, read at every render.
    bool m_bZSort = false;
    // Told of every group the control is given to show (NULL included), after it took it.
    std::function<void(POLYGROUP*)> onPolyGroup;

    // Where the camera goes for a group: 2 x its largest absolute vertex coordinate, as the
    // view places it, along the view axis (negative for the gallery). A group whose vertices
    // are all at the origin (or that holds no usable coordinate) keeps a camera away from it.
    static float CameraDistanceForGroup(const POLYGROUP* group, Variant variant);
    // Where a group is put before its rotation: the middle of its bounds at the origin, its
    // fronts (the side (b - a) x (c - a) points to; their mean, or the largest polygon's where
    // they cancel) turned towards the camera (+z for the studio, -z for the gallery), and the
    // game's downward y turned up.
    static D3DXMATRIX ViewingFrame(const POLYGROUP* group, Variant variant);
    static D3DXMATRIX Identity();
    // The painter's order of the sorted path: indexes of the group's polygons from the farthest
    // to the nearest for a camera at (0, 0, cameraZ), each polygon keyed by its farthest corner.
    // Back-facing single-sided polygons (after the first) are left out as they are not drawn.
    static std::vector<std::uint32_t> PainterOrder(const POLYGROUP& group, const D3DXMATRIX& rotation,
                                                   float cameraZ);
    // Copies a 24-bit top-down bitmap into a locked texture of the format it actually has,
    // never past either side's rows or columns. False for a format it cannot write.
    static bool CopyBitmapToTexture(const class CDibBitmap& bitmap, const DDSURFACEDESC2& desc,
                                    std::uint32_t alpha);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ReadSettings();
    void WriteSettings() const;
    void PostRender();
    void SetupProjection();
    void RebuildTextures();
    void ReleaseTextures();
    void CreateWhiteTexture();
    IDirectDrawSurface7* TextureOf(const POLYREC& polygon) const;
    void DrawDepthBuffered(IDirect3DDevice7* device);
    void DrawSorted(IDirect3DDevice7* device);
    void DrawOutline(IDirect3DDevice7* device, const POLYREC& polygon, const D3DXMATRIX* rotation);
    void SetPolygonMaterial(IDirect3DDevice7* device);
    const char* Section() const;
    // What the group is drawn with: the frame, then the rotation.
    D3DXMATRIX World() const;

    Variant m_variant;
    std::unordered_map<const POLYIMAGE*, IDirectDrawSurface7*> m_ImageTextures;
    std::uint32_t m_nTextureAlpha = 200;
    std::uint32_t m_dwBackColor = 0;
    float m_fLightColor[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    float m_vCamera[3] = {0, 0, 100};
    D3DXMATRIX m_matProjection{};
    D3DXMATRIX m_matRotation{};
    D3DXMATRIX m_matFrame{};
    IDirectDrawSurface7* m_pWhiteTexture = nullptr;
    POLYREC* m_pHighlight = nullptr;
    POLYGROUP* m_pGroup = nullptr;
    ID3DUDirect3DContext* m_pContext = nullptr;
    QPoint m_ptLast;
    QImage m_picture;
    bool m_bRenderPosted = false;
};
