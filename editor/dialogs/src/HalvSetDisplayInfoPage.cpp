/*
 * Builds a read-only, colour-formatted report of the current rendering device's capabilities.
 * ReadCaps fills a DeviceCaps from the context's device, its back buffer and that buffer's
 * attached Z surface. BuildReport turns those fields into styled text runs, and ShowReport writes
 * the runs into the report text box. ShowReport runs when the page first opens and again each time
 * it becomes active, so the report follows the current context.
 */
#include <QTextCursor>
#include <QTextEdit>
#include <dialogs/HalvSetDisplayInfoPage.h>
#include <platform/D3DX.h>
#include <platform/DirectDraw.h>
#include <uikit/DlgItemReplacement.h>

using platform::ui::ControlKind;

namespace {

// Run colours: black for headings, blue for values and supported features, dark red for
// unsupported features, green for additional features.
const QColor kBlack(0, 0, 0), kBlue(0, 0, 255), kDarkRed(128, 0, 0), kGreen(0, 128, 0);

// Maps a bit count to the flag that depthTexts tests, so 8, 16, 24 and 32 each get their own bit;
// any other count, including 0 from a failed query, gives 0.
DWORD depthBit(DWORD bits) {
    switch (bits) {
    case 8:
        return 0x800;
    case 16:
        return 0x400;
    case 24:
        return 0x200;
    case 32:
        return 0x100;
    default:
        return 0;
    }
}

// Gives the depth flag of one surface, from its Z bit depth when z is set and from its colour bit
// count otherwise; a null surface or a failed GetPixelFormat gives 0.
DWORD surfaceDepth(IDirectDrawSurface7* surface, bool z) {
    if (!surface)
        return 0;
    // GetPixelFormat needs dwSize set to the structure size before the call.
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    const DWORD bits = SUCCEEDED(surface->GetPixelFormat(&format))
                           ? (z ? format.dwZBufferBitDepth : format.dwRGBBitCount)
                           : 0;
    return depthBit(bits);
}

// Lists one tab-indented line for each depth flag set in field, from smallest to largest, so 0x600
// gives the 16 and 24 Bit lines; an empty field gives the caller's "none" text instead.
std::string depthTexts(DWORD field, const char* none) {
    if (field == 0)
        return none;
    std::string text;
    for (auto [bit, words] : {std::pair{0x800u, "\t8 Bit\r\n"}, std::pair{0x400u, "\t16 Bit\r\n"},
                              std::pair{0x200u, "\t24 Bit\r\n"}, std::pair{0x100u, "\t32 Bit\r\n"}})
        if (field & bit)
            text += words;
    return text;
}

} // namespace

CHalvSetDisplayInfoPage::CHalvSetDisplayInfoPage() : uikit::CQxMultiDlgPage(IDD) {
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 190;
    t.items = {{ControlKind::Edit, IDC_REPORT, "", 5, 5, 240, 180,
                platform::ui::ES_MULTILINE | platform::ui::ES_READONLY}};
    SetTemplate(t);
}

// Resets caps first, so a false return leaves every field at its default. Returns false only when
// there is no context or the context has no device.
bool CHalvSetDisplayInfoPage::ReadCaps(ID3DUDirect3DContext* context, DeviceCaps& caps) {
    caps = DeviceCaps{};
    IDirect3DDevice7* device = context ? context->GetDevice() : nullptr;
    if (!device)
        return false;
    D3DDEVICEDESC7 desc{};
    device->GetCaps(&desc);
    device->Release(); // the context handed out a reference
    caps.dwDevCaps = desc.dwDevCaps;
    caps.dwMaxActiveLights = desc.dwMaxActiveLights;
    // The driver name comes from D3DX device 0, not from the context's device; if that query fails
    // the name stays empty.
    D3DX_DEVICEDESC described{};
    if (SUCCEEDED(D3DXGetDeviceDescription(0, &described)))
        caps.description = described.driverDesc;
    // The renderer dithers, offers the W-buffer and anti-aliases edges itself.
    caps.dwTriCaps = 0x1 | 0x40000 | 0x1000;
    // The render and Z depths stay 0 when there is no back buffer or no attached Z surface, and
    // the report then shows its "No Render Buffer" or "No Z-Buffer" line.
    if (IDirectDrawSurface7* back = context->GetBackBuffer(0)) {
        caps.dwRenderBitDepth = surfaceDepth(back, false);
        DDSCAPS2 zcaps{};
        zcaps.dwCaps = DDSCAPS_ZBUFFER;
        IDirectDrawSurface7* z = nullptr;
        if (SUCCEEDED(back->GetAttachedSurface(&zcaps, &z)) && z) {
            caps.dwZBufferBitDepth = surfaceDepth(z, true);
            z->Release();
        }
        back->Release();
    }
    return true;
}

// Turns caps into an ordered list of styled runs. Each device-cap bit is sorted into a supported
// or an unsupported block, and the blocks are shown under their headings, followed by depths,
// light count and the extra triangle features.
std::vector<CHalvSetDisplayInfoPage::Run> CHalvSetDisplayInfoPage::BuildReport(const DeviceCaps& caps) {
    std::string supported, unsupported;
    // Adds one tab-indented line to the supported block when on is true and to the unsupported
    // block otherwise.
    auto feature = [&](bool on, const char* words) {
        (on ? supported : unsupported) += std::string("\t") + words + "\r\n";
    };
    const DWORD dev = caps.dwDevCaps;
    feature(dev & 0x20000, "Blits from system-memory textures to video-memory textures");
    feature(dev & 0x400, "Primitive Drawing aware hardware abstraction layer");
    feature(dev & 0x80000, "Hardware acceleration for scene rasterization");
    feature(dev & 0x10000, "Hardware support for transformation and lighting");
    // Any of these three bits moves the device to the z-sorted (unsupported) case; only when all
    // three are clear is z-unsorted data listed as supported.
    if (dev & (0x2 | 0x4 | 0x8))
        unsupported += "\tHardware needs z-sorted data\r\n";
    else
        supported += "\tHardware supports z-unsorted data\r\n";
    feature(dev & 0x1000, "AGP support");
    feature(dev & 0x100, "Retrieving textures from system memory");
    feature(dev & 0x200, "Retrieving textures from video memory");
    feature(dev & 0x40, "Using buffers from system memory for transformed and lit vertices");
    feature(dev & 0x80, "Using buffers from video memory for transformed and lit vertices");

    std::vector<Run> runs;
    // Sizes are in twips and become points in ShowReport, so 250 twips is 12.5 pt and 150 twips is
    // 7.5 pt; crlf adds a line break after the text.
    auto add = [&](std::string text, int twips, QColor colour, bool crlf, bool bold = false,
                   bool italic = false, bool underline = false) {
        runs.push_back({std::move(text) + (crlf ? "\r\n" : ""), twips, colour, bold, italic, underline});
    };
    add("Display Device Caps:", 250, kBlack, true, false, false, true);
    add("\r\n\tName : \"", 200, kBlack, false);
    add(caps.description, 200, kBlue, false, true, true);
    add("\"\r\n", 200, kBlue, true);
    add("The device supports the following common features :", 180, kBlack, true);
    add(supported, 150, kBlue, true);
    add("\r\nThe device does not support the following common features :", 180, kBlack, true);
    add(unsupported, 150, kDarkRed, true);
    add("\r\nThe device supports the following render depths :", 180, kBlack, true);
    add(depthTexts(caps.dwRenderBitDepth, "\tNo Render Buffer\r\n"), 150, kBlue, false);
    add("\r\nThe device supports the following ZBuffer depths :", 180, kBlack, true);
    add(depthTexts(caps.dwZBufferBitDepth, "\tNo Z-Buffer\r\n"), 150, kBlue, true);
    add("\r\nNumber of lights that can be active simultaneously :", 180, kBlack, true);
    add("\t" + std::to_string(caps.dwMaxActiveLights), 150, kBlue, true);
    add("\r\nAdditional features :", 180, kBlack, true);
    // Only the bits set in dwTriCaps give a line. With the fixed value from ReadCaps that is
    // Dithering, W Buffer and Edge Antialiasing.
    for (auto [bit, words] :
         {std::pair{0x1u, "\tDithering"}, std::pair{0x40000u, "\tW Buffer"},
          std::pair{0x8000u, "\tHidden-surface removal without Z-Buffer!!!"},
          std::pair{0x1000u, "\tEdge Antialiasing"}, std::pair{0x400u, "\tSort dependent Antialiasing"},
          std::pair{0x800u, "\tSort independent Antialiasing"}})
        if (caps.dwTriCaps & bit)
            add(words, 150, kGreen, true);
    return runs;
}

BOOL CHalvSetDisplayInfoPage::OnInitDialog() {
    // The text edit takes the place of the template's edit control, so later lookups of IDC_REPORT
    // find a QTextEdit.
    auto* report = new QTextEdit;
    if (!uikit::ReplaceDlgItem(this, IDC_REPORT, report))
        delete report;
    report->setReadOnly(true);
    report->setLineWrapMode(QTextEdit::WidgetWidth);
    ShowReport();
    return TRUE;
}

BOOL CHalvSetDisplayInfoPage::OnSetActive() {
    ShowReport();
    return TRUE;
}

QString CHalvSetDisplayInfoPage::ReportText() const {
    auto* report = dynamic_cast<QTextEdit*>(platform::ui::controlById(this, IDC_REPORT));
    return report ? report->toPlainText() : QString();
}

// Does nothing if the control is not a QTextEdit or ReadCaps fails, so the previous report stays
// on screen.
void CHalvSetDisplayInfoPage::ShowReport() {
    auto* report = dynamic_cast<QTextEdit*>(platform::ui::controlById(this, IDC_REPORT));
    DeviceCaps caps;
    if (!report || !ReadCaps(m_pContext, caps))
        return;
    report->clear();
    QTextCursor cursor(report->document());
    for (const Run& run : BuildReport(caps)) {
        QTextCharFormat format;
        format.setFontFamilies({"Verdana", "DejaVu Sans"});
        // A point is 20 twips, so a run of 180 twips is drawn at 9 pt.
        format.setFontPointSize(run.twips / 20.0);
        format.setForeground(run.colour);
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        QString text = QString::fromStdString(run.text);
        // The runs use Windows line breaks; Qt wants a bare newline, so each pair becomes one line
        // break.
        text.replace("\r\n", "\n");
        cursor.insertText(text, format);
    }
    // Moves the view back to the top after all the runs have been inserted at the end.
    report->moveCursor(QTextCursor::Start);
}
