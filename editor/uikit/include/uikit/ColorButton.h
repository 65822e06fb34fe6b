#pragma once

// A button that shows a colour as a framed swatch. It keeps its look when pressed, focused
// or disabled; the owner opens whatever chooser it likes on a click.

#include <QAbstractButton>
#include <platform/WinUser.h>

namespace uikit {

class CColorButton : public QAbstractButton {
public:
    explicit CColorButton(QWidget* parent = nullptr);

    // Takes the place of button nID of a dialog made from a template.
    BOOL SubclassDlgItem(UINT nID, QWidget* pParent);

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }

    QSize sizeHint() const override { return QSize(40, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_color = 0;
};

} // namespace uikit
