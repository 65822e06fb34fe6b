#pragma once

// "Display performance": a formatted report of what the view's 3D device offers. It stores
// nothing and always counts as changed.

#include <QColor>
#include <platform/D3DU.h>
#include <string>
#include <uikit/QxMultiDlgPage.h>
#include <vector>

class QTextEdit;

class CHalvSetDisplayInfoPage : public uikit::CQxMultiDlgPage {
public:
    enum : int { IDD = 145, IDC_REPORT = 1001 };

    // What the report is made of, as the device describes itself.
    struct DeviceCaps {
        std::string description;
        DWORD dwDevCaps = 0;
        DWORD dwTriCaps = 0; // triangle rasterisation bits
        DWORD dwRenderBitDepth = 0;
        DWORD dwZBufferBitDepth = 0;
        DWORD dwMaxActiveLights = 0;
    };
    // One run of the report: its text and character format (sizes in twips).
    struct Run {
        std::string text;
        int twips = 0;
        QColor colour;
        bool bold = false, italic = false, underline = false;
    };

    CHalvSetDisplayInfoPage();

    // The caps of the context's device; false without a context or a device.
    static bool ReadCaps(ID3DUDirect3DContext* context, DeviceCaps& caps);
    static std::vector<Run> BuildReport(const DeviceCaps& caps);
    // The report's plain text.
    QString ReportText() const;

    BOOL OnSetActive() override;

    ID3DUDirect3DContext* m_pContext = nullptr; // the view's; not owned

protected:
    BOOL OnInitDialog() override;

private:
    void ShowReport();
};
