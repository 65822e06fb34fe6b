#pragma once

// The four panels of the texture studio. They never call each other: a panel that changed
// something tells the dialog (StudioRouter), and the dialog hands the change to the others.

#include <QWidget>
#include <array>
#include <modulekit/PolySetCopy.h>

class C3DSceneViewCtrl;
class CPictureListCtrl;
class CPolyTexCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

class StudioRouter {
public:
    virtual ~StudioRouter() = default;
    virtual void OnGroupShown(POLYGROUP* group, QWidget* sender) = 0;
    virtual void OnPolygonChanged(POLYREC* polygon, QWidget* sender) = 0;
    virtual void OnImagesChanged(POLYSET* set, QWidget* sender) = 0;
    // Loads a texture of the game folder for the properties panel's "&Add".
    virtual CDibBitmap* LoadTexture(const std::string& name, std::uint32_t size[2]) = 0;
    virtual std::string GraphicsFolder() const = 0;
    virtual std::string GameFolder() const = 0;
};

class StudioPanel : public QWidget {
public:
    StudioPanel(StudioRouter& router, QWidget* parent, QSize size);
    POLYSET* m_pPolySet = nullptr;

protected:
    StudioRouter& m_router;
};

// "3&D View": the live preview with its colour menu, Z-sort switch and texture alpha.
class CTexture3DViewPanel : public StudioPanel {
public:
    CTexture3DViewPanel(StudioRouter& router, QWidget* parent);
    void OnInitDialog();
    void SetGroup(POLYGROUP* group);
    void SetHighlight(POLYREC* polygon);
    void OnZSort();
    void OnAlpha(int position);
    C3DSceneViewCtrl* View() const { return m_pView; }
    POLYGROUP* m_pGroup = nullptr;

private:
    C3DSceneViewCtrl* m_pView = nullptr;
    QWidget* m_placeholder = nullptr;
    QToolButton* m_colours = nullptr;
    QToolButton* m_zsort = nullptr;
    QSlider* m_alpha = nullptr;
};

// Object and polygon choice, the corners' texture coordinates and the three flags.
class CPolygonUVPanel : public StudioPanel {
public:
    CPolygonUVPanel(StudioRouter& router, QWidget* parent);
    void OnInitDialog();
    void ShowPolygon(POLYREC* polygon);
    void OnObjectChange();
    void OnPolygonChange();
    void OnFlagClicked();
    void OnCoordinateEdited();
    void OnCoordinateLeft(int field);
    // An up-down stepped (+1 up, -1 down): the coordinate becomes the up-down's position before
    // the step over 256, and the position steps (0 to 256).
    void OnUpDown(int field, int step);
    int UpDownPosition(int field) const { return m_upDownPositions[std::size_t(field)]; }

    QComboBox* Objects() const { return m_objects; }
    QComboBox* Polygons() const { return m_polygons; }
    QCheckBox* Flag(int i) const { return m_flags[std::size_t(i)]; }
    QLineEdit* Field(int i) const { return m_fields[std::size_t(i)]; }
    QToolButton* UpDown(int field, bool up) const { return m_updowns[std::size_t(field * 2 + (up ? 0 : 1))]; }
    POLYREC* Current() const;
    int ParseErrorsShown() const { return m_nErrorsShown; }

private:
    bool ReadFields();
    void WritePolygon(POLYREC& polygon);
    void ShowFields(const POLYREC& polygon);
    void EnableFourthCorner(bool on);
    void ShowField(int field);

    QComboBox* m_objects = nullptr;
    QComboBox* m_polygons = nullptr;
    std::array<QCheckBox*, 3> m_flags{}; // invisible, double-sided, translucent
    std::array<QLineEdit*, 8> m_fields{};
    std::array<QToolButton*, 16> m_updowns{};
    std::array<float, 8> m_coords{};
    std::array<bool, 8> m_badField{};
    std::array<int, 8> m_upDownPositions{}; // one up-down per coordinate
    // The text each field was last given: a field still showing it keeps its exact value
    // rather than the rounded one its text holds.
    std::array<QString, 8> m_shownText{};
    std::array<float, 8> m_shownValue{}; // the value each field was last given
    int m_nErrorsShown = 0;
    bool m_bShowing = false;
};

// The texture of the current polygon with its outline; zoom, pan and tile buttons.
class CTexturePolygonPanel : public StudioPanel {
public:
    CTexturePolygonPanel(StudioRouter& router, QWidget* parent);
    void OnInitDialog();
    void SetPolygon(POLYREC* polygon);
    void OnZoomIn();
    void OnZoomOut();
    void OnPan(int dx, int dy);
    void OnTile();
    CPolyTexCtrl* Control() const { return m_pCtrl; }
    QLabel* Status() const { return m_status; }
    QToolButton* Button(int i) const { return m_buttons[std::size_t(i)]; }
    POLYREC* m_pPolygon = nullptr;

private:
    CPolyTexCtrl* m_pCtrl = nullptr;
    QLabel* m_status = nullptr;
    std::array<QToolButton*, 7> m_buttons{}; // zoom in, zoom out, left, right, up, down, tile
    QWidget* m_placeholderItem = nullptr;
};

// Which image the polygon uses; "&Add" brings a RIM texture of the game folder in.
class CTexturePropertiesPanel : public StudioPanel {
public:
    CTexturePropertiesPanel(StudioRouter& router, QWidget* parent);
    void OnInitDialog();
    void RebuildImageLists();
    void ShowPolygon(POLYREC* polygon);
    void OnImageChosen(int index);
    void OnPictureClicked(int index);
    // "&Add" with a file already chosen (the file dialog's result): a RIM texture of the
    // graphics folder, by its full path or by its path below that folder.
    bool AddTexture(const std::string& chosenPath);
    bool AddGraphicsTexture(const std::string& relativePath);
    void OnAdd();
    CPictureListCtrl* Pictures() const { return m_pPictures; }
    QComboBox* Names() const { return m_names; }
    QLineEdit* WidthField() const { return m_width; }
    QLineEdit* HeightField() const { return m_height; }
    // How many images were refused for the current polygon (each with its message).
    int RefusalsShown() const { return m_nRefusals; }
    POLYREC* m_pPolygon = nullptr;

private:
    // Selects the image's entry and picture and shows its size; NULL leaves them as they are.
    void ShowImage(const POLYIMAGE* image);
    CPictureListCtrl* m_pPictures = nullptr;
    QComboBox* m_names = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_keying = nullptr;
    int m_nRefusals = 0;
};
