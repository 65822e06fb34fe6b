#pragma once

// The device context a surface's GetDC hands out: GDI-style drawing (text, lines, XOR pens,
// 3D edges, fills) with QPainter on the surface's own pixels. Colours are GDI COLORREFs
// (0x00BBGGRR). The handle stays valid until the surface's ReleaseDC.

#include <memory>
#include <platform/DirectDraw.h>
#include <string_view>

class QPainter;
class QImage;
class QFont;

using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;

namespace platform::gfx {

class QM_GFX_API GdiDC {
public:
    explicit GdiDC(QImage& image);
    ~GdiDC();
    GdiDC(const GdiDC&) = delete;
    GdiDC& operator=(const GdiDC&) = delete;

    HDC handle();
    // The context behind a handle this layer handed out, or NULL.
    static GdiDC* fromHandle(HDC dc);

    QPainter& painter();
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    int SetROP2(int mode);
    // Selects a pen; returns nothing (GDI's previous-object dance is kept by the caller).
    void SelectPen(int style, int width, COLORREF colour);
    void SelectFont(const QFont& font);
    // Text with its top-left corner at (x, y), as GDI's default alignment; 8-bit text in the
    // Windows-1252 code page (platform/GameText.h), as a level's names are held.
    bool TextOut(int x, int y, std::string_view text);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void FillSolidRect(const RECT& rect, COLORREF colour);
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    void Rectangle(const RECT& rect);
    // Ends painting; called by the surface's ReleaseDC.
    void end();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::gfx
