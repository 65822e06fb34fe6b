#pragma once

// The Direct3D 7 device: the whole fixed-function state, vertex transform and lighting on
// the CPU with Direct3D 7's formulas, and primitive assembly into batches that the backend
// rasterises. Consecutive draws with the same pipeline state share one batch.

#include "Backend.h"
#include "ComObject.h"
#include "VertexProcessor.h"

#include <map>
#include <memory>
#include <platform/Direct3D.h>
#include <platform/LargeBlocks.h>
#include <vector>

namespace platform::gfx {

class Surface;
class DirectDraw;

class Device final : public ComObject<IDirect3DDevice7>, public IDeviceInstancing {
public:
    Device(DirectDraw* owner, Surface* target, bool hardware);
    ~Device() override;

    // One object, one count, for both interfaces.
    HRESULT QueryInterface(REFIID iid, void** out) override { return ComObject::QueryInterface(iid, out); }
    ULONG AddRef() override { return ComObject::AddRef(); }
    ULONG Release() override { return ComObject::Release(); }

    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT GetDirect3D(IDirect3D7** out) override;
    HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags) override;
    HRESULT GetRenderTarget(IDirectDrawSurface7** out) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT7* viewport) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL7* material) override;
    HRESULT GetMaterial(D3DMATERIAL7* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT7* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT7* light) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD count,
                          DWORD flags) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount,
                                 const WORD* indices, DWORD indexCount, DWORD flags) override;
    HRESULT DrawPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD start, DWORD count,
                            DWORD flags) override;
    HRESULT ComputeSphereVisibility(const D3DVECTOR* centres, const float* radii, DWORD count, DWORD flags,
                                    DWORD* results) override;
    HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** out) override;
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT DrawPrimitiveInstanced(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount,
                                   const D3DMATRIX* worlds, DWORD count) override;

    // Sends the pending batch to the backend.
    void flush();
    Surface* renderTarget() const { return m_target; }

protected:
    const IID& interfaceId() const override { return IID_IDirect3DDevice7; }
    HRESULT queryOther(REFIID iid, void** out) override;

private:
    HRESULT draw(D3DPRIMITIVETYPE type, DWORD fvf, const std::uint8_t* vertices, DWORD vertexCount,
                 const WORD* indices, DWORD indexCount);
    // Room for the clip planes of `count` vertices, and memory to process them into.
    GpuVertex* processedMemory(std::size_t count);
    DrawState currentState(D3DPRIMITIVETYPE type) const;
    // Rebuilds the pipeline state for `type` where it is out of date; true when it was rebuilt.
    bool refreshState(D3DPRIMITIVETYPE type);
    void note(const std::string& text);
    void setDefaultStates();
    void setupLighting();
    // Room for `n` more indices at the end of the pending batch's.
    std::uint32_t* appendIndices(std::size_t n);
    // Transforms and lights the pending batch; returns where its vertices now are.
    GpuVertex* processBatch();

    DirectDraw* m_owner;
    Backend* m_backend;
    Surface* m_target = nullptr; // one reference
    bool m_hardware;
    bool m_inScene = false;
    bool m_recording = false;
    DWORD m_rs[kD3DRenderStateCount]{};
    DWORD m_tss[kD3DMaxTextureStages][kD3DTextureStageStateCount]{};
    Surface* m_textures[kD3DMaxTextureStages]{}; // one reference each
    D3DMATRIX m_world{}, m_view{}, m_projection{};
    D3DVIEWPORT7 m_viewport{};
    D3DMATERIAL7 m_material{};
    struct LightSlot {
        D3DLIGHT7 light;
        bool enabled;
    };
    std::map<DWORD, LightSlot> m_lights;
    // The enabled ones in index order, as the set-up hands them on; rebuilt after a change.
    std::vector<D3DLIGHT7> m_enabledLights;
    bool m_lightsDirty = false;

    // What the last draw set up, kept until a call changes it.
    bool m_setupDirty = true;
    bool m_stateDirty = true;
    bool m_stateRebuilt = true;
    DrawState m_state{};
    D3DPRIMITIVETYPE m_statePrimitive = D3DPT_POINTLIST;
    VertexProcessor m_processor;
    DWORD m_layoutFVF = ~DWORD(0); // the format m_layout is of (no valid format has every bit)
    VertexLayout m_layout;
    // The pending batch: the callers' vertices as they were at draw time (one layout and one
    // lighting set-up per batch), and the assembled primitives as indices into them. They
    // are transformed and lit when the batch goes out, in parallel for large batches.
    // The batch's arrays grow to several megabytes with the first large frame and are kept:
    // their large blocks come from platform::LargeBlocks (huge pages, blocks reused), so that
    // frame does not pay for them page by page.
    std::vector<std::uint8_t, LargeBlockAllocator<std::uint8_t>> m_batchRaw;
    struct ArrayRelease {
        void operator()(void* p) const;
    };
    template <class T> using BatchArray = std::unique_ptr<T[], ArrayRelease>;
    template <class T> static BatchArray<T> newBatchArray(std::size_t n);
    std::size_t m_batchVertices = 0;
    // Not cleared between batches (never zeroed): every index is written before it is read.
    BatchArray<std::uint32_t> m_batchIndices;
    std::size_t m_batchIndexCount = 0, m_batchIndexCapacity = 0;
    DWORD m_batchFVF = 0;
    VertexLayout m_batchLayout;
    // Where a batch is transformed to when the backend offers no memory of its own, and the
    // clip planes each vertex lies outside of. Not cleared between batches: overwritten.
    BatchArray<GpuVertex> m_processed;
    std::size_t m_processedCapacity = 0;
    BatchArray<std::uint8_t> m_planes;
    std::size_t m_planesCapacity = 0;
    DrawState m_batchState{};
    PrimitiveClass m_batchPrimitive = PrimitiveClass::Triangles;
};

} // namespace platform::gfx
