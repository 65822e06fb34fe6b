/*
 * Holds a private copy of a polygon set and four panels (UV, polygon list, properties, 3D view)
 * that edit that copy in place. SetPolySet swaps the copy, and OnInitDialog builds the panels,
 * which DoModal calls before the dialog runs. Panels report changes through OnPolygonChanged,
 * OnGroupShown and OnImagesChanged, and the dialog forwards each to the other panels. Textures
 * loaded through LoadTexture are kept until a new set arrives. A left-button drag on any free spot
 * moves the window.
 */
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <modulekit/ModuleProfile.h>
#include <platform/GamePaths.h>
#include <platform/WinUser.h>
#include <skinwright/TextureStudioApp.h>
#include <skinwright/TextureStudioDlg.h>

CTextureStudioDlg::CTextureStudioDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Texture Polygons");
    setObjectName("TexturePolygons");
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("ok");
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("cancel");
    m_ok->setGeometry(10, 10, 75, 23);
    m_cancel->setGeometry(95, 10, 75, 23);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(180, 45);
}

// Panels go first because they point into m_pPolySet, which is freed next.
CTextureStudioDlg::~CTextureStudioDlg() {
    DeletePanels();
    modulekit::FreePolySetCopy(m_pPolySet);
}

// The returned pointer is the working copy that OnInitDialog later hands to every panel. The old
// panels are dropped before the old copy is freed so none is left pointing at it. Bitmaps loaded
// for the old set are cleared as well.
POLYSET* CTextureStudioDlg::SetPolySet(const POLYSET* set) {
    DeletePanels();
    modulekit::FreePolySetCopy(m_pPolySet);
    m_OwnedBitmaps.clear();
    m_pPolySet = modulekit::CopyPolySet(set);
    return m_pPolySet;
}

// Nulling the pointers lets this run any number of times, from the destructor, SetPolySet or
// OnInitDialog. It also makes the null checks in the change callbacks skip panels that are gone.
void CTextureStudioDlg::DeletePanels() {
    delete m_p3DPanel;
    delete m_pPropertiesPanel;
    delete m_pPolygonPanel;
    delete m_pUVPanel;
    m_p3DPanel = nullptr;
    m_pPropertiesPanel = nullptr;
    m_pPolygonPanel = nullptr;
    m_pUVPanel = nullptr;
}

void CTextureStudioDlg::OnInitDialog() {
    // Each call rebuilds the panels from scratch. With no set loaded there are no panels, so
    // LayoutPanels and every callback do nothing.
    DeletePanels();
    if (!m_pPolySet)
        return;
    // The UV panel comes last: its start chooses the first polygon and tells everyone else.
    m_p3DPanel = new CTexture3DViewPanel(*this, this);
    m_pPropertiesPanel = new CTexturePropertiesPanel(*this, this);
    m_pPolygonPanel = new CTexturePolygonPanel(*this, this);
    m_pUVPanel = new CPolygonUVPanel(*this, this);
    // Every panel gets the same pointer, so an edit made in one panel is at once what the others
    // read.
    for (StudioPanel* panel :
         std::initializer_list<StudioPanel*>{m_p3DPanel, m_pPropertiesPanel, m_pPolygonPanel, m_pUVPanel})
        panel->m_pPolySet = m_pPolySet;
    m_p3DPanel->OnInitDialog();
    m_pPropertiesPanel->OnInitDialog();
    m_pPolygonPanel->OnInitDialog();
    // Layout comes after each panel's own OnInitDialog, because it reads the sizes the panels gave
    // themselves.
    LayoutPanels();
    for (QWidget* panel :
         std::initializer_list<QWidget*>{m_pPropertiesPanel, m_pPolygonPanel, m_pUVPanel, m_p3DPanel}) {
        panel->setEnabled(true);
        panel->show();
    }
    m_pUVPanel->OnInitDialog();
}

void CTextureStudioDlg::LayoutPanels() {
    if (!m_pUVPanel)
        return;
    // The panels form a 2×2 grid: each column takes the wider of its two panels and each row the
    // taller. For example, with UV 300 wide and properties 250 wide, the left column is 300.
    const int left = std::max(m_pUVPanel->width(), m_pPropertiesPanel->width());
    const int right = std::max(m_pPolygonPanel->width(), m_p3DPanel->width());
    const int top = std::max(m_pUVPanel->height(), m_pPolygonPanel->height());
    const int bottom = std::max(m_p3DPanel->height(), m_pPropertiesPanel->height());
    m_pUVPanel->setGeometry(5, 5, left, top);
    m_pPolygonPanel->setGeometry(left + 15, 5, right, top);
    m_pPropertiesPanel->setGeometry(5, top + 15, left, bottom);
    m_p3DPanel->setGeometry(left + 15, top + 15, right, bottom);
    // For example, left=300, right=400, top=200, bottom=150 gives a 720×420 dialog. Buttons then
    // sit at y=367, with OK at x=550 and Cancel at x=635; each is 75 wide, so 10 px are left
    // between and after them.
    setFixedSize(left + right + 20, top + bottom + 70);
    const int buttonTop = top + bottom + 17;
    m_ok->move(left + right + 20 - 2 * 85, buttonTop);
    m_cancel->move(left + right + 20 - 85, buttonTop);
}

bool CTextureStudioDlg::DoModal() {
    OnInitDialog();
    // True only when the run ends with IDOK, which the OK button's accept gives.
    return modulekit::RunModuleDialog(*this) == IDOK;
}

void CTextureStudioDlg::OnGroupShown(POLYGROUP* group, QWidget*) {
    if (m_p3DPanel)
        m_p3DPanel->SetGroup(group);
}

// The 3D view is always told, even when it sent the change. The other panels are skipped when they
// are the sender, so the reporting panel is not handed its own change back.
void CTextureStudioDlg::OnPolygonChanged(POLYREC* polygon, QWidget* sender) {
    if (m_p3DPanel)
        m_p3DPanel->SetHighlight(polygon);
    if (m_pUVPanel && sender != m_pUVPanel)
        m_pUVPanel->ShowPolygon(polygon);
    if (m_pPolygonPanel && sender != m_pPolygonPanel)
        m_pPolygonPanel->SetPolygon(polygon);
    if (m_pPropertiesPanel && sender != m_pPropertiesPanel)
        m_pPropertiesPanel->ShowPolygon(polygon);
}

void CTextureStudioDlg::OnImagesChanged(POLYSET*, QWidget*) {
    if (m_pPropertiesPanel)
        m_pPropertiesPanel->RebuildImageLists();
}

// A null result is not stored. Stored bitmaps live in m_OwnedBitmaps until SetPolySet clears it.
CDibBitmap* CTextureStudioDlg::LoadTexture(const std::string& name, std::uint32_t size[2]) {
    CDibBitmap* bitmap = LoadRIMTexture(name, size, nullptr, nullptr);
    if (bitmap)
        m_OwnedBitmaps.emplace_back(bitmap);
    return bitmap;
}

// Empty when the application has no game folder, or when findFolder locates no "graphics" folder
// under it.
std::string CTextureStudioDlg::GraphicsFolder() const {
    const std::string& game = CTextureStudioApp::Instance().GameFolder();
    if (game.empty())
        return {};
    const auto folder = platform::findFolder(game, "graphics");
    return folder ? folder->string() : std::string();
}

std::string CTextureStudioDlg::GameFolder() const {
    return CTextureStudioApp::Instance().GameFolder();
}

void CTextureStudioDlg::mousePressEvent(QMouseEvent* event) {
    // Any free spot of the dialog drags it, as its caption would.
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // This is the offset from the window's frame corner to the cursor, kept so the grabbed
        // point stays under the cursor while moving.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

// There is no release handler: the drag ends at the first move seen without the left button held.
void CTextureStudioDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    else
        m_bDragging = false;
}
