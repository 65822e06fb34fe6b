#pragma once

// Reference counting and QueryInterface for the layer's objects: an object starts with one
// reference (the creator's) and deletes itself when the last one is released. Releasing an
// object that is already gone is the caller's fault, as with COM; releasing a NULL pointer
// is never done by the layer.

#include <atomic>
#include <platform/DirectDraw.h>

namespace platform::gfx {

template <class Interface> class ComObject : public Interface {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == interfaceId()) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        return queryOther(iid, out);
    }
    ULONG refCount() const { return m_refs; }

protected:
    ComObject() = default;
    virtual const IID& interfaceId() const = 0;
    virtual HRESULT queryOther(REFIID, void**) { return E_NOINTERFACE; }

private:
    std::atomic<ULONG> m_refs{1};
};

// Stores p in *out with the reference the caller now owns (p may be NULL).
template <class T> HRESULT handOut(T* p, T** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = p;
    if (p)
        p->AddRef();
    return p ? DD_OK : DDERR_NOTFOUND;
}

} // namespace platform::gfx
