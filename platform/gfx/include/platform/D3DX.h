#pragma once

// The D3DX utility subset: matrix, vector, quaternion and plane functions (row vectors,
// left-handed, as Direct3D), the matrix stack, texture creation and loading, device and
// display-mode enumeration, and error strings.

#include <platform/Direct3D.h>

struct D3DXVECTOR2 {
    float x = 0, y = 0;
    D3DXVECTOR2() = default;
    D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
    D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
    D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3DXVECTOR3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const D3DXVECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct D3DXVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;
    D3DXVECTOR4() = default;
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXQUATERNION {
    float x = 0, y = 0, z = 0, w = 1;
    D3DXQUATERNION() = default;
    D3DXQUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXPLANE {
    float a = 0, b = 0, c = 0, d = 0;
    D3DXPLANE() = default;
    D3DXPLANE(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

struct QM_GFX_API D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX();
    D3DXMATRIX(const D3DMATRIX& m);
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    D3DXMATRIX operator*(const D3DXMATRIX& o) const;
    D3DXMATRIX& operator*=(const D3DXMATRIX& o);
    bool operator==(const D3DXMATRIX& o) const;
};

// ---- Matrices --------------------------------------------------------------------------
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
QM_GFX_EXPORT bool D3DXMatrixIsIdentity(const D3DXMATRIX* m);
QM_GFX_EXPORT float D3DXMatrixfDeterminant(const D3DXMATRIX* m);
// out = a * b: first a, then b.
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// NULL when the matrix cannot be inverted (out is left unchanged then).
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
// Scaling about scalingCentre (oriented by scalingRotation), then rotation about
// rotationCentre, then translation; every NULL argument stands for "none".
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                                   const D3DXQUATERNION* scalingRotation,
                                                   const D3DXVECTOR3* scaling,
                                                   const D3DXVECTOR3* rotationCentre,
                                                   const D3DXQUATERNION* rotation,
                                                   const D3DXVECTOR3* translation);
// Left-handed look-at (the eye looks along +z of view space).
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                             const D3DXVECTOR3* up);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixLookAt(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                           const D3DXVECTOR3* up);
// Left-handed perspective, depth 0..1. D3DXMatrixPerspectiveFov takes the aspect as the
// system's callers give it: view height divided by view width. The ...LH form takes
// width divided by height.
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixPerspectiveFov(D3DXMATRIX* out, float fovY, float aspectHeightByWidth,
                                                   float zNear, float zFar);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspectWidthByHeight,
                                                     float zNear, float zFar);
// Left-handed orthographic projection of a w x h view, depth 0..1.
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixOrtho(D3DXMATRIX* out, float w, float h, float zNear, float zFar);
QM_GFX_EXPORT D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zNear, float zFar);

// ---- Vectors, quaternions, planes ------------------------------------------------------
QM_GFX_EXPORT D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
QM_GFX_EXPORT D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
QM_GFX_EXPORT float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
QM_GFX_EXPORT float D3DXVec3Length(const D3DXVECTOR3* v);
// As a point (w = 1, divided by the resulting w).
QM_GFX_EXPORT D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                  const D3DXMATRIX* m);
// As a direction (w = 0).
QM_GFX_EXPORT D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                   const D3DXMATRIX* m);
QM_GFX_EXPORT D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
QM_GFX_EXPORT D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                                  const D3DXMATRIX* m);
QM_GFX_EXPORT D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
QM_GFX_EXPORT D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
QM_GFX_EXPORT D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                                         float angle);
QM_GFX_EXPORT D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch,
                                                                 float roll);
QM_GFX_EXPORT D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
// out = a * b: the rotation a followed by b, as with matrices.
QM_GFX_EXPORT D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                                     const D3DXQUATERNION* b);
QM_GFX_EXPORT D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
QM_GFX_EXPORT D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                                  const D3DXVECTOR3* normal);
QM_GFX_EXPORT D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b,
                                             const D3DXVECTOR3* c);
QM_GFX_EXPORT float D3DXPlaneDotCoord(const D3DXPLANE* plane, const D3DXVECTOR3* v);

// ---- Matrix stack ----------------------------------------------------------------------
struct QM_GFX_API ID3DXMatrixStack : IUnknown {
    virtual HRESULT Pop() = 0;
    virtual HRESULT Push() = 0;
    virtual HRESULT LoadIdentity() = 0;
    virtual HRESULT LoadMatrix(const D3DXMATRIX* m) = 0;
    // top = top * m
    virtual HRESULT MultMatrix(const D3DXMATRIX* m) = 0;
    // top = m * top
    virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0;
    virtual HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle) = 0;
    virtual HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, float angle) = 0;
    virtual HRESULT RotateYawPitchRoll(float yaw, float pitch, float roll) = 0;
    virtual HRESULT RotateYawPitchRollLocal(float yaw, float pitch, float roll) = 0;
    virtual HRESULT Scale(float x, float y, float z) = 0;
    virtual HRESULT ScaleLocal(float x, float y, float z) = 0;
    virtual HRESULT Translate(float x, float y, float z) = 0;
    virtual HRESULT TranslateLocal(float x, float y, float z) = 0;
    virtual D3DXMATRIX* GetTop() = 0;
};
using LPD3DXMATRIXSTACK = ID3DXMatrixStack*;
QM_GFX_EXPORT HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** out);

// ---- Textures --------------------------------------------------------------------------
enum D3DX_SURFACEFORMAT : DWORD {
    D3DX_SF_UNKNOWN = 0,
    D3DX_SF_R8G8B8 = 1,
    D3DX_SF_A8R8G8B8 = 2,
    D3DX_SF_X8R8G8B8 = 3,
    D3DX_SF_R5G6B5 = 4,
    D3DX_SF_R5G5B5 = 5,
    D3DX_SF_PALETTE4 = 6,
    D3DX_SF_PALETTE8 = 7,
    D3DX_SF_A1R5G5B5 = 8,
    D3DX_SF_X4R4G4B4 = 9,
    D3DX_SF_A4R4G4B4 = 10,
    D3DX_SF_L8 = 11,
    D3DX_SF_A8L8 = 12,
};
inline constexpr DWORD D3DX_TEXTURE_NOMIPMAP = 0x100;
inline constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFF;
enum D3DX_FILTERTYPE : DWORD { D3DX_FT_POINT = 1, D3DX_FT_LINEAR = 2, D3DX_FT_DEFAULT = D3DX_DEFAULT };

// Creates a texture (with its mip chain unless D3DX_TEXTURE_NOMIPMAP) and writes back what
// was actually made: size, format, number of mip levels. Width and height are kept (the
// renderer takes any size); formats the layer has no texture for become A8R8G8B8.
QM_GFX_EXPORT HRESULT D3DXCreateTexture(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                                        D3DX_SURFACEFORMAT* format, IDirectDrawPalette* palette,
                                        IDirectDrawSurface7** out, DWORD* mipLevels);
// Fills level `level` (or every level with D3DX_DEFAULT) of a texture from a region of
// another surface, converting format and scaling. NULL rectangles mean the whole surface.
QM_GFX_EXPORT HRESULT D3DXLoadTextureFromSurface(IDirect3DDevice7* device, IDirectDrawSurface7* texture,
                                                 DWORD level, IDirectDrawSurface7* source, RECT* sourceRect,
                                                 RECT* destRect, D3DX_FILTERTYPE filter);

// ---- Initialisation, devices and display modes ------------------------------------------
struct D3DX_DEVICEDESC {
    DWORD deviceIndex;
    DWORD hwLevel;
    GUID ddDeviceID;
    GUID d3dDeviceGuid;
    DWORD ddDeviceIndex;
    char driverDesc[256];
    void* monitor;
    DWORD onPrimary;
};
struct D3DX_VIDMODEDESC {
    DWORD width;
    DWORD height;
    DWORD bpp;
    DWORD refreshRate;
};
inline constexpr DWORD D3DX_GVM_REFRESHRATE = 0x00000001;
QM_GFX_EXPORT HRESULT D3DXInitialize();
QM_GFX_EXPORT HRESULT D3DXUninitialize();
QM_GFX_EXPORT DWORD D3DXGetDeviceCount();
QM_GFX_EXPORT HRESULT D3DXGetDeviceDescription(DWORD deviceIndex, D3DX_DEVICEDESC* desc);
QM_GFX_EXPORT DWORD D3DXGetMaxNumVideoModes(DWORD deviceIndex, DWORD flags);
QM_GFX_EXPORT HRESULT D3DXGetVideoMode(DWORD deviceIndex, DWORD flags, DWORD modeIndex,
                                       D3DX_VIDMODEDESC* mode);

// Writes the text for a result code into buffer (always terminated when size > 0).
QM_GFX_EXPORT HRESULT D3DXGetErrorString(HRESULT error, DWORD size, char* buffer);
