#pragma once

// Dialogs laid out as their templates describe them: positions and sizes in dialog units,
// turned into pixels by the dialog font's base units, controls found by their numeric ids.

#include <QFont>
#include <QRect>
#include <QWidget>
#include <platform/WinUser.h>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace platform::ui {

// a * b / c rounded half away from zero, as the window system computes it; -1 when c is 0.
QM_UI_API int MulDiv(int a, int b, int c);

// Dialog base units of a font: the average width of the letters and the character height.
class QM_UI_API DialogUnits {
public:
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}
    explicit DialogUnits(const QFont& font);

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int toPixelsX(int dlu) const { return MulDiv(dlu, m_baseX, 4); }
    int toPixelsY(int dlu) const { return MulDiv(dlu, m_baseY, 8); }
    QRect toPixels(int x, int y, int cx, int cy) const {
        return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(cx), toPixelsY(cy));
    }

private:
    int m_baseX, m_baseY;
};

enum class ControlKind {
    PushButton,
    DefPushButton,
    Edit,
    LeftText,
    RightText,
    CenterText,
    GroupBox,
    CheckBox,      // automatic check box
    ThreeStateBox, // automatic three-state check box
    RadioButton,   // automatic radio button
    DropDownList,  // combo box, list only
    DropDownEdit,  // combo box with an edit field
    ListBox,
    Slider,
    Frame, // a placeholder rectangle (an invisible or etched static)
    TreeView,
    TabControl,
};

// Item styles that matter here.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD ITEM_HIDDEN = 0x80000000; // our own: created hidden

struct DialogItem {
    ControlKind kind;
    int id; // -1 (IDC_STATIC) for none
    std::string text;
    int x, y, cx, cy; // dialog units
    DWORD style = 0;
};

struct DialogTemplate {
    std::string caption;
    int cx = 0, cy = 0; // client size in dialog units
    std::string fontFace = "MS Sans Serif";
    int fontPointSize = 8;
    std::vector<DialogItem> items;
};

// Makes the template's controls as children of `dialog`, sizes its client area and gives it
// the (mapped) template font and caption. IDOK and IDCANCEL buttons accept and reject a
// QDialog. Returns the units used.
QM_UI_API DialogUnits buildDialog(QWidget* dialog, const DialogTemplate& templ);

// Control ids on widgets.
QM_UI_API void setControlId(QWidget* control, int id);
QM_UI_API int controlId(const QWidget* control); // -1 for none
QM_UI_API QWidget* controlById(const QWidget* dialog, int id);
// The control with id `id` when it is a T, else nullptr.
template <class T> T* controlById(const QWidget* dialog, int id) {
    return qobject_cast<T*>(controlById(dialog, id));
}
// The radio buttons of the group that starts at `firstId`, in template order: up to the next
// item with WS_GROUP or the next item that is not a radio button.
QM_UI_API std::vector<QWidget*> radioGroup(const QWidget* dialog, int firstId);

} // namespace platform::ui
