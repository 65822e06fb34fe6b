/*
 * A Qt widget that draws one polygon group through a windowed Direct3D context, whose present
 * callback hands back a QImage that paintEvent draws. The variant picks the camera side (+z for
 * the texture studio, -z for the object gallery), the depth clear and compare, material and
 * settings section. SetPolyGroup centres and turns the group with ViewingFrame, places the camera
 * from its size and rebuilds one texture per image; mouse drags then rotate it or move the camera.
 * Every change goes through PostRender, which coalesces requests into one Render drawing either
 * with the depth buffer or in painter order.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <modulekit/ModuleProfile.h>
#include <modulekit/PlaceholderSwap.h>
#include <modulekit/SceneViewCtrl.h>
#include <modulekit/SpecifyColorDlg.h>
#include <platform/WindowMessages.h>
#include <scene/DibBitmap.h>

namespace {

// Radians of yaw or pitch per pixel of left-button drag; ten pixels turn about 0.31 radians.
constexpr float kTurnPerPixel = 0.0314159f;
// Units the camera moves along z per pixel of right-button drag; ten pixels move it 1000 units.
constexpr float kZoomPerPixel = 100.0f;
// Side in texels of the white texture drawn on polygons that have no texture of their own.
constexpr DWORD kWhiteSize = 128;

D3DCOLORVALUE Colour(float r, float g, float b, float a) {
    return D3DCOLORVALUE{r, g, b, a};
}

D3DXVECTOR3 Transformed(const float* p, const D3DXMATRIX& m) {
    D3DXVECTOR3 in(p[0], p[1], p[2]), out;
    D3DXVec3TransformCoord(&out, &in, &m);
    return out;
}

// Width, height and format are passed by address, so the created surface may differ from what was
// asked for; callers read the real size back when they lock it.
IDirectDrawSurface7* CreateTexture(IDirect3DDevice7* device, DWORD width, DWORD height) {
    DWORD flags = D3DX_TEXTURE_NOMIPMAP, levels = 0;
    D3DX_SURFACEFORMAT format = D3DX_SF_A8R8G8B8;
    IDirectDrawSurface7* surface = nullptr;
    if (D3DXCreateTexture(device, &flags, &width, &height, &format, nullptr, &surface, &levels) != 0)
        return nullptr;
    return surface;
}

// Distance along the view axis of a camera at (0, 0, cameraZ) looking at the origin: it grows
// away from the camera whichever side of the origin the camera is on.
float DepthFromCamera(float z, float cameraZ) {
    // Example: with the camera at z = 100 a point at z = -20 is 120 away, and with the camera at z
    // = -100 a point at z = 20 is also 120 away.
    return cameraZ >= 0 ? cameraZ - z : z - cameraZ;
}

} // namespace

// Gallery defaults are set before ReadSettings, so they apply only where the profile holds no
// stored value.
C3DSceneViewCtrl::C3DSceneViewCtrl(Variant variant, QWidget* parent) : QWidget(parent), m_variant(variant) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is what
    // mouseMoveEvent acts on.
    setMouseTracking(false);
    D3DXMatrixIdentity(&m_matRotation);
    D3DXMatrixIdentity(&m_matFrame);
    D3DXMatrixIdentity(&m_matProjection);
    if (m_variant == Variant::ObjectGallery) {
        m_dwBackColor = 0x80;
        m_vCamera[2] = -100.0f;
    }
    ReadSettings();
}

// The colours are saved before the textures and then the white texture and context are released.
C3DSceneViewCtrl::~C3DSceneViewCtrl() {
    WriteSettings();
    ReleaseTextures();
    if (m_pWhiteTexture)
        m_pWhiteTexture->Release();
    if (m_pContext)
        m_pContext->Release();
}

const char* C3DSceneViewCtrl::Section() const {
    return m_variant == Variant::TextureStudio ? "TextureStudio" : "ObjectGallery";
}

// The current colour is passed as the default, so a missing key leaves the constructor's value in
// place.
void C3DSceneViewCtrl::ReadSettings() {
    const platform::Profile& profile = modulekit::ModuleProfile();
    m_dwBackColor = profile.GetProfileInt(Section(), "BackColor", int(m_dwBackColor));
    std::vector<BYTE> light;
    // The stored bytes must be exactly the size of the light colour array, the same raw float
    // layout WriteSettings stores.
    if (profile.GetProfileBinary(Section(), "LightColor", light) && light.size() == sizeof m_fLightColor) {
        float stored[4];
        std::memcpy(stored, light.data(), sizeof stored);
        // A stored value that is no colour would light the view with NaNs; it is ignored.
        if (std::all_of(stored, stored + 4, [](float c) { return std::isfinite(c); }))
            std::memcpy(m_fLightColor, stored, sizeof stored);
    }
}

void C3DSceneViewCtrl::WriteSettings() const {
    const platform::Profile& profile = modulekit::ModuleProfile();
    profile.WriteProfileInt(Section(), "BackColor", int(m_dwBackColor));
    // The floats are written as raw bytes, the layout ReadSettings expects back.
    profile.WriteProfileBinary(Section(), "LightColor", reinterpret_cast<const BYTE*>(m_fLightColor),
                               sizeof m_fLightColor);
}

bool C3DSceneViewCtrl::CreateFromItem(QWidget* placeholder) {
    if (!replacePlaceholder(*this, placeholder))
        return false;
    // The widget is shown before SetupDirect3D, which takes its window and its size.
    show();
    SetupDirect3D();
    return true;
}

void C3DSceneViewCtrl::SetupDirect3D() {
    // Any earlier context is released first, so this can run again to rebuild the view.
    ReleaseInterface(m_pContext);
    HWND window = platform::ui::hwndFromObject(this);
    // Width and height are at least 1, so a widget not yet laid out still gets a usable client
    // area.
    platform::gfx::setWindowClientSize(window, DWORD(std::max(1, width())), DWORD(std::max(1, height())));
    // On failure m_pContext stays null, and Render, resizeEvent and the texture code all do
    // nothing.
    if (!D3DUCreateContextWindowed(window, 1, 1, 0, true, &m_pContext) || !m_pContext)
        return;
    // Each presented frame is kept as an image and a repaint is queued; paintEvent is what puts it
    // on screen.
    platform::gfx::setPresentCallback(m_pContext, [this](const QImage& image) {
        m_picture = image;
        update();
    });
    m_pContext->SetClearColor(m_dwBackColor);
    // Paired with the depth compare in Render: the studio clears to 1 and keeps nearer-or-equal,
    // the gallery clears to 0 and keeps greater-or-equal.
    m_pContext->SetClearDepth(m_variant == Variant::TextureStudio ? 1.0f : 0.0f);
    SetupProjection();
    // The camera and rotation are reset, but m_matFrame keeps the current group's framing.
    m_vCamera[0] = m_vCamera[1] = 0;
    m_vCamera[2] = m_variant == Variant::TextureStudio ? 100.0f : -100.0f;
    D3DXMatrixIdentity(&m_matRotation);
    // Both texture steps need the context's device, so they run only after it exists.
    CreateWhiteTexture();
    RebuildTextures();
}

void C3DSceneViewCtrl::SetupProjection() {
    // Height over width, at least 1 each: 800 wide and 600 high gives 0.75, and a widget with no
    // size yet does not divide by zero.
    const float aspect = float(std::max(1, height())) / float(std::max(1, width()));
    const float nearPlane = m_variant == Variant::TextureStudio ? 1.01f : 0.001f;
    D3DXMatrixPerspectiveFov(&m_matProjection, 1.22f, aspect, nearPlane, 1000000.0f);
}

// Builds the fallback texture TextureOf returns; white modulated by the lit colour leaves only the
// material and light colour showing.
void C3DSceneViewCtrl::CreateWhiteTexture() {
    ReleaseInterface(m_pWhiteTexture);
    IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr;
    if (!device)
        return;
    m_pWhiteTexture = CreateTexture(device, kWhiteSize, kWhiteSize);
    // The reference from GetDevice is released once the texture has been made from it.
    device->Release();
    if (!m_pWhiteTexture)
        return;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (m_pWhiteTexture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == 0) {
        // The size actually created decides how much is written.
        for (DWORD y = 0; y < desc.dwHeight && desc.lpSurface; ++y)
            std::memset(static_cast<std::uint8_t*>(desc.lpSurface) + std::size_t(y) * desc.lPitch, 0xFF,
                        std::size_t(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8));
        m_pWhiteTexture->Unlock(nullptr);
    }
}

// Returns a z position for the camera: twice the largest absolute coordinate of the framed group,
// signed for the variant's side.
float C3DSceneViewCtrl::CameraDistanceForGroup(const POLYGROUP* group, Variant variant) {
    // Measured on the group as the view places it, so that the camera frames what it shows.
    const D3DXMATRIX frame = ViewingFrame(group, variant);
    float largest = 0;
    for (std::uint32_t p = 0; group && p < group->dwPolygonCount; ++p) {
        const POLYREC& polygon = group->pPolygons[p];
        for (std::uint32_t k = 0; polygon.pPositions && k < polygon.dwVertexCount; ++k) {
            const float* at = &polygon.pPositions[k * 3];
            if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2]))
                continue;
            const D3DXVECTOR3 placed = Transformed(at, frame);
            largest = std::max({largest, std::fabs(placed.x), std::fabs(placed.y), std::fabs(placed.z)});
        }
    }
    // All vertices at the origin would put the camera on the point it looks at.
    const float distance = largest > 0 && std::isfinite(largest) ? 2.0f * largest : 100.0f;
    // Example: a framed group reaching out to 5 on any axis gives 10, so the camera sits at z = 10
    // in the studio and z = -10 in the gallery.
    return variant == Variant::TextureStudio ? distance : -distance;
}

// In the gallery a null group clears the view without touching the camera, rotation or textures;
// the studio resets them even for a null group.
void C3DSceneViewCtrl::SetPolyGroup(POLYGROUP* group) {
    if (m_variant == Variant::ObjectGallery && !group) {
        m_pGroup = nullptr;
        if (onPolyGroup)
            onPolyGroup(nullptr);
        PostRender();
        return;
    }
    // Set before RebuildTextures, which reads the group to choose which images to load.
    m_pGroup = group;
    RebuildTextures();
    m_matFrame = ViewingFrame(group, m_variant);
    m_vCamera[0] = m_vCamera[1] = 0;
    // Framing comes first because the distance is measured on the group as the frame places it.
    m_vCamera[2] = CameraDistanceForGroup(group, m_variant);
    D3DXMatrixIdentity(&m_matRotation);
    // Listeners are told only after the view has been reset for the new group.
    if (onPolyGroup)
        onPolyGroup(group);
    PostRender();
}

// Row-vector order: the frame is applied first, then the mouse rotation, so drags spin the group
// about the middle of its bounds.
D3DXMATRIX C3DSceneViewCtrl::World() const {
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &m_matFrame, &m_matRotation);
    return world;
}

D3DXMATRIX C3DSceneViewCtrl::Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

D3DXMATRIX C3DSceneViewCtrl::ViewingFrame(const POLYGROUP* group, Variant variant) {
    // Both views are handed the polygons where their object keeps them: anywhere in its
    // coordinates, facing any way, with the game's y axis pointing down. Seen as they are from a
    // camera on the z axis looking at the origin they would be off to one side, edge-on, or seen
    // from behind (their fronts wind the way the view culls and face away from its light). So
    // the group is moved to have the middle of its bounds at the origin, turned to show its
    // fronts to the camera, and its y turned up as the game shows it, which also gives the
    // fronts the winding the view keeps.
    if (!group)
        return Identity();
    // Bounds start inverted, so the first finite corner sets both; if none is seen, low.x stays
    // above high.x and the identity is returned.
    D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    D3DXVECTOR3 sum(0, 0, 0), largest(0, 0, 0);
    float total = 0, largestArea = 0;
    for (std::uint32_t p = 0; p < group->dwPolygonCount; ++p) {
        const POLYREC& polygon = group->pPolygons[p];
        if (!polygon.pPositions)
            continue;
        auto corner = [&](std::uint32_t k) {
            const float* at = &polygon.pPositions[k * 3];
            return D3DXVECTOR3(at[0], at[1], at[2]);
        };
        bool finite = true;
        // One non-finite coordinate drops the whole polygon from both the bounds and the facing.
        for (std::uint32_t k = 0; k < polygon.dwVertexCount * 3; ++k)
            finite = finite && std::isfinite(polygon.pPositions[k]);
        if (!finite)
            continue;
        for (std::uint32_t k = 0; k < polygon.dwVertexCount; ++k) {
            const D3DXVECTOR3 at = corner(k);
            low = D3DXVECTOR3(std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z));
            high = D3DXVECTOR3(std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z));
        }
        // The front: the side (b - a) x (c - a) points to, summed over the polygon's fan, so
        // that its length is twice the polygon's area.
        D3DXVECTOR3 front(0, 0, 0);
        for (std::uint32_t k = 1; k + 1 < polygon.dwVertexCount; ++k) {
            const D3DXVECTOR3 a = corner(0), ab = corner(k) - a, ac = corner(k + 1) - a;
            D3DXVECTOR3 n;
            D3DXVec3Cross(&n, &ab, &ac);
            front = front + n;
        }
        const float area = D3DXVec3Length(&front);
        if (!std::isfinite(area))
            continue;
        sum = sum + front;
        total += area;
        if (area > largestArea) {
            largestArea = area;
            largest = front;
        }
    }
    // Also false when a bound is NaN, since any comparison with NaN fails.
    if (!(low.x <= high.x))
        return Identity();
    // The fronts' mean shows every polygon at a slant it can be seen at; where they cancel (the
    // two sides of a sheet, a floor with its ceiling) the largest polygon is shown from the front.
    D3DXVECTOR3 facing = D3DXVec3Length(&sum) > 0.25f * total ? sum : largest;
    // Example: two opposite faces of equal area give a sum of length 0 against a total of four
    // times that area, so the largest face decides; a single flat polygon's sum equals the total
    // and is used.
    const float length = D3DXVec3Length(&facing);
    facing = length > 0 ? facing * (1.0f / length) : D3DXVECTOR3(0, 0, 1);

    D3DXMATRIX centre, turn, upright, frame;
    // Translates the middle of the bounds to the origin; bounds from -2 to 6 on x give a shift of
    // -2.
    D3DXMatrixTranslation(&centre, -(low.x + high.x) * 0.5f, -(low.y + high.y) * 0.5f,
                          -(low.z + high.z) * 0.5f);
    // The studio's camera is on +z, the gallery's on -z.
    const D3DXVECTOR3 camera(0, 0, variant == Variant::TextureStudio ? 1.0f : -1.0f);
    // Axis = facing x camera and sine = its length; facing (1, 0, 0) with the studio camera gives
    // axis (0, -1, 0), sine 1, cosine 0, a quarter turn.
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &facing, &camera);
    const float sine = D3DXVec3Length(&axis), cosine = D3DXVec3Dot(&facing, &camera);
    // Facing lies along the camera axis, so the cross product gives no axis; only the facing-away
    // case needs a half turn.
    if (sine < 1e-6f) {
        D3DXMatrixIdentity(&turn);
        if (cosine < 0)
            D3DXMatrixRotationY(&turn, 3.14159265f); // facing away: half a turn about the vertical
    } else {
        axis = axis * (1.0f / sine);
        const float angle = std::atan2(sine, cosine);
        D3DXMatrixRotationAxis(&turn, &axis, angle);
        // Whichever way round the axis turns, the front must end up towards the camera.
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &facing, &turn);
        // The right rotation brings the front fully onto the camera direction, a dot product of 1,
        // which is never less than the starting cosine.
        if (D3DXVec3Dot(&turned, &camera) < cosine)
            D3DXMatrixRotationAxis(&turn, &axis, -angle);
    }
    // Mirrors y, which also reverses the screen winding of every polygon.
    D3DXMatrixScaling(&upright, 1, -1, 1);
    D3DXMatrixMultiply(&frame, &centre, &turn);
    D3DXMatrixMultiply(&frame, &frame, &upright);
    return frame;
}

// Only a pointer into the current group's polygons is outlined by DrawDepthBuffered, which
// compares addresses; DrawSorted outlines whatever is given.
void C3DSceneViewCtrl::SetHighlightPolygon(POLYREC* polygon) {
    m_pHighlight = polygon;
    RebuildTextures();
    PostRender();
}

void C3DSceneViewCtrl::SetTextureAlpha(std::uint32_t alpha) {
    // Clamped to a byte because the alpha is written into every texel, which is why the textures
    // are rebuilt.
    m_nTextureAlpha = std::min<std::uint32_t>(alpha, 255);
    RebuildTextures();
    PostRender();
}

bool C3DSceneViewCtrl::ChooseBackColor() {
    CSpecifyColorDlg dialog(this);
    dialog.m_dwColor = m_dwBackColor;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    m_dwBackColor = dialog.m_dwColor;
    // The context may not exist yet; the new colour is then applied when SetupDirect3D runs, and
    // WriteSettings saves it either way.
    if (m_pContext)
        m_pContext->SetClearColor(m_dwBackColor);
    PostRender();
    return true;
}

bool C3DSceneViewCtrl::ChooseLightColor() {
    CSpecifyColorDlg dialog(this);
    // Light values can lie outside 0 to 1, read from the profile or left above 1, so each is
    // clamped first; 0.5 becomes 127.
    auto byte = [](float c) { return std::uint32_t(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
    dialog.m_dwColor =
        0xFF000000u | byte(m_fLightColor[0]) << 16 | byte(m_fLightColor[1]) << 8 | byte(m_fLightColor[2]);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    // The light's fourth component is left as it was.
    m_fLightColor[0] = dialog.GetRed();
    m_fLightColor[1] = dialog.GetGreen();
    m_fLightColor[2] = dialog.GetBlue();
    PostRender();
    return true;
}

// Writes a bitmap whose rows hold three bytes per pixel in blue, green, red order into a locked
// surface, with the given alpha in every texel.
bool C3DSceneViewCtrl::CopyBitmapToTexture(const CDibBitmap& bitmap, const DDSURFACEDESC2& desc,
                                           std::uint32_t alpha) {
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    // Only two layouts are written: 32-bit with 8 bits per channel and 16-bit with 4 bits per
    // channel; any other returns false and leaves the surface as created.
    const bool wide = pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0x00FF0000u && pf.dwBBitMask == 0xFFu;
    const bool narrow = pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0x0F00u && pf.dwBBitMask == 0x000Fu;
    if ((!wide && !narrow) || !desc.lpSurface || desc.lPitch <= 0)
        return false;
    // Only the overlap of surface and bitmap is written, so a bitmap larger than the texture is
    // cut off.
    const std::uint32_t width = std::min(desc.dwWidth, bitmap.Width());
    const std::uint32_t height = std::min(desc.dwHeight, bitmap.Height());
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = bitmap.Row(y);
        auto* dest = static_cast<std::uint8_t*>(desc.lpSurface) + std::size_t(y) * std::size_t(desc.lPitch);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t b = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2];
            if (wide) {
                const std::uint32_t texel =
                    (alpha & 0xFF) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
                std::memcpy(dest + x * 4, &texel, 4);
            } else {
                // Each channel keeps its top four bits: alpha 200 becomes 12 and red 255 becomes
                // 15.
                const auto texel =
                    std::uint16_t(((alpha & 0xFF) >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
                std::memcpy(dest + x * 2, &texel, 2);
            }
        }
    }
    return true;
}

// Each surface is released once and the map emptied, so TextureOf falls back to white until the
// next rebuild.
void C3DSceneViewCtrl::ReleaseTextures() {
    for (auto& [image, surface] : m_ImageTextures)
        if (surface)
            surface->Release();
    m_ImageTextures.clear();
}

void C3DSceneViewCtrl::RebuildTextures() {
    ReleaseTextures();
    IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr;
    if (!device)
        return;
    // One surface per distinct image, keyed by the image's address; polygons sharing an image
    // share its texture.
    for (std::uint32_t p = 0; m_pGroup && p < m_pGroup->dwPolygonCount; ++p) {
        const POLYIMAGE* image = m_pGroup->pPolygons[p].pImage;
        // Images with no bitmap get no entry, so their polygons draw with the white texture.
        if (!image || !image->hBitmap || m_ImageTextures.count(image))
            continue;
        // Made at the image's stated size; CopyBitmapToTexture then fills only the part the bitmap
        // covers.
        IDirectDrawSurface7* surface = CreateTexture(device, image->dwWidth, image->dwHeight);
        if (!surface)
            continue;
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == 0) {
            CopyBitmapToTexture(*image->hBitmap, desc, m_nTextureAlpha);
            surface->Unlock(nullptr);
        }
        m_ImageTextures[image] = surface;
    }
    device->Release();
}

IDirectDrawSurface7* C3DSceneViewCtrl::TextureOf(const POLYREC& polygon) const {
    const auto found = polygon.pImage ? m_ImageTextures.find(polygon.pImage) : m_ImageTextures.end();
    // The white texture is returned for polygons without a built texture; it is null if that
    // texture could not be made.
    return found != m_ImageTextures.end() ? found->second : m_pWhiteTexture;
}

void C3DSceneViewCtrl::PostRender() {
    // Invalidations collapse: one render runs once the events already queued are handled.
    if (m_bRenderPosted)
        return;
    // Cleared at the start of Render, so a change made during or after a render schedules another
    // one.
    m_bRenderPosted = true;
    QTimer::singleShot(0, this, [this] { Render(); });
}

// Called again after each outline, since DrawOutline leaves its red material set.
void C3DSceneViewCtrl::SetPolygonMaterial(IDirect3DDevice7* device) {
    D3DMATERIAL7 material{};
    material.diffuse = Colour(1, 1, 1, 1);
    material.ambient = Colour(0.5f, 0.5f, 0.5f, 0.5f);
    if (m_variant == Variant::TextureStudio) {
        material.specular = Colour(0.8f, 0.8f, 0.8f, 1);
        material.power = 90;
    } else {
        material.specular = Colour(1, 1, 1, 1);
        material.power = 20;
    }
    device->SetMaterial(&material);
}

// Draws the group and presents the frame; presenting calls back with an image, which is what
// paintEvent draws.
void C3DSceneViewCtrl::Render() {
    m_bRenderPosted = false;
    if (!m_pContext)
        return;
    IDirect3DDevice7* device = m_pContext->GetDevice();
    // Without a device the view is still cleared and presented, so it shows the background colour.
    if (!device) {
        m_pContext->Clear(3);
        m_pContext->Present(0);
        return;
    }
    const bool studio = m_variant == Variant::TextureStudio;
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dvPosition = D3DVECTOR{0, 0, studio ? 100000.0f : -100000.0f};
    // Directional light pointing from the camera's side towards the origin, where the framed group
    // sits.
    light.dvDirection = D3DVECTOR{0, 0, studio ? -1.0f : 1.0f};
    light.dcvDiffuse = light.dcvSpecular = light.dcvAmbient =
        Colour(m_fLightColor[0], m_fLightColor[1], m_fLightColor[2], m_fLightColor[3]);
    light.dvRange = std::sqrt(FLT_MAX);
    light.dvAttenuation0 = 1;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);

    D3DXMATRIX view, identity;
    D3DXVECTOR3 eye(m_vCamera[0], m_vCamera[1], m_vCamera[2]), at(0, 0, 0), up(0, 1, 0);
    // The camera always looks at the origin with y up; only its z changes with zoom.
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixIdentity(&identity);

    m_pContext->Clear(3);
    device->BeginScene();
    if (m_pGroup) {
        SetPolygonMaterial(device);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &m_matProjection);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        // Identity here: DrawDepthBuffered sets its own world transform, and DrawSorted transforms
        // vertices itself and relies on this one.
        device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
        // If the device refuses w-buffering, ordinary z-buffering is used.
        if (device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_USEW) != 0)
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
        // Must match the depth clear from SetupDirect3D; swapping one without the other would
        // reject every pixel.
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, studio ? D3DCMP_LESSEQUAL : D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);
        // Clockwise culling is the default; the draw loops switch it off for double-sided polygons
        // and set it back after each.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF3F3F3Fu);
        device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The alpha test passes every pixel, so transparency comes only from blending.
        device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS);
        // Colour is the texture times the lit colour; alpha is the texture's alone, which for
        // built textures is m_nTextureAlpha.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_ANISOTROPIC);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_ANISOTROPIC);
        if (m_bZSort)
            DrawSorted(device);
        else
            DrawDepthBuffered(device);
    }
    device->EndScene();
    // Drawn after EndScene so the label is not part of the 3D scene.
    if (m_bZSort)
        m_pContext->DrawText(0.01f, 0.01f, 0xFFFFFFFFu, "ZSorting Enabled");
    // The device reference is released before presenting; the context itself stays held.
    device->Release();
    m_pContext->Present(0);
}

// Draws polygons in group order with the device's world transform and depth buffer deciding what
// shows.
void C3DSceneViewCtrl::DrawDepthBuffered(IDirect3DDevice7* device) {
    const D3DXMATRIX world = World();
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    std::vector<D3DVERTEX> corners;
    for (std::uint32_t p = 0; p < m_pGroup->dwPolygonCount; ++p) {
        const POLYREC& polygon = m_pGroup->pPolygons[p];
        device->SetTexture(0, TextureOf(polygon));
        // The texture is set before this check, so skipped polygons still change the bound
        // texture.
        if (polygon.bFlag1 || !polygon.pPositions || polygon.dwVertexCount < 3)
            continue;
        corners.resize(polygon.dwVertexCount);
        for (std::uint32_t k = 0; k < polygon.dwVertexCount; ++k) {
            const float* at = &polygon.pPositions[k * 3];
            // Without per-vertex normals each corner takes the polygon's single normal; without
            // texture coordinates each corner gets (0, 0).
            const float* n = polygon.pNormals ? &polygon.pNormals[k * 3] : polygon.vNormal;
            const float* uv = polygon.pTexCoords ? &polygon.pTexCoords[k * 2] : nullptr;
            corners[k] =
                D3DVERTEX{at[0], at[1], at[2], n[0], n[1], n[2], uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f};
        }
        // Per-polygon cull and blend states are set before the draw and returned to the defaults
        // after it.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, polygon.bDoubleSided ? D3DCULL_NONE : D3DCULL_CW);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, polygon.bTransparent ? TRUE : FALSE);
        device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, corners.data(), DWORD(corners.size()), 0);
        // Outlined straight after its own fill, so later polygons can still cover the outline.
        if (&polygon == m_pHighlight && m_variant == Variant::TextureStudio) {
            DrawOutline(device, polygon, nullptr);
            SetPolygonMaterial(device);
        }
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    }
}

// Draws a polygon's edges in red as a closed line strip; rotation, when given, transforms the
// corners itself for callers whose world transform is identity.
void C3DSceneViewCtrl::DrawOutline(IDirect3DDevice7* device, const POLYREC& polygon,
                                   const D3DXMATRIX* rotation) {
    if (!polygon.pPositions || polygon.dwVertexCount < 2)
        return;
    D3DMATERIAL7 red{};
    red.diffuse = Colour(1, 0, 0, 0);
    red.ambient = Colour(1.5f, 0, 0, 0);
    red.specular = Colour(1, 0, 0, 1);
    // Emissive red keeps the outline visible whichever way the light falls on it.
    red.emissive = Colour(1, 0, 0, 0);
    red.power = 20;
    device->SetMaterial(&red);
    // Takes the lit colour and ignores the texture, so the outline stays red over any texture.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    std::vector<D3DVERTEX> strip(polygon.dwVertexCount + 1);
    for (std::uint32_t k = 0; k <= polygon.dwVertexCount; ++k) {
        // Wraps back to corner 0 to close the loop: four corners give points 0, 1, 2, 3, 0.
        const std::uint32_t i = k % polygon.dwVertexCount;
        D3DXVECTOR3 at(polygon.pPositions[i * 3], polygon.pPositions[i * 3 + 1],
                       polygon.pPositions[i * 3 + 2]);
        if (rotation)
            at = Transformed(&polygon.pPositions[i * 3], *rotation);
        strip[k] =
            D3DVERTEX{at.x, at.y, at.z, polygon.vNormal[0], polygon.vNormal[1], polygon.vNormal[2], 0, 0};
    }
    // Fill mode and colour operation are restored afterwards, but the material stays red for the
    // caller to reset.
    device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_VERTEX, strip.data(), DWORD(strip.size()), 0);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

// Returns polygon indices farthest first, dropping back faces, for drawing without relying on the
// depth buffer.
std::vector<std::uint32_t> C3DSceneViewCtrl::PainterOrder(const POLYGROUP& group, const D3DXMATRIX& rotation,
                                                          float cameraZ) {
    struct Node {
        std::uint32_t polygon;
        float key;
    };
    std::vector<Node> nodes;
    const D3DXVECTOR3 camera(0, 0, cameraZ);
    for (std::uint32_t p = 0; p < group.dwPolygonCount; ++p) {
        const POLYREC& polygon = group.pPolygons[p];
        if (!polygon.pPositions || polygon.dwVertexCount == 0)
            continue;
        // The first polygon, double-sided ones and those with fewer than three corners skip the
        // back-face test and are always kept.
        if (p > 0 && !polygon.bDoubleSided && polygon.dwVertexCount >= 3) {
            const D3DXVECTOR3 a = Transformed(&polygon.pPositions[0], rotation);
            const D3DXVECTOR3 b = Transformed(&polygon.pPositions[3], rotation);
            const D3DXVECTOR3 c = Transformed(&polygon.pPositions[6], rotation);
            D3DXVECTOR3 normal;
            const D3DXVECTOR3 ab = b - a, ac = c - a, toCorner = a - camera;
            D3DXVec3Cross(&normal, &ab, &ac);
            // Front faces are the ones clockwise culling keeps: wound counter-clockwise on the
            // screen, their (b - a) x (c - a) points away from the camera. A polygon whose
            // normal points towards the camera is a back face and is left out, so that this
            // test and the culling of the draw agree.
            if (D3DXVec3Dot(&toCorner, &normal) < 0)
                continue;
        }
        // Keyed by the polygon's farthest corner: with the camera at z = 100, corners at z = 10
        // and z = -30 are 90 and 130 away, so the key is 130.
        float key = -FLT_MAX;
        for (std::uint32_t k = 0; k < polygon.dwVertexCount; ++k)
            key =
                std::max(key, DepthFromCamera(Transformed(&polygon.pPositions[k * 3], rotation).z, cameraZ));
        nodes.push_back({p, key});
    }
    // The farthest corner first; equal keys keep the group's order.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.key > b.key; });
    // Polygons with no positions or no corners never reach the result.
    std::vector<std::uint32_t> order;
    for (const Node& node : nodes)
        order.push_back(node.polygon);
    return order;
}

// Draws in painter order with vertices and normals moved by the world matrix on the CPU, then
// outlines the highlight on top.
void C3DSceneViewCtrl::DrawSorted(IDirect3DDevice7* device) {
    // Specular highlights only in the gallery here, while the depth-buffered path always enables
    // them.
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, m_variant == Variant::ObjectGallery ? TRUE : FALSE);
    const D3DXMATRIX world = World();
    // Sorted with the same world matrix the vertices are drawn with, so order and drawing agree.
    const std::vector<std::uint32_t> order = PainterOrder(*m_pGroup, world, m_vCamera[2]);
    const POLYIMAGE* previous = nullptr;
    bool first = true;
    std::vector<D3DVERTEX> corners;
    for (const std::uint32_t p : order) {
        const POLYREC& polygon = m_pGroup->pPolygons[p];
        // The texture is rebound only when the image changes; the first polygon always binds one.
        if (first || polygon.pImage != previous)
            device->SetTexture(0, TextureOf(polygon));
        first = false;
        previous = polygon.pImage;
        corners.resize(polygon.dwVertexCount);
        for (std::uint32_t k = 0; k < polygon.dwVertexCount; ++k) {
            const D3DXVECTOR3 at = Transformed(&polygon.pPositions[k * 3], world);
            D3DXVECTOR3 n(0, 0, 0);
            if (polygon.pNormals) {
                const D3DXVECTOR3 in(polygon.pNormals[k * 3], polygon.pNormals[k * 3 + 1],
                                     polygon.pNormals[k * 3 + 2]);
                D3DXVec3TransformNormal(&n, &in, &world);
            }
            const float* uv = polygon.pTexCoords ? &polygon.pTexCoords[k * 2] : nullptr;
            corners[k] = D3DVERTEX{at.x, at.y, at.z, n.x, n.y, n.z, uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f};
        }
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, polygon.bDoubleSided ? D3DCULL_NONE : D3DCULL_CW);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, polygon.bTransparent ? TRUE : FALSE);
        // Polygons with fewer than three corners keep their place in the order but draw nothing.
        if (polygon.dwVertexCount >= 3)
            device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, corners.data(), DWORD(corners.size()), 0);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    }
    // Outlined last, so the highlight shows over every polygon; the world matrix is passed because
    // the device's world transform is identity.
    if (m_pHighlight && m_variant == Variant::TextureStudio)
        DrawOutline(device, *m_pHighlight, &world);
}

void C3DSceneViewCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until a first frame arrives, the background colour's low 24 bits fill the widget.
    if (m_picture.isNull())
        painter.fillRect(rect(), QColor::fromRgb(m_dwBackColor & 0xFFFFFF));
    else
        painter.drawImage(rect(), m_picture);
    // With no frame yet, a paint asks for a render so one is produced.
    if (!m_bRenderPosted && m_picture.isNull())
        PostRender();
}

void C3DSceneViewCtrl::resizeEvent(QResizeEvent*) {
    if (!m_pContext)
        return;
    platform::gfx::setWindowClientSize(platform::ui::hwndFromObject(this), DWORD(std::max(1, width())),
                                       DWORD(std::max(1, height())));
    // The context is resized and the projection rebuilt because its aspect ratio depends on the
    // widget's size.
    m_pContext->Resize(DWORD(std::max(1, width())), DWORD(std::max(1, height())));
    SetupProjection();
    PostRender();
}

void C3DSceneViewCtrl::mousePressEvent(QMouseEvent* event) {
    m_ptLast = event->position().toPoint();
    // The grab keeps move and release events coming here while a drag leaves the widget.
    grabMouse();
}

void C3DSceneViewCtrl::mouseReleaseEvent(QMouseEvent*) {
    releaseMouse();
}

void C3DSceneViewCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const Qt::MouseButtons buttons = event->buttons();
    // Only a lone left or right button acts; chords and other buttons leave the view and last
    // point unchanged.
    if (buttons == Qt::LeftButton) {
        D3DXMATRIX turn, turned;
        D3DXMatrixRotationYawPitchRoll(&turn, float(m_ptLast.x() - at.x()) * kTurnPerPixel,
                                       float(at.y() - m_ptLast.y()) * kTurnPerPixel, 0);
        // The new turn is applied after those already made, so each drag turns the group about the
        // view's axes as it is shown now.
        D3DXMatrixMultiply(&turned, &m_matRotation, &turn);
        m_matRotation = turned;
    } else if (buttons == Qt::RightButton) {
        // Dragging down by 10 pixels moves the camera 1000 units towards +z, whichever side it is
        // on.
        m_vCamera[2] += float(at.y() - m_ptLast.y()) * kZoomPerPixel;
    } else {
        return;
    }
    m_ptLast = at;
    PostRender();
}
