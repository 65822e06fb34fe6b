/*
 * Implements D3DX's matrix stack as a COM object backed by a vector of matrices whose last element
 * is the top. Push duplicates the top and Pop discards it, but never the last one. Every load,
 * multiply, rotate, scale and translate changes only the top. Plain variants post-multiply, so the
 * new transform applies after the current one for row vectors; Local variants pre-multiply, so it
 * applies first.
 */
#include "ComObject.h"

#include <platform/D3DX.h>
#include <vector>

namespace platform::gfx {

namespace {

// The matrix stack of D3DX: a top matrix (identity at creation) over saved copies.
class MatrixStack final : public ComObject<ID3DXMatrixStack> {
public:
    MatrixStack() {
        // From here on the stack is never empty, because Pop refuses to remove the last element,
        // so top() always has a matrix.
        m_stack.emplace_back();
        D3DXMatrixIdentity(&m_stack.back());
    }
    HRESULT Pop() override {
        if (m_stack.size() <= 1)
            return E_FAIL; // the last matrix stays
        m_stack.pop_back();
        return S_OK;
    }
    HRESULT Push() override {
        m_stack.push_back(m_stack.back());
        return S_OK;
    }
    HRESULT LoadIdentity() override {
        D3DXMatrixIdentity(&top());
        return S_OK;
    }
    HRESULT LoadMatrix(const D3DXMATRIX* m) override {
        if (!m)
            return E_INVALIDARG;
        top() = *m;
        return S_OK;
    }
    HRESULT MultMatrix(const D3DXMATRIX* m) override {
        if (!m)
            return E_INVALIDARG;
        // top * m: for row vectors, m applies after the existing transform; for example, Translate
        // and then Scale also scales the translation.
        top() = top() * *m;
        return S_OK;
    }
    HRESULT MultMatrixLocal(const D3DXMATRIX* m) override {
        if (!m)
            return E_INVALIDARG;
        // m * top: m applies first, in the frame that the current top sets up.
        top() = *m * top();
        return S_OK;
    }
    HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle) override {
        if (!axis)
            return E_INVALIDARG;
        D3DXMATRIX r;
        D3DXMatrixRotationAxis(&r, axis, angle);
        return MultMatrix(&r);
    }
    HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, float angle) override {
        if (!axis)
            return E_INVALIDARG;
        D3DXMATRIX r;
        D3DXMatrixRotationAxis(&r, axis, angle);
        return MultMatrixLocal(&r);
    }
    HRESULT RotateYawPitchRoll(float yaw, float pitch, float roll) override {
        D3DXMATRIX r;
        D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll);
        return MultMatrix(&r);
    }
    HRESULT RotateYawPitchRollLocal(float yaw, float pitch, float roll) override {
        D3DXMATRIX r;
        D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll);
        return MultMatrixLocal(&r);
    }
    HRESULT Scale(float x, float y, float z) override {
        D3DXMATRIX s;
        D3DXMatrixScaling(&s, x, y, z);
        return MultMatrix(&s);
    }
    HRESULT ScaleLocal(float x, float y, float z) override {
        D3DXMATRIX s;
        D3DXMatrixScaling(&s, x, y, z);
        return MultMatrixLocal(&s);
    }
    HRESULT Translate(float x, float y, float z) override {
        D3DXMATRIX t;
        D3DXMatrixTranslation(&t, x, y, z);
        return MultMatrix(&t);
    }
    HRESULT TranslateLocal(float x, float y, float z) override {
        D3DXMATRIX t;
        D3DXMatrixTranslation(&t, x, y, z);
        return MultMatrixLocal(&t);
    }
    // Points into the vector: a later Push may reallocate it, and a Pop removes the element,
    // either of which ends this pointer's validity.
    D3DXMATRIX* GetTop() override { return &top(); }

protected:
    const IID& interfaceId() const override {
        static constexpr IID iid = {0x51d0c0f1, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 0xf1, 7}};
        return iid;
    }

private:
    D3DXMATRIX& top() { return m_stack.back(); }
    std::vector<D3DXMATRIX> m_stack;
};

} // namespace

} // namespace platform::gfx

// The flags argument is ignored; a null out is rejected before anything is allocated.
HRESULT D3DXCreateMatrixStack(DWORD, ID3DXMatrixStack** out) {
    if (!out)
        return E_INVALIDARG;
    *out = new platform::gfx::MatrixStack;
    return S_OK;
}
