#pragma once

// The COM basics the platform stand-ins are written in: result codes, interface identifiers
// and the reference-counted base interface. Every stand-in that hands out COM-shaped objects
// (graphics, sound) needs the same few names, so they are defined once, whichever platform
// header a file includes first.

#include <cstdint>
#include <platform/PlatformApi.h>
#include <platform/WinTypes.h>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

#ifndef QM_COM_GUID_DEFINED
#define QM_COM_GUID_DEFINED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using REFCLSID = const GUID&;
using REFGUID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
#endif

#ifndef QM_COM_RESULTS_DEFINED
#define QM_COM_RESULTS_DEFINED
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
#endif

#ifndef QM_WIN_HWND_DEFINED
#define QM_WIN_HWND_DEFINED
struct HWND__;
using HWND = HWND__*;
#endif

#ifndef QM_COM_IUNKNOWN_DEFINED
#define QM_COM_IUNKNOWN_DEFINED
struct QM_PLATFORM_API IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
#endif

#ifndef QM_COM_RELEASE_INTERFACE_DEFINED
#define QM_COM_RELEASE_INTERFACE_DEFINED
// Releases an interface once and clears the pointer, so that no later path releases it again.
template <typename Interface> void ReleaseInterface(Interface*& pointer) {
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}
#endif
