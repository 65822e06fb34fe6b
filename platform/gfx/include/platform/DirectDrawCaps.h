#pragma once

// CDirectDrawCaps: one DirectDraw object with the driver's and the emulation layer's
// capability records. Its run-time class record is a small stand-in of the class library's
// (name, object size, schema, dynamic creation) until the user-interface layer brings the
// real CObject.

#include <platform/Direct3D.h>

class CDirectDrawCaps;

struct DirectDrawCapsRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CDirectDrawCaps* (*m_pfnCreateObject)();
    CDirectDrawCaps* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class QM_GFX_API CDirectDrawCaps {
public:
    CDirectDrawCaps();
    virtual const DirectDrawCapsRuntimeClass* GetRuntimeClass() const;
    virtual ~CDirectDrawCaps();
    CDirectDrawCaps(const CDirectDrawCaps&) = delete;
    CDirectDrawCaps& operator=(const CDirectDrawCaps&) = delete;

    static const DirectDrawCapsRuntimeClass classCDirectDrawCaps;
    static CDirectDrawCaps* CreateObject();

    bool Attach(IDirectDraw7* pDD);
    bool AttachToDevice(IDirect3DDevice7* pDevice);
    void Detach();

    DDCAPS m_ddcapsEmulation;
    DDCAPS m_ddcapsDriver;
    IDirectDraw7* m_pDirectDraw = nullptr;
};
