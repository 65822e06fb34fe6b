// The studio's two picture panels: the 3D preview and the texture with the polygon's outline.

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <modulekit/SceneViewCtrl.h>
#include <skinwright/PolyTexCtrl.h>
#include <skinwright/StudioPanels.h>
#include <uikit/CustomSliderCtrl.h>

namespace {

// Button faces drawn here: a few strokes each, in the toolbar's grey.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
    // Every drawn face is a 16×16 transparent pixmap with an antialiased grey pen 1.6 pixels wide,
    // painted by the callback.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.6));
    draw(painter);
    return QIcon(pixmap);
}

QIcon ArrowIcon(int angle) {
    // The triangle points along +x and is turned about the centre. Qt's y axis points down, so 0
    // points right, 90 down, 180 left and 270 up, which matches the pan buttons below.
    return DrawnIcon([angle](QPainter& p) {
        p.translate(8, 8);
        p.rotate(angle);
        const QPointF head[3] = {{5, 0}, {-3, -5}, {-3, 5}};
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(head, 3);
    });
}

QIcon MagnifierIcon(bool plus) {
    return DrawnIcon([plus](QPainter& p) {
        // The lens, handle and horizontal bar make the minus face; the plus face only adds the
        // vertical bar.
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.drawLine(QPointF(10, 10), QPointF(15, 15));
        p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
        if (plus)
            p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    });
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QIcon& icon, const QRect& at) {
    auto* button = new QToolButton(parent);
    // The object name gives each button a fixed name that can be looked up.
    button->setObjectName(name);
    button->setIcon(icon);
    button->setGeometry(at);
    return button;
}

} // namespace

StudioPanel::StudioPanel(StudioRouter& router, QWidget* parent, QSize size)
    : QWidget(parent), m_router(router) {
    resize(size);
    // Panels are created disabled and stay so until something enables them.
    setEnabled(false);
}

// ---- 3D panel -------------------------------------------------------------------------------

CTexture3DViewPanel::CTexture3DViewPanel(StudioRouter& router, QWidget* parent)
    : StudioPanel(router, parent, QSize(450, 330)) {
    setObjectName("view3d");
    auto* title = new QLabel("3&D View", this);
    title->setGeometry(6, 2, 200, 16);
    // The placeholder only marks the area; OnInitDialog builds the scene view over it.
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName("sceneView");
    m_placeholder->setGeometry(6, 20, 404, 304);
    // The caption's mnemonic takes the keyboard to the view (and is shown as one, not as "&").
    m_placeholder->setFocusPolicy(Qt::StrongFocus);
    title->setBuddy(m_placeholder);
    m_colours = MakeButton(this, "colours", DrawnIcon([](QPainter& p) {
                               p.setBrush(QColor(200, 60, 60));
                               p.drawRect(2, 2, 6, 6);
                               p.setBrush(QColor(60, 160, 60));
                               p.drawRect(8, 2, 6, 6);
                               p.setBrush(QColor(60, 60, 200));
                               p.drawRect(2, 8, 12, 6);
                           }),
                           QRect(416, 20, 28, 24));
    m_colours->setToolTip("Colors");
    m_zsort = MakeButton(
        this, "zsort", DrawnIcon([](QPainter& p) { p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "Z"); }),
        QRect(416, 48, 28, 24));
    m_zsort->setToolTip("Z-Sort");
    // The vertical slider sets texture alpha; OnInitDialog gives it the range 0–255.
    m_alpha = new uikit::CCustomSliderCtrl(Qt::Vertical, this);
    m_alpha->setObjectName("alpha");
    m_alpha->setGeometry(420, 80, 20, 240);
    m_alpha->setTickPosition(QSlider::NoTicks);
    connect(m_colours, &QToolButton::clicked, this, [this] {
        QMenu menu(this);
        menu.addAction("&Set Background Color...", this, [this] { m_pView->ChooseBackColor(); })
            ->setStatusTip("Change the background color...");
        menu.addAction("Set &Light Color...", this, [this] { m_pView->ChooseLightColor(); })
            ->setStatusTip("Change light color...");
        // The menu pops up just right of the button's top edge: x is the button width plus one, in
        // global coordinates.
        menu.exec(m_colours->mapToGlobal(QPoint(m_colours->width() + 1, 0)));
    });
    connect(m_zsort, &QToolButton::clicked, this, [this] { OnZSort(); });
    connect(m_alpha, &QSlider::valueChanged, this, [this](int position) { OnAlpha(position); });
}

void CTexture3DViewPanel::OnInitDialog() {
    // The view exists only after this call, so the handlers that check m_pView do nothing before
    // it.
    m_pView = new C3DSceneViewCtrl(C3DSceneViewCtrl::Variant::TextureStudio);
    m_pView->CreateFromItem(m_placeholder);
    // The range is set without moving the bar from where it starts.
    const QSignalBlocker quiet(m_alpha);
    m_alpha->setRange(0, 255);
}

void CTexture3DViewPanel::SetGroup(POLYGROUP* group) {
    // The group is stored even before the view exists; the view is told only when it already
    // exists.
    m_pGroup = group;
    if (m_pView)
        m_pView->SetPolyGroup(group);
}

void CTexture3DViewPanel::SetHighlight(POLYREC* polygon) {
    // Before OnInitDialog there is no view and the highlight is dropped.
    if (m_pView)
        m_pView->SetHighlightPolygon(polygon);
}

void CTexture3DViewPanel::OnZSort() {
    if (!m_pView)
        return;
    // Each click flips the view's Z-sort flag, and the view renders again so the new order shows
    // at once.
    m_pView->m_bZSort = !m_pView->m_bZSort;
    m_pView->Render();
}

void CTexture3DViewPanel::OnAlpha(int position) {
    if (m_pView)
        m_pView->SetTextureAlpha(std::uint32_t(position));
}

// ---- Polygon panel --------------------------------------------------------------------------

CTexturePolygonPanel::CTexturePolygonPanel(StudioRouter& router, QWidget* parent)
    : StudioPanel(router, parent, QSize(450, 290)) {
    setObjectName("polygon");
    auto* title = new QLabel("Texture Pol&ygon", this);
    title->setGeometry(6, 2, 200, 16);
    auto* area = new QWidget(this);
    area->setObjectName("texture");
    area->setGeometry(6, 20, 404, 244);
    area->setFocusPolicy(Qt::StrongFocus);
    title->setBuddy(area);
    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setGeometry(6, 268, 438, 18);
    // The names, the icons and the handlers connected below all use the same index: 0 zoom in, 1
    // zoom out, 2–5 pan left, right, up and down, 6 tile.
    const char* const names[7] = {"zoomIn", "zoomOut", "panLeft", "panRight", "panUp", "panDown", "tile"};
    const QIcon icons[7] = {MagnifierIcon(true),
                            MagnifierIcon(false),
                            ArrowIcon(180),
                            ArrowIcon(0),
                            ArrowIcon(270),
                            ArrowIcon(90),
                            DrawnIcon([](QPainter& p) {
                                p.drawRect(2, 2, 5, 5);
                                p.drawRect(9, 2, 5, 5);
                                p.drawRect(2, 9, 5, 5);
                                p.drawRect(9, 9, 5, 5);
                            })};
    for (int i = 0; i < 7; ++i)
        m_buttons[std::size_t(i)] = MakeButton(this, names[i], icons[i], QRect(416, 20 + i * 28, 28, 24));
    // The area is kept so OnInitDialog can build the texture control over it.
    m_placeholderItem = area;
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { OnZoomIn(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { OnZoomOut(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { OnPan(-10, 0); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { OnPan(10, 0); });
    connect(m_buttons[4], &QToolButton::clicked, this, [this] { OnPan(0, -10); });
    connect(m_buttons[5], &QToolButton::clicked, this, [this] { OnPan(0, 10); });
    connect(m_buttons[6], &QToolButton::clicked, this, [this] { OnTile(); });
}

void CTexturePolygonPanel::OnInitDialog() {
    // The polygon is cleared so the status text and the control start without one.
    m_pPolygon = nullptr;
    m_status->setText("U=0.00000  V=0.00000  Uoffs=0.00000  Voffs=0.00000");
    m_pCtrl = new CPolyTexCtrl;
    m_pCtrl->CreateFromItem(m_placeholderItem);
    m_pCtrl->SetStatusText(m_status);
    // A corner dragged in the control is reported to the router along with this panel as the
    // source.
    m_pCtrl->onCornerMoved = [this] { m_router.OnPolygonChanged(m_pPolygon, this); };
    // Before any polygon is chosen, the set's first image is shown, if the set has images.
    if (m_pPolySet && m_pPolySet->dwImageCount) {
        const POLYIMAGE& first = m_pPolySet->pImages[0];
        m_pCtrl->SetBitmap(first.hBitmap, first.dwWidth, first.dwHeight);
    }
}

void CTexturePolygonPanel::SetPolygon(POLYREC* polygon) {
    m_pPolygon = polygon;
    // The polygon is stored even when the control does not exist yet or the polygon is null; only
    // drawing waits for both.
    if (!polygon || !m_pCtrl)
        return;
    if (polygon->pImage)
        m_pCtrl->SetBitmap(polygon->pImage->hBitmap, polygon->pImage->dwWidth, polygon->pImage->dwHeight);
    else
        m_pCtrl->SetBitmap(nullptr, 0, 0);
    m_pCtrl->SetPolygonUV(polygon->pTexCoords, polygon->dwVertexCount);
}

void CTexturePolygonPanel::OnZoomIn() {
    m_pCtrl->m_fZoomX *= 2;
    m_pCtrl->m_fZoomY *= 2;
    // The outline grid follows the integer zoom, so zooming 4→8 sets an 8×8 grid.
    m_pCtrl->m_Outline.SetGrid(int(m_pCtrl->m_fZoomX), int(m_pCtrl->m_fZoomY));
    if (m_pPolygon)
        m_pCtrl->SetPolygonUV(m_pPolygon->pTexCoords, m_pPolygon->dwVertexCount);
    m_buttons[1]->setEnabled(m_pCtrl->m_fZoomX > 1);
    // Zoom in stays enabled up to a zoom of 8; one more doubling to 16 disables it. Zoom out
    // disables once the zoom is 1 or less.
    m_buttons[0]->setEnabled(m_pCtrl->m_fZoomX <= 8);
}

void CTexturePolygonPanel::OnZoomOut() {
    m_pCtrl->m_fZoomX /= 2;
    m_pCtrl->m_fZoomY /= 2;
    if (m_pPolygon)
        m_pCtrl->SetPolygonUV(m_pPolygon->pTexCoords, m_pPolygon->dwVertexCount);
    m_buttons[1]->setEnabled(m_pCtrl->m_fZoomX > 1);
    m_buttons[0]->setEnabled(m_pCtrl->m_fZoomX <= 8);
}

void CTexturePolygonPanel::OnPan(int dx, int dy) {
    // Each pan button moves the view by 10 in one axis.
    m_pCtrl->Scroll(dx, dy);
}

void CTexturePolygonPanel::OnTile() {
    // Each click flips tiling, and update() schedules the repaint that shows it.
    m_pCtrl->m_bTile = !m_pCtrl->m_bTile;
    m_pCtrl->update();
}
