#pragma once

// CTextureStudioDlg: "Texture Polygons", the texture studio's window. It works on its own deep
// copy of the selected-polygon set; every edit goes into the copy at once, and OK or Cancel
// decides whether the editor takes it.

#include <QDialog>
#include <memory>
#include <skinwright/StudioPanels.h>
#include <vector>

class QPushButton;

class CTextureStudioDlg : public QDialog, public StudioRouter {
public:
    explicit CTextureStudioDlg(QWidget* parent = nullptr);
    ~CTextureStudioDlg() override;

    // Frees an earlier copy, keeps a deep copy of `set` and returns it.
    POLYSET* SetPolySet(const POLYSET* set);
    POLYSET* WorkingCopy() const { return m_pPolySet; }
    // Makes and places the panels (a copy must be set).
    void OnInitDialog();
    void LayoutPanels();
    // Runs the dialog: true for OK.
    bool DoModal();

    void OnGroupShown(POLYGROUP* group, QWidget* sender) override;
    void OnPolygonChanged(POLYREC* polygon, QWidget* sender) override;
    void OnImagesChanged(POLYSET* set, QWidget* sender) override;
    CDibBitmap* LoadTexture(const std::string& name, std::uint32_t size[2]) override;
    std::string GraphicsFolder() const override;
    std::string GameFolder() const override;

    CTexture3DViewPanel* ViewPanel() const { return m_p3DPanel; }
    CPolygonUVPanel* UVPanel() const { return m_pUVPanel; }
    CTexturePolygonPanel* PolygonPanel() const { return m_pPolygonPanel; }
    CTexturePropertiesPanel* PropertiesPanel() const { return m_pPropertiesPanel; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    std::size_t OwnedBitmapCount() const { return m_OwnedBitmaps.size(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void DeletePanels();

    POLYSET* m_pPolySet = nullptr;
    // Bitmaps of textures added in the studio: the copy's records point at them; the editor's
    // own images stay the editor's.
    std::vector<std::unique_ptr<CDibBitmap>> m_OwnedBitmaps;
    CTexture3DViewPanel* m_p3DPanel = nullptr;
    CTexturePropertiesPanel* m_pPropertiesPanel = nullptr;
    CTexturePolygonPanel* m_pPolygonPanel = nullptr;
    CPolygonUVPanel* m_pUVPanel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};
