#pragma once

// CTextureStudioApp: Skinwright's module object. It binds Packwell, keeps the game folder and
// the archive texture index, and owns the one texture studio dialog with its working copy of
// the selected-polygon set.

#include <memory>
#include <modulekit/PolySetCopy.h>
#include <platform/ModuleLoader.h>
#include <skinwright/PackwellBinding.h>
#include <skinwright/ResourceIndex.h>
#include <string>

class CTextureStudioDlg;
class QWidget;

class CTextureStudioApp {
public:
    CTextureStudioApp();
    ~CTextureStudioApp();
    CTextureStudioApp(const CTextureStudioApp&) = delete;
    CTextureStudioApp& operator=(const CTextureStudioApp&) = delete;

    static CTextureStudioApp& Instance();

    // Start-up: loads Packwell and binds it (once). Tests may bind their own entries instead.
    void InitInstance();
    void UsePackwell(const PackwellBinding& binding, const std::string& gameFolder);
    // Reads the archive index, reporting progress through `status`.
    void Initialize(ModuleStatusCallback status);

    POLYSET* OpenTextureStudio(QWidget* parent, const POLYSET* set);
    bool DisplayTextureStudio(POLYSET** out);
    void CloseTextureStudio();
    // Runs the "Open RIM File" browser. After OK with a texture that reads: 1, the file's name
    // and its path in the index (each cut to the caller's buffers of kCallerTextBuffer bytes,
    // terminator included), its size, and in *bitmap a CDibBitmap of it that the caller
    // deletes. 0 otherwise, with nothing handed out.
    static constexpr std::size_t kCallerTextBuffer = 260;
    DWORD OpenRIMTexturePath(char* name, char* path, DWORD size[2], void** bitmap);
    CTextureStudioDlg* Dialog() const { return m_pDialog.get(); }

    const PackwellBinding& Packwell() const { return m_Packwell; }
    const std::string& GameFolder() const { return m_strGameFolder; }
    RESOURCENODE& ResourceRoot() { return m_Root; }
    void ResetResourceTree();

private:
    ModuleStatusCallback m_pfnStatus = nullptr;
    RESOURCENODE m_Root;
    platform::Module m_hPackwell;
    PackwellBinding m_Packwell;
    std::string m_strGameFolder;
    std::unique_ptr<CTextureStudioDlg> m_pDialog;
    bool m_bStarted = false;
};

// Reads a RIM file below the game folder ("graphics\walls\brick.rim") into a bitmap: NULL when
// it cannot be opened, is no RIM image or lies outside the game folder. size[0], size[1] get
// width and height; the caller owns the bitmap.
CDibBitmap* LoadRIMTexture(const std::string& name, std::uint32_t size[2], std::uint32_t* transparentColour,
                           std::uint8_t* masked);
