// Pane geometry of the view: layout, reset to the scene, projections, view matrices and the
// mapping of screen points to world points.

#include <algorithm>
#include <cmath>
#include <scene/RenderContext.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/ZorScene2.h>
#include <view/PaneZoom.h>
#include <view/SceneView.h>

namespace {

constexpr std::uint32_t kPerspectivePaneFlags = RF_VISIBILITYCHECKS | RF_FULLTEXTURING | RF_COMPLETESCENE;
constexpr std::uint32_t kOrthoPaneFlags =
    RF_VISIBILITYCHECKS | RF_HIDEDYNAMICLIGHTS | RF_HIDESTATICLIGHTS | RF_WIREFRAME;

RECT shrunk(const RECT& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &a, &b);
    return out;
}

float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

const char* ProjectionName(int projection) {
    static const char* const names[] = {"Front", "Rear", "Left", "Right", "Top", "Bottom", "Perspective"};
    return projection >= 0 && projection <= 6 ? names[projection] : "";
}

void CSceneView::LayoutPanes(int left, int top, int right, int bottom) {
    auto rulerSize = [this](int index) { return m_bRulers && m_rulers[index].bEnabled ? m_nRulerSize : 0; };
    const int L = rulerSize(0), T = rulerSize(1), R = rulerSize(2), B = rulerSize(3);
    if (m_bMaximized) {
        // The shown rulers keep their strips here too: a pane under them would lose its title
        // and its edges to them.
        const RECT all{left + L, top + T, right - R, bottom - B};
        for (ViewPane& pane : m_panes) {
            if (!pane.bEnabled)
                continue;
            pane.rcFrame = all;
            pane.rcView = shrunk(all, 2);
        }
    } else {
        const int hw = (right - left) / 2, hh = (bottom - top) / 2;
        m_panes[0].rcFrame = {L, T, hw - 1, hh - 1};
        m_panes[1].rcFrame = {hw, T, right - R, hh - 1};
        m_panes[2].rcFrame = {L, hh, hw - 1, bottom - B};
        m_panes[3].rcFrame = {hw, hh, right - R, bottom - B};
        for (ViewPane& pane : m_panes)
            pane.rcView = shrunk(pane.rcFrame, 2);
    }
    const int W = m_nRulerSize;
    m_rulers[0].rcStrip = {0, W, W - 1, bottom - W - 1};
    m_rulers[1].rcStrip = {W, 0, right - W - 1, W - 1};
    m_rulers[2].rcStrip = {right - W - 1, W, right, bottom - W - 1};
    m_rulers[3].rcStrip = {W, bottom - W, right - W - 1, bottom};
    for (ViewRuler& ruler : m_rulers)
        ruler.rcScale = shrunk(ruler.rcStrip, 2);
    m_gamePane.rcFrame = {left, top, right, bottom};
    m_gamePane.rcView = m_gamePane.rcFrame;
}

void CSceneView::ResetPanes() {
    // A maximised pane stays maximised: enabling the hidden panes as well would lay all four
    // over the whole window on the next drawing.
    for (int i = 0; i < 4; ++i)
        m_panes[i].bEnabled = !m_bMaximized || i == m_nActivePane;
    LayoutPanes(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
    for (ViewPane& pane : m_panes) {
        pane.dwFlags = pane.nProjection == PROJ_PERSPECTIVE ? kPerspectivePaneFlags : kOrthoPaneFlags;
        if (m_pScene) {
            const float sx = (m_pScene->m_vBoxMax[0] - m_pScene->m_vBoxMin[0]) * 0.001f;
            const float sy = (m_pScene->m_vBoxMax[1] - m_pScene->m_vBoxMin[1]) * 0.001f;
            const float sz = (m_pScene->m_vBoxMax[2] - m_pScene->m_vBoxMin[2]) * 0.001f;
            const int vw = pane.rcView.right - pane.rcView.left, vh = pane.rcView.bottom - pane.rcView.top;
            // A pane with no area (a minimised window) is treated as square.
            const float a = vw > 0 && vh > 0 ? float(vh) / float(vw) : 1.0f;
            std::copy(m_pScene->m_vCameraPos, m_pScene->m_vCameraPos + 3, pane.vEye);
            switch (pane.nProjection) {
            case PROJ_FRONT:
            case PROJ_REAR:
                pane.fZoom = std::max(a * sy, sx);
                break;
            case PROJ_LEFT:
            case PROJ_RIGHT:
                pane.fZoom = a * sy < sz ? sz : a * sz;
                break;
            case PROJ_TOP:
                pane.vEye[1] = m_pScene->m_vBoxMin[1] - 10000.0f;
                break;
            case PROJ_BOTTOM:
                pane.fZoom = std::max(a * sz, sx);
                break;
            default:
                break;
            }
            if (pane.fZoom < 100.0f)
                pane.fZoom = 100.0f;
            // A tall pane on a level of the widest range would ask for more than a pane shows.
            pane.fZoom = view::BoundedZoom(pane.fZoom);
        } else {
            pane.vEye[0] = pane.vEye[1] = pane.vEye[2] = 0;
            pane.fZoom = 10.0f;
        }
        SetupViewMatrix(pane);
        SetupProjection(pane);
    }
}

void CSceneView::SetupProjection(ViewPane& pane) {
    const int vw = pane.rcView.right - pane.rcView.left, vh = pane.rcView.bottom - pane.rcView.top;
    D3DXMATRIX m;
    if (IsOrthographic(pane.nProjection)) {
        // No projection can be made for a pane without area; the last one stays.
        if (vw <= 0 || vh <= 0)
            return;
        D3DXMatrixOrtho(&m, pane.fZoom * 1000.0f, pane.fZoom * 1000.0f * (float(vh) / float(vw)), 1.1f,
                        1000000000.0f);
        pane.matProj = m;
    } else if (pane.nProjection == PROJ_PERSPECTIVE) {
        float aspect = 0.75f;
        if (!m_bGameMode) {
            if (vw <= 0 || vh <= 0)
                return;
            aspect = float(vh) / float(vw);
        }
        D3DXMatrixPerspectiveFov(&m, m_fFOV, aspect, 5.0f, 1000000.0f);
        pane.matProj = m;
    }
}

void CSceneView::SetupViewMatrix(ViewPane& pane) {
    if (!m_pScene)
        return;
    const float* bmin = m_pScene->m_vBoxMin;
    const float* bmax = m_pScene->m_vBoxMax;
    const float* eye = pane.vEye;
    D3DXVECTOR3 E, D, U;
    switch (pane.nProjection) {
    case PROJ_FRONT:
        E = {eye[0], eye[1], bmin[2] - 10}, D = {0, 0, 1}, U = {0, -1, 0};
        break;
    case PROJ_REAR:
        E = {eye[0], eye[1], bmax[2] + 10}, D = {0, 0, -1}, U = {0, -1, 0};
        break;
    case PROJ_LEFT:
        E = {bmin[0] - 10, eye[1], eye[2]}, D = {1, 0, 0}, U = {0, -1, 0};
        break;
    case PROJ_RIGHT:
        E = {bmax[0] + 10, eye[1], eye[2]}, D = {-1, 0, 0}, U = {0, -1, 0};
        break;
    case PROJ_TOP:
        E = {eye[0], bmin[1] - 10, eye[2]}, D = {0, 1, 0}, U = {0, 0, 1};
        break;
    case PROJ_BOTTOM:
        E = {eye[0], bmax[1] + 10, eye[2]}, D = {0, -1, 0}, U = {0, 0, -1};
        break;
    case PROJ_PERSPECTIVE: {
        const float* pos = m_pScene->m_vCameraPos;
        const float* dir = m_pScene->m_vViewDir;
        E = {pos[0], pos[1], pos[2]}, D = {dir[0], dir[1], dir[2]}, U = {0, -1, 0};
        break;
    }
    default:
        return;
    }
    // A direction without length or along the up vector (looking straight up or down) has no
    // side vector; it would fill the matrix with NaNs. Such a camera takes z as its up.
    const float length = std::sqrt(dot(D, D));
    if (!(length > 1e-12f) || !std::isfinite(length))
        D = {0, 0, 1};
    else
        D = D * (1.0f / length);
    D3DXVECTOR3 side = cross(D, U);
    if (!(dot(side, side) > 1e-12f)) {
        U = {0, 0, D.y > 0 ? 1.0f : -1.0f};
        side = cross(D, U);
    }
    D3DXVECTOR3 R, V;
    D3DXVec3Normalize(&R, &side);
    const D3DXVECTOR3 up = cross(R, D);
    D3DXVec3Normalize(&V, &up);

    D3DMATRIX& m = pane.matView;
    m.m[0][0] = R.x, m.m[0][1] = V.x, m.m[0][2] = D.x, m.m[0][3] = 0;
    m.m[1][0] = R.y, m.m[1][1] = V.y, m.m[1][2] = D.y, m.m[1][3] = 0;
    m.m[2][0] = R.z, m.m[2][1] = V.z, m.m[2][2] = D.z, m.m[2][3] = 0;
    m.m[3][0] = -dot(R, E), m.m[3][1] = -dot(V, E), m.m[3][2] = -dot(D, E), m.m[3][3] = 1;

    if (m_bGameMode) {
        float* front =
            g_RenderContext.pListenerFront ? g_RenderContext.pListenerFront : m_pScene->m_vListenerFront;
        float* top = g_RenderContext.pListenerTop ? g_RenderContext.pListenerTop : m_pScene->m_vListenerTop;
        front[0] = R.x, front[1] = R.y, front[2] = R.z;
        top[0] = V.x, top[1] = V.y, top[2] = V.z;
    }
}

namespace {

bool perspectiveScreenToWorld(const ViewPane& pane, float point[3], float hw, float hh) {
    // The point on the near plane, worked out from the projection's scales and the view's basis
    // rather than through inverted matrices: their rounding moved a point on a polygon's edge
    // (a click through the middle of the pane, where the game's levels put a corner) to one side
    // or the other depending on the pane's aspect, so the same drawn edge was hit in one pane
    // width and missed in another.
    const D3DMATRIX& p = pane.matProj;
    const D3DMATRIX& m = pane.matView;
    if (!(p.m[0][0] != 0.0f && p.m[1][1] != 0.0f && p.m[2][2] != 0.0f) || hw <= 0 || hh <= 0)
        return false;
    const float zNear = -p.m[3][2] / p.m[2][2];
    const float ndcX = (point[0] - (float(pane.rcView.left) + hw)) / hw;
    const float ndcY = ((float(pane.rcView.top) + hh) - point[1]) / hh;
    const float x = ndcX * zNear / p.m[0][0], y = ndcY * zNear / p.m[1][1], z = zNear;
    // The view matrix is a rotation (its columns the right, up and forward axes) after a move
    // to the eye, so its inverse is its transpose about the eye.
    for (int a = 0; a < 3; ++a) {
        const float eye = -(m.m[3][0] * m.m[a][0] + m.m[3][1] * m.m[a][1] + m.m[3][2] * m.m[a][2]);
        point[a] = eye + x * m.m[a][0] + y * m.m[a][1] + z * m.m[a][2];
    }
    return std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]);
}

} // namespace

bool CSceneView::ScreenToWorld(ViewPane& pane, float point[3]) {
    const float hw = float(pane.rcView.right - pane.rcView.left) * 0.5f;
    const float hh = float(pane.rcView.bottom - pane.rcView.top) * 0.5f;
    const D3DXMATRIX viewport(hw, 0, 0, 0, 0, -hh, 0, 0, 0, 0, 1, 0, float(pane.rcView.left) + hw,
                              float(pane.rcView.top) + hh, 0, 1);
    D3DXMATRIX invViewport, invProj, invView;
    const D3DXMATRIX proj(pane.matProj), view(pane.matView);
    // A pane without area (or a matrix that was never set) has no inverse: the point stays
    // as it is rather than turning into NaNs.
    if (!D3DXMatrixInverse(&invViewport, nullptr, &viewport) ||
        !D3DXMatrixInverse(&invProj, nullptr, &proj) || !D3DXMatrixInverse(&invView, nullptr, &view))
        return false;
    if (!IsOrthographic(pane.nProjection))
        return perspectiveScreenToWorld(pane, point, hw, hh);
    D3DXVECTOR3 screen(point[0], point[1], point[2]), clip;
    D3DXVec3TransformCoord(&clip, &screen, &invViewport);
    const D3DXVECTOR4 v(clip.x, clip.y, clip.z, 1.0f);
    D3DXVECTOR4 unprojected, world;
    D3DXVec4Transform(&unprojected, &v, &invProj);
    D3DXVec4Transform(&world, &unprojected, &invView);
    point[0] = world.x, point[1] = world.y, point[2] = world.z;
    return true;
}

void CSceneView::CentrePanesOn(const float position[3], bool allPanes) {
    for (int i = 0; i < 4; ++i) {
        if (!allPanes && i != m_nActivePane)
            continue;
        ViewPane& pane = m_panes[i];
        std::copy(position, position + 3, pane.vEye);
        SetupProjection(pane);
        SetupViewMatrix(pane);
    }
}

void CSceneView::FollowCamera() {
    for (ViewPane& pane : m_panes)
        if (pane.nProjection == PROJ_PERSPECTIVE)
            SetupViewMatrix(pane);
}

void CSceneView::GotoPoint(const float position[3]) {
    // The camera and every pane's centre land on the item itself, and the current module is
    // the one there.
    if (m_pScene)
        m_pScene->MoveCameraTo(position);
    CentrePanesOn(position, true);
    RenderAll(true, 0, true);
}
