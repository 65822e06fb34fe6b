#pragma once

// The Direct3D 7 subset: the Direct3D object, the device and system-memory vertex buffers.
// Transforms are row-vector and left-handed, depth runs 0..1, as the system's maths assumes.

#include <platform/DirectDraw.h>

struct IDirect3D7;
struct IDirect3DDevice7;
struct IDirect3DVertexBuffer7;

struct QM_GFX_API IDirect3DVertexBuffer7 : IUnknown {
    virtual HRESULT Lock(DWORD flags, void** data, DWORD* size) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) = 0;
    virtual HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) = 0;
};

using LPD3DENUMDEVICESCALLBACK7 = HRESULT (*)(char* description, char* name, D3DDEVICEDESC7* desc,
                                              void* context);

struct QM_GFX_API IDirect3D7 : IUnknown {
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) = 0;
    virtual HRESULT CreateDevice(REFIID deviceType, IDirectDrawSurface7* renderTarget,
                                 IDirect3DDevice7** out) = 0;
    virtual HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out,
                                       DWORD flags) = 0;
    virtual HRESULT EvictManagedTextures() = 0;
};

struct QM_GFX_API IDirect3DDevice7 : IUnknown {
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT GetDirect3D(IDirect3D7** out) = 0;
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags) = 0;
    virtual HRESULT GetRenderTarget(IDirectDrawSurface7** out) = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL7* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL7* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT7* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT7* light) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD count,
                                  DWORD flags) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices,
                                         DWORD vertexCount, const WORD* indices, DWORD indexCount,
                                         DWORD flags) = 0;
    virtual HRESULT DrawPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD start,
                                    DWORD count, DWORD flags) = 0;
    virtual HRESULT ComputeSphereVisibility(const D3DVECTOR* centres, const float* radii, DWORD count,
                                            DWORD flags, DWORD* results) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** out) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
};

// Ours, not Direct3D's: one set of vertices drawn many times, each time placed by its own world
// matrix, in one call (what a level's thousands of icons of one kind need). A device offers it
// through QueryInterface(IID_IDeviceInstancing); where none does, callers draw each copy
// themselves.
struct QM_GFX_API IDeviceInstancing : IUnknown {
    // Draws what `count` times DrawPrimitive(type, fvf, vertices, vertexCount) would, each
    // after SetTransform(D3DTRANSFORMSTATE_WORLD, &worlds[i]), in that order: the same
    // picture. The device's world transform is left as it was.
    virtual HRESULT DrawPrimitiveInstanced(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices,
                                           DWORD vertexCount, const D3DMATRIX* worlds, DWORD count) = 0;
};

using LPDIRECT3D7 = IDirect3D7*;
using LPDIRECT3DDEVICE7 = IDirect3DDevice7*;
using LPDIRECT3DVERTEXBUFFER7 = IDirect3DVertexBuffer7*;
