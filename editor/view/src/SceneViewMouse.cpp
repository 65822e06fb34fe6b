// The view's mouse: the seven mouse modes and four selection kinds with their commands, the
// left-button drags (zoom, pan, rubber band, turn, field of view, moving the selection), the
// click pick, the cursor position in the status bar, and the context menu.

#include <QCursor>
#include <algorithm>
#include <cmath>
#include <document/LevelDocument.h>
#include <iterator>
#include <platform/GdiDC.h>
#include <platform/SaturatingCast.h>
#include <platform/WinUser.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <view/PaneZoom.h>
#include <view/SceneView.h>

namespace {

// A pixel shows what the rasteriser found at its centre, half a pixel in from its top-left
// corner: a click or the cursor stands for that point, so a pick finds what the pixel shows.
float pixelCentre(LONG coordinate) {
    return float(coordinate) + 0.5f;
}

// Indexed by mouse mode, 0 to 6. The position in this table is the value SetMouseMode stores, and
// DragPane, UpdateMouseCursor and OnLButtonUp switch on that value. Reordering the table changes
// which command starts which drag.
constexpr UINT kModeCommands[7] = {ID_ZOOM_MODE,     ID_PAN_MODE,       ID_SELECT_MODE,     ID_ROTATE_MODE,
                                   ID_FIELD_OF_VIEW, ID_MOVE_SELECTION, ID_ROTATE_SELECTION};
// Indexed by select kind, 1 to 4. Slot 0 is never registered, because the loop in
// RegisterInteractionCommands and the range SetSelectKind accepts both start at 1.
constexpr UINT kKindCommands[5] = {0, ID_SELECT_LIGHTS, ID_SELECT_GENERATORS, ID_SELECT_POLYGONS,
                                   ID_SELECT_OBJECTS};

// The angle per pixel of drag that TurnViewDirection receives in the zoom and rotate drags.
constexpr float kDegree = 0.01745328f;

// The world axis a flat pane looks along (z, x or y); -1 for the perspective pane.
int depthAxis(int projection) {
    // Front and rear look along z (index 2), left and right along x (0), and top and bottom along
    // y (1). The select-mode cursor and the click pick build their segment along this axis.
    switch (projection) {
    case PROJ_FRONT:
    case PROJ_REAR:
        return 2;
    case PROJ_LEFT:
    case PROJ_RIGHT:
        return 0;
    case PROJ_TOP:
    case PROJ_BOTTOM:
        return 1;
    default:
        return -1;
    }
}

// A NaN or infinite coordinate shows as 0 in the status bar. Finite values go through
// platform::saturatingCast.
long truncated(float v) {
    return std::isfinite(v) ? platform::saturatingCast<long>(v) : 0;
}

} // namespace

// ---- Commands ------------------------------------------------------------------------------

void CSceneView::RegisterInteractionCommands() {
    // The lambdas capture mode by value, so each command and update handler keeps its own index.
    for (int mode = 0; mode < 7; ++mode) {
        onCommand(kModeCommands[mode], [this, mode] { SetMouseMode(mode); });
        onUpdate(kModeCommands[mode], [this, mode](platform::ui::CCmdUI* ui) {
            bool enabled = m_pScene != nullptr;
            // Field of view is offered only in the perspective pane, and not while it is already
            // the mode; its drag ends in OnLButtonUp by switching back to select mode. Moving or
            // rotating the selection needs a selection to exist.
            if (mode == 4)
                enabled =
                    enabled && m_panes[m_nActivePane].nProjection == PROJ_PERSPECTIVE && m_nMouseMode != 4;
            else if (mode == 5 || mode == 6)
                enabled = enabled && m_pScene->m_pSelection != nullptr;
            ui->Enable(enabled);
            ui->SetCheck(m_nMouseMode == mode ? 1 : 0);
        });
    }
    // Kinds start at 1, matching SelectKindFlag's cases and the range SetSelectKind accepts.
    for (int kind = 1; kind <= 4; ++kind) {
        onCommand(kKindCommands[kind], [this, kind] { SetSelectKind(kind); });
        onUpdate(kKindCommands[kind], [this, kind](platform::ui::CCmdUI* ui) {
            ui->Enable(m_pScene != nullptr);
            ui->SetCheck(m_nSelectKind == kind ? 1 : 0);
        });
    }
    onCommand(ID_FULLSCREEN_PREVIEW, [this] { OnFullscreenPreview(); });
    onUpdate(ID_FULLSCREEN_PREVIEW, [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene != nullptr); });
    onCommand(ID_GAME_NAVIGATION, [this] { OnGameNavigation(); });
    onUpdate(ID_GAME_NAVIGATION, [this](platform::ui::CCmdUI* ui) {
        // Game navigation is offered only while the active pane is the perspective one.
        ui->Enable(m_pScene != nullptr && m_panes[m_nActivePane].nProjection == PROJ_PERSPECTIVE);
        ui->SetCheck(m_bNavigationMode ? 1 : 0);
    });
}

void CSceneView::SetMouseMode(int mode) {
    // An out-of-range mode is ignored and the current mode stays.
    if (mode >= 0 && mode <= 6)
        m_nMouseMode = mode;
}

void CSceneView::SetSelectKind(int kind) {
    if (kind >= 1 && kind <= 4)
        m_nSelectKind = kind;
}

// Maps the select kind to the flag OR-ed into every pick and band selection. Any value other than
// 1 to 3 falls to objects.
std::uint32_t CSceneView::SelectKindFlag() const {
    switch (m_nSelectKind) {
    case 1:
        return SEL_LIGHTS;
    case 2:
        return SEL_GENERATORS;
    case 3:
        return SEL_POLYGONS;
    default:
        return SEL_OBJECTS;
    }
}

// The mask keeps only the hide flags for item kinds, so picks get just the kinds the view is
// hiding. The other render flags from BuildViewFlags(false) are dropped.
std::uint32_t CSceneView::HiddenKindFlags() const {
    return BuildViewFlags(false) & (RF_HIDEMODULES | RF_HIDEOBJECTS | RF_HIDESTATICLIGHTS |
                                    RF_HIDEDYNAMICLIGHTS | RF_HIDEGENERATORS | RF_HIDESOUNDS);
}

// Returns the first enabled pane whose frame holds the point, or -1 for a gap, a ruler strip or a
// disabled pane. Right and bottom edges are excluded: a frame {0,0,100,100} holds (99,50) but not
// (100,50).
int CSceneView::PaneAt(POINT point) const {
    for (int i = 0; i < 4; ++i) {
        const RECT& r = m_panes[i].rcFrame;
        if (m_panes[i].bEnabled && point.x >= r.left && point.x < r.right && point.y >= r.top &&
            point.y < r.bottom)
            return i;
    }
    return -1;
}

void CSceneView::MarkModified() {
    SetModifiedFlag(true);
}

void CSceneView::AnnounceEdit(unsigned kinds) {
    // With a document, the edit goes to the document and nothing is drawn here.
    if (m_pDocument) {
        m_pDocument->MarkEdited(kinds);
        return;
    }
    // A view without a document draws and tells its host itself.
    if ((kinds & CLevelDocument::EditSelection) && m_pInteractionHost && m_pScene)
        m_pInteractionHost->SetStatusSelection(m_pScene->m_pSelection);
    RenderAll(true, 0, true);
}

// The projection is built first, then the view matrix. Every change to zoom, eye or camera in this
// file ends here.
void CSceneView::RebuildPane(ViewPane& pane) {
    SetupProjection(pane);
    SetupViewMatrix(pane);
}

// ---- Buttons and moves ---------------------------------------------------------------------

void CSceneView::OnLButtonDown(UINT /*keys*/, POINT point) {
    // In game or navigation mode no drag starts. OnMouseMove and OnLButtonUp return early in those
    // modes too.
    if (m_bGameMode || m_bNavigationMode)
        return;
    const int pane = PaneAt(point);
    if (pane >= 0)
        DrawPaneFrames(pane, nullptr);
    m_bMouseDown = true;
    m_bSelectionMoved = false;
    // The whole-unit carry of a selection move restarts with each press, so fractions left from an
    // earlier drag never add to this one.
    std::fill(std::begin(m_dMoveCarry), std::end(m_dMoveCarry), 0.0);
    // m_ptDown anchors the rubber band and the selection move; m_ptLast gives the per-move step
    // that DragPane receives.
    m_ptDown = point;
    m_ptLast = point;
}

void CSceneView::OnMouseMove(UINT keys, POINT point) {
    if (m_bGameMode || m_bNavigationMode)
        return;
    if (m_bRulers)
        DrawRulerMarks(nullptr, point.x, point.y);
    UpdateMouseCursor(keys, point);
    // A drag acts only while the left button is held. Without a scene, only the last point is
    // tracked, so the first move after loading gives no jump.
    if (m_bMouseDown) {
        if (!m_pScene) {
            m_ptLast = point;
            return;
        }
        // DragPane gets the step since the last move, not since the press. A move from (100,50) to
        // (103,48) passes dx = 3 and dy = -2.
        DragPane(keys, point.x - m_ptLast.x, point.y - m_ptLast.y);
        ViewPane& pane = m_panes[m_nActivePane];
        // The rubber band works only in flat panes. In the perspective pane, select mode drags
        // nothing and the release picks.
        if (m_nMouseMode == 2 && IsOrthographic(pane.nProjection)) {
            if (m_bRubberBand)
                DrawRubberBand(); // XOR: drawing it again erases it
            m_bRubberBand = true;
            const RECT& v = pane.rcView;
            // The band runs from the press point to the cursor, and that corner is clamped to the
            // pane's view rectangle so the band stays inside the pane. Its corners may come in any
            // order; OnLButtonUp sorts them.
            m_rcRubber = {m_ptDown.x, m_ptDown.y, std::clamp<LONG>(point.x, v.left, v.right),
                          std::clamp<LONG>(point.y, v.top, v.bottom)};
            DrawRubberBand();
        } else if (m_nMouseMode == 5 && IsOrthographic(pane.nProjection)) {
            // Both points are unprojected in the same pane, so their difference is the world
            // distance the cursor covered. m_ptDown then moves to the current point, so the next
            // step measures from here.
            float from[3] = {float(m_ptDown.x), float(m_ptDown.y), 0};
            float to[3] = {float(point.x), float(point.y), 0};
            if (ScreenToWorld(pane, from) && ScreenToWorld(pane, to) && m_pScene->m_pSelection)
                MoveSelectionByWholeUnits(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
            m_ptDown = point;
        }
        // With a locked camera, every pane has moved and all are redrawn. While a band is shown,
        // the pane is not redrawn, so the next XOR pass still lands on the outline it drew.
        if (m_bLockCamera)
            RenderAll(true, 0, true);
        else if (!m_bRubberBand)
            RenderPane(m_nActivePane);
    }
    // The status bar follows the cursor on every move, whether or not a button is held.
    ShowCursorPosition(point);
    m_ptLast = point;
}

void CSceneView::MoveSelectionByWholeUnits(float dx, float dy, float dz) {
    // A level keeps whole units, so the selection moves by those and the fractions are
    // carried to the next step: what is shown is what is saved, and a slow drag, each of whose
    // steps is less than a unit, still moves.
    const float offset[3] = {dx, dy, dz};
    float whole[3];
    // Example: a carry of 0.6 plus an offset of 0.7 gives a total of 1.3, a whole step of 1 and a
    // carry of 0.3. From that carry, an offset of -0.4 totals -0.1, which truncates towards zero
    // to 0 and leaves a carry of -0.1.
    for (int a = 0; a < 3; ++a) {
        const double total = m_dMoveCarry[a] + offset[a];
        whole[a] = static_cast<float>(std::trunc(total));
        m_dMoveCarry[a] = total - whole[a];
    }
    // When every axis is under a unit, the selection and the modified flag are left alone.
    if (whole[0] == 0 && whole[1] == 0 && whole[2] == 0)
        return;
    m_pScene->MoveSelection(whole[0], whole[1], whole[2]);
    MarkModified();
    // Tells OnLButtonUp to announce EditContent as well as the selection.
    m_bSelectionMoved = true;
}

void CSceneView::DragPane(UINT keys, int dx, int dy) {
    ViewPane& pane = m_panes[m_nActivePane];
    // These point into the scene's arrays, so a zoom or pan here moves the scene camera itself.
    float* camera = m_pScene->m_vCameraPos;
    float* direction = m_pScene->m_vViewDir;
    const bool ortho = IsOrthographic(pane.nProjection);
    // When the camera is locked, the given centre is copied into every pane except the active one.
    auto lockOthers = [&](const float* centre) {
        if (!m_bLockCamera)
            return;
        for (int i = 0; i < 4; ++i)
            if (i != m_nActivePane)
                std::copy(centre, centre + 3, m_panes[i].vEye);
    };
    switch (m_nMouseMode) {
    case 0: // zoom
        if (ortho) {
            // Dragging down grows fZoom by 1% per pixel, and the projection spans fZoom × 1000
            // units. Example: zoom 200 with dy 10 gives 200 × 1.1 = 220 before BoundedZoom.
            pane.fZoom = view::BoundedZoom(pane.fZoom * (1.0f + float(dy) * 0.01f));
        } else if (pane.nProjection == PROJ_PERSPECTIVE) {
            // Dragging up dollies forward along the view direction: 100 units per pixel, or 20
            // with Control. For example, dy = -3 moves 300 units.
            const float step = float(-dy) * ((keys & MK_CONTROL) ? 20.0f : 100.0f);
            for (int a = 0; a < 3; ++a)
                camera[a] += direction[a] * step;
            // The turn keeps clear of a zero or vertical direction, whose side vector would
            // have to be normalised from nothing.
            if (keys & MK_SHIFT)
                TurnViewDirection(direction, 0.0f, float(dy) * kDegree);
            else
                TurnViewDirection(direction, float(dx) * -kDegree, 0.0f);
            lockOthers(camera);
        }
        RebuildPane(pane);
        break;
    case 1: { // pan
        if (ortho) {
            // Each pixel moves the centre by 2.75 × fZoom world units, so a pan covers more ground
            // when zoomed out.
            const float s = pane.fZoom * 2.75f;
            float* c = pane.vEye;
            // Holds the two eye components that this pane's screen axes move. Left and right
            // replace x with z, and top and bottom replace y with z. Only these are copied to the
            // locked panes and the camera, so each keeps its depth component.
            int changed[2] = {0, 1};
            switch (pane.nProjection) {
            case PROJ_FRONT:
                c[0] -= dx * s, c[1] -= dy * s;
                break;
            case PROJ_REAR:
                c[0] += dx * s, c[1] -= dy * s;
                break;
            case PROJ_LEFT:
                c[2] += dx * s, c[1] -= dy * s, changed[0] = 2;
                break;
            case PROJ_RIGHT:
                c[2] -= dx * s, c[1] -= dy * s, changed[0] = 2;
                break;
            case PROJ_TOP:
                c[0] -= dx * s, c[2] += dy * s, changed[1] = 2;
                break;
            default: // bottom
                c[0] -= dx * s, c[2] -= dy * s, changed[1] = 2;
                break;
            }
            if (m_bLockCamera) {
                for (int i = 0; i < 4; ++i)
                    for (int a : changed)
                        m_panes[i].vEye[a] = c[a];
                for (int a : changed)
                    camera[a] = c[a];
            }
        } else if (pane.nProjection == PROJ_PERSPECTIVE) {
            // A vertical drag moves the camera in y at 20 units per pixel.
            camera[1] += float(dy) * -20.0f;
            // The view direction turned a quarter about y, with its y part dropped. For a view
            // straight along y, its length is 0 and the sideways step is skipped.
            const float right[3] = {-direction[2], 0.0f, direction[0]};
            const float length = std::sqrt(right[0] * right[0] + right[2] * right[2]);
            if (length > 0.0f)
                for (int a = 0; a < 3; ++a)
                    camera[a] += right[a] / length * float(dx) * 20.0f;
            if (m_bLockCamera)
                for (ViewPane& p : m_panes)
                    std::copy(camera, camera + 3, p.vEye);
        }
        // Locked panes share the eye, so each is rebuilt.
        if (m_bLockCamera)
            for (ViewPane& p : m_panes)
                RebuildPane(p);
        else
            RebuildPane(pane);
        break;
    }
    case 3: // rotate
        if (pane.nProjection == PROJ_PERSPECTIVE) {
            // Only the perspective pane turns; in a flat pane, rotate mode does nothing.
            TurnViewDirection(direction, float(dx) * -kDegree, float(dy) * kDegree);
            RebuildPane(pane);
        }
        break;
    case 4: // field of view
        // The field of view changes by 0.01 per pixel and stays between 0.01 and 3.141. Only the
        // projection depends on it, so the view matrix is left alone.
        m_fFOV = std::clamp(m_fFOV + float(dy) * 0.01f, 0.01f, 3.141f);
        SetupProjection(pane);
        break;
    default:
        break;
    }
}

// Draws the band's outline in XOR with a dotted pen on the window DC. Drawing the same rectangle
// twice restores the pixels, which is how the band is erased. The previous raster operation is put
// back before the DC is released.
void CSceneView::DrawRubberBand() {
    HDC hdc = GetWindowDC();
    auto* dc = platform::gfx::GdiDC::fromHandle(hdc);
    if (!dc)
        return;
    dc->SelectPen(PS_DOT, 1, 0xFFFFFF);
    const int old = dc->SetROP2(R2_XORPEN);
    const RECT& r = m_rcRubber;
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->SetROP2(old);
    ReleaseWindowDC(hdc);
}

void CSceneView::UpdateMouseCursor(UINT keys, POINT point) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (m_nMouseMode) {
    case 0:
    case 4:
        shape = Qt::SizeVerCursor;
        break;
    case 1:
        shape = Qt::OpenHandCursor;
        break;
    case 2:
        // In select mode, the cursor becomes the move shape when HitTestRay finds the selection
        // under the cursor.
        if (m_pScene && m_pScene->m_pSelection) {
            ViewPane& pane = m_panes[m_nActivePane];
            float first[3] = {float(point.x), float(point.y), 0};
            if (ScreenToWorld(pane, first)) {
                // The second point lies one unit further along the pane's depth axis. In the
                // perspective pane no axis applies, and it equals the first.
                float second[3] = {first[0], first[1], first[2]};
                const int axis = depthAxis(pane.nProjection);
                if (axis >= 0)
                    second[axis] += 1.0f;
                if (m_pScene->m_pSelection->HitTestRay(second, first))
                    shape = Qt::SizeAllCursor;
            }
        }
        break;
    case 5:
        // Only the cursor changes with Control or Shift; the move itself is the same.
        shape = (keys & MK_CONTROL) ? Qt::DragCopyCursor
                : (keys & MK_SHIFT) ? Qt::DragMoveCursor
                                    : Qt::SizeAllCursor;
        break;
    case 6:
        shape = Qt::CrossCursor;
        break;
    default:
        break;
    }
    // setCursor is called only when the shape actually changes.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void CSceneView::ShowCursorPosition(POINT point) {
    if (!m_pScene || !m_pInteractionHost)
        return;
    // Uses the pane under the cursor, not the active one, so hovering any pane shows its
    // coordinates.
    const int i = PaneAt(point);
    if (i < 0)
        return;
    float world[3] = {pixelCentre(point.x), pixelCentre(point.y), 0};
    if (ScreenToWorld(m_panes[i], world))
        m_pInteractionHost->SetStatusCoordinates(truncated(world[0]), truncated(world[1]),
                                                 truncated(world[2]));
}

void CSceneView::OnLButtonUp(UINT keys, POINT point) {
    if (m_bGameMode || m_bNavigationMode)
        return;
    m_bMouseDown = false;
    ViewPane& pane = m_panes[m_nActivePane];
    // Control makes the selection an intersection and Shift adds to it; both can be set at once.
    std::uint32_t flags = ((keys & MK_CONTROL) ? SEL_INTERSECT : 0) | ((keys & MK_SHIFT) ? SEL_ADD : 0);
    if (m_bRubberBand) {
        m_bRubberBand = false;
        // The corners are sorted so that at[] runs top-left, top-right, bottom-right, bottom-left,
        // whichever way the band was dragged.
        RECT r = m_rcRubber;
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        const POINT at[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        D3DVECTOR corners[4];
        for (int i = 0; i < 4; ++i) {
            float p[3] = {float(at[i].x), float(at[i].y), 0};
            ScreenToWorld(pane, p);
            corners[i] = {p[0], p[1], p[2]};
        }
        // The selection volume reaches along the pane's depth axis, with z as the default. The
        // scene's view direction is used when no axis applies.
        D3DVECTOR direction{0, 0, 1};
        const int axis = depthAxis(pane.nProjection);
        if (axis == 0)
            direction = {1, 0, 0};
        else if (axis == 1)
            direction = {0, 1, 0};
        else if (axis < 0 && m_pScene)
            direction = {m_pScene->m_vViewDir[0], m_pScene->m_vViewDir[1], m_pScene->m_vViewDir[2]};
        // The first extra mouse button makes the band subtract from the selection.
        if (keys & MK_XBUTTON1)
            flags |= SEL_SUBTRACT;
        if (m_pScene) {
            m_pScene->DoRectSelection(corners, direction, flags | SelectKindFlag(), HiddenKindFlags());
            AnnounceEdit(CLevelDocument::EditSelection);
        } else {
            RenderAll(true, 0, true);
        }
        // A band release ends here, so no click pick or mode step follows it.
        return;
    }
    if (m_nMouseMode == 5) {
        // The drag drew only its pane; the whole move is announced once it ends, so every pane,
        // the status bar and the scene bar show where the selection went.
        const bool moved = m_bSelectionMoved;
        m_bSelectionMoved = false;
        if (m_pScene)
            AnnounceEdit(CLevelDocument::EditSelection | (moved ? CLevelDocument::EditContent : 0u));
        else
            RenderAll(true, 0, true);
    } else if (m_nMouseMode == 2 && m_pScene) {
        // The click picks at the pixel centre, so it finds what that pixel shows.
        float p[3] = {pixelCentre(point.x), pixelCentre(point.y), 0};
        if (!ScreenToWorld(pane, p))
            return;
        const int axis = depthAxis(pane.nProjection);
        flags |= SelectKindFlag();
        // In a flat pane, the pick is a segment from depth 0 to depth 1 along the pane's axis at
        // the clicked point. In the front pane, a click at world (120, -40, z) becomes (120,-40,0)
        // to (120,-40,1), and the status bar shows (120,-40,0).
        if (axis >= 0) {
            p[axis] = 0.0f;
            float q[3] = {p[0], p[1], p[2]};
            q[axis] = 1.0f;
            if (m_pInteractionHost)
                m_pInteractionHost->SetStatusCoordinates(truncated(p[0]), truncated(p[1]), truncated(p[2]));
            m_pScene->PickSegment({p[0], p[1], p[2]}, {q[0], q[1], q[2]}, flags, HiddenKindFlags());
        } else {
            // In the perspective pane, the unprojected point on the near plane is passed alone to
            // PickRay.
            m_pScene->PickRay({p[0], p[1], p[2]}, flags, HiddenKindFlags());
        }
        AnnounceEdit(CLevelDocument::EditSelection);
    } else if (m_nMouseMode == 4) {
        // Field of view lasts one drag: the release returns to select mode.
        m_nMouseMode = 2;
        RenderPane(m_nActivePane);
    }
}

void CSceneView::OnMouseWheel(UINT keys, int delta, POINT point) {
    // The wheel zooms the pane under the cursor by a tenth per notch (a dolly of 1000 units
    // in the perspective pane), as a zoom-mode drag would.
    if (m_bGameMode || m_bNavigationMode || !m_pScene)
        return;
    const int i = PaneAt(point);
    if (i < 0)
        return;
    ViewPane& pane = m_panes[i];
    // One notch is a delta of 120. A notch forward gives 0.9 × fZoom, so 200 becomes 180; a notch
    // back gives 200 / 0.9 ≈ 222.
    const float notches = float(delta) / 120.0f;
    if (IsOrthographic(pane.nProjection)) {
        pane.fZoom = view::BoundedZoom(pane.fZoom * std::pow(0.9f, notches));
    } else {
        // A positive delta moves forward along the view direction; Control makes the step a fifth.
        const float step = notches * ((keys & MK_CONTROL) ? 200.0f : 1000.0f);
        for (int a = 0; a < 3; ++a)
            m_pScene->m_vCameraPos[a] += m_pScene->m_vViewDir[a] * step;
    }
    // Only the pane under the cursor is rebuilt and drawn, even if another pane is active or the
    // camera is locked.
    RebuildPane(pane);
    RenderPane(i);
    // The world point under the cursor has changed, so the status bar is refreshed.
    ShowCursorPosition(point);
}

void CSceneView::OnRButtonUp(UINT /*keys*/, POINT point) {
    if (m_bGameMode || m_bNavigationMode)
        return;
    const int pane = PaneAt(point);
    if (pane >= 0)
        DrawPaneFrames(pane, nullptr);
    // OnContextMenu expects global screen coordinates, so the client point is mapped first.
    const QPoint screen = mapToGlobal(QPoint(point.x, point.y));
    OnContextMenu({screen.x(), screen.y()});
}

// ---- Context menu --------------------------------------------------------------------------

std::vector<CSceneView::ContextMenuItem> CSceneView::ProjectionMenu() {
    std::vector<ContextMenuItem> items;
    // One item per projection command, each with no submenu.
    for (const ProjectionCommand& c : ProjectionCommands())
        items.push_back({c.id, c.text, {}});
    return items;
}

std::vector<CSceneView::ContextMenuItem> CSceneView::BuildContextMenu() const {
    using Item = ContextMenuItem;
    // Id 0 with no items marks a separator, and id 0 with items marks a submenu. Both survive the
    // removal below.
    std::vector<Item> menu = {
        {ID_ZOOM_MODE, "&Zoom mode\tAlt+1", {}},
        {ID_PAN_MODE, "&Pan mode\tAlt+2", {}},
        {ID_SELECT_MODE, "&Select mode\tAlt+3", {}},
        {ID_ROTATE_MODE, "R&otate mode\tAlt+4", {}},
        {ID_FIELD_OF_VIEW, "F&ield Of View\tCtrl+Shift+F", {}},
        {0, "", {}},
        {0, "P&rojection", ProjectionMenu()},
        {0,
         "Select &mode",
         {{ID_SELECT_LIGHTS, "&Light", {}},
          {ID_SELECT_GENERATORS, "&Generator", {}},
          {ID_SELECT_POLYGONS, "&Polygon", {}},
          {ID_SELECT_OBJECTS, "&Object", {}}}},
        {ID_MOVE_SELECTION, "Mov&e Selection\tCtrl+M", {}},
        {ID_ROTATE_SELECTION, "Rot&ate Selection\tCtrl+R", {}},
        {0, "", {}},
        {ID_EDIT_IN_TEXTURE_STUDIO, "Edit in &Texture Studio...", {}},
        {ID_OBJECT_ADDVISUAL, "Add to visual modules", {}},
        {ID_OBJECT_REMOVEVISUAL, "Remove from Visual Modules", {}},
        {0, "", {}},
        {ID_GAME_NAVIGATION, "&Game Navigation Mode\tCtrl+Q", {}},
        {ID_FULLSCREEN_PREVIEW, "&Fullscreen preview\tF9", {}},
    };
    std::vector<UINT> removed;
    // Flat panes lose the perspective-only items. When a scene exists without a selection, the
    // move and rotate selection items go too; without a scene they stay.
    if (m_panes[m_nActivePane].nProjection != PROJ_PERSPECTIVE) {
        removed = {ID_OBJECT_ADDVISUAL, ID_OBJECT_REMOVEVISUAL, ID_ROTATE_MODE, ID_FIELD_OF_VIEW};
        if (m_pScene && !m_pScene->m_pSelection) {
            removed.push_back(ID_MOVE_SELECTION);
            removed.push_back(ID_ROTATE_SELECTION);
        }
    } else {
        // The perspective pane loses the texture studio and selection items, and also the visual
        // module items when module display is 0.
        removed = {ID_EDIT_IN_TEXTURE_STUDIO, ID_MOVE_SELECTION, ID_ROTATE_SELECTION};
        if (m_nModuleDisplay == 0) {
            removed.push_back(ID_OBJECT_ADDVISUAL);
            removed.push_back(ID_OBJECT_REMOVEVISUAL);
        }
    }
    std::erase_if(menu, [&](const Item& item) {
        return item.id != 0 && std::find(removed.begin(), removed.end(), item.id) != removed.end();
    });
    // Separators left at an end or next to each other by the deletions go too.
    std::vector<Item> tidy;
    // Example: in the perspective pane with module display 0, all three items after the second
    // separator go. The third separator then follows the second and is dropped.
    for (Item& item : menu) {
        const bool separator = item.id == 0 && item.items.empty();
        if (separator && (tidy.empty() || (tidy.back().id == 0 && tidy.back().items.empty())))
            continue;
        tidy.push_back(std::move(item));
    }
    // A separator left at the end after the loop is removed here.
    while (!tidy.empty() && tidy.back().id == 0 && tidy.back().items.empty())
        tidy.pop_back();
    return tidy;
}

void CSceneView::OnContextMenu(POINT screen) {
    // A position of (-1,-1) is replaced by a point 5 pixels in from the view's top-left corner, in
    // screen coordinates.
    if (screen.x == -1 && screen.y == -1) {
        const QPoint corner = mapToGlobal(QPoint(5, 5));
        screen = {corner.x(), corner.y()};
    }
    const std::vector<ContextMenuItem> menu = BuildContextMenu();
    // When a runner is set, it receives the menu instead of ShowContextMenu.
    if (m_contextMenuRunner)
        m_contextMenuRunner(menu, screen);
    else
        ShowContextMenu(menu, screen);
}
