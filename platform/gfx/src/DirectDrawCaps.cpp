/*
 * Fills and keeps the driver and emulation capability records of a DirectDraw object. Attach takes
 * its own reference on the object, zeroes both records and asks the object for fresh ones.
 * AttachToDevice reaches the same object from a device through its render target, and Detach,
 * which the destructor also runs, drops the reference.
 */
#include <cstring>
#include <platform/DirectDrawCaps.h>
#include <platform/GfxSupport.h>

namespace {

// Zeroes the record and sets its size field, which DirectDraw::GetCaps checks against
// sizeof(DDCAPS) before filling it.
void resetRecord(DDCAPS& caps) {
    std::memset(&caps, 0, sizeof caps);
    caps.dwSize = sizeof(DDCAPS);
}

} // namespace

// The object size is the original's: a table pointer, two 380-byte records and a pointer,
// as 32-bit code laid them out.
const DirectDrawCapsRuntimeClass CDirectDrawCaps::classCDirectDrawCaps = {"CDirectDrawCaps", 768, 1,
                                                                          &CDirectDrawCaps::CreateObject};

CDirectDrawCaps* CDirectDrawCaps::CreateObject() {
    return new CDirectDrawCaps;
}

CDirectDrawCaps::CDirectDrawCaps() {
    resetRecord(m_ddcapsEmulation);
    resetRecord(m_ddcapsDriver);
}

CDirectDrawCaps::~CDirectDrawCaps() {
    Detach();
}

const DirectDrawCapsRuntimeClass* CDirectDrawCaps::GetRuntimeClass() const {
    return &classCDirectDrawCaps;
}

bool CDirectDrawCaps::Attach(IDirectDraw7* pDD) {
    if (pDD)
        pDD->AddRef(); // before releasing, in case it is the object already attached
    if (m_pDirectDraw)
        m_pDirectDraw->Release();
    m_pDirectDraw = pDD;
    // Both records are cleared first, so a null or failing attach leaves them empty rather than
    // holding an earlier object's values.
    resetRecord(m_ddcapsDriver);
    resetRecord(m_ddcapsEmulation);
    if (!m_pDirectDraw) {
        platform::gfx::showMessageBox("class CDirectDrawCaps is not attached to a IDirectDraw object !",
                                      "CDirectDrawCaps", 0 /* MB_OK */);
        return false;
    }
    return SUCCEEDED(m_pDirectDraw->GetCaps(&m_ddcapsDriver, &m_ddcapsEmulation));
}

bool CDirectDrawCaps::AttachToDevice(IDirect3DDevice7* pDevice) {
    if (!pDevice)
        return false;
    IDirectDrawSurface7* target = nullptr;
    if (FAILED(pDevice->GetRenderTarget(&target)) || !target)
        return false;
    IUnknown* ddInterface = nullptr;
    // Each interface met on the way is released as soon as it has yielded the next one, on failure
    // paths as well.
    if (FAILED(target->GetDDInterface(reinterpret_cast<void**>(&ddInterface))) || !ddInterface) {
        target->Release();
        return false;
    }
    target->Release();
    IDirectDraw7* dd = nullptr;
    const HRESULT hr = ddInterface->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd));
    ddInterface->Release();
    if (FAILED(hr) || !dd)
        return false;
    // Attach takes its own reference on dd, so the one from QueryInterface is dropped whatever the
    // result.
    const bool result = Attach(dd);
    dd->Release();
    return result;
}

void CDirectDrawCaps::Detach() {
    if (m_pDirectDraw)
        m_pDirectDraw->Release();
    m_pDirectDraw = nullptr;
}
