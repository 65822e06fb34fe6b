/*
 * Declares the Direct3D 7 and DirectDraw 7 vocabulary of this layer: scalar aliases, interface
 * identifiers, HRESULT codes, fixed-layout records and numbered enumerations and flags. Records
 * are plain aggregates that callers fill and pass by pointer; those with a dwSize field are filled
 * with it set to sizeof the record, as the benchmark does. Static assertions pin the sizes that
 * vertex strides and stored records depend on. Flags of one family combine with bitwise OR, and
 * most enumerations have no zero value (D3DZBUFFERTYPE and D3DMATERIALCOLORSOURCE do), so a
 * zero-filled DWORD holds none of their values.
 */
#pragma once

// The scalar types, records, constants and result codes of the Direct3D 7 / DirectDraw 7
// subset the system draws with. Numeric values are the ones the system's code and stored
// settings use (render-state numbers, compare functions, blend factors, flags), so a value
// read from a profile means the same here as it did there.

#include <cstddef>
#include <cstdint>
#include <platform/ComTypes.h>
#include <platform/WinTypes.h>

using D3DVALUE = float;
using D3DCOLOR = DWORD; // 0xAARRGGBB

// Interface identifiers of this layer; only their identity matters.
inline constexpr IID IID_IDirectDraw7 = {0x51d0c001, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 1, 7}};
inline constexpr IID IID_IDirectDrawSurface7 = {0x51d0c002, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 2, 7}};
inline constexpr IID IID_IDirectDrawGammaControl = {
    0x51d0c003, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 3, 7}};
inline constexpr IID IID_IDirectDrawClipper = {0x51d0c004, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 4, 7}};
inline constexpr IID IID_IDirect3D7 = {0x51d0c005, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 5, 7}};
inline constexpr IID IID_IDirect3DDevice7 = {0x51d0c006, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 6, 7}};
inline constexpr IID IID_IDirect3DVertexBuffer7 = {
    0x51d0c007, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 7, 7}};
// The device identifiers choose the kind of device at creation; the benchmark passes
// IID_IDirect3DHALDevice to CreateDevice and IID_IDirect3D7 to QueryInterface.
inline constexpr IID IID_IDirect3DHALDevice = {0x51d0c008, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 8, 7}};
inline constexpr IID IID_IDirect3DTnLHalDevice = {0x51d0c009, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 9, 7}};
inline constexpr IID IID_IDirect3DRGBDevice = {0x51d0c00a, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 10, 7}};
inline constexpr IID IID_IDeviceInstancing = {0x51d0c00b, 0x6f2e, 0x4a21, {0x9b, 0x10, 1, 1, 1, 1, 11, 7}};

// ---- Result codes ----------------------------------------------------------------------
constexpr HRESULT makeDDHResult(unsigned code) {
    // Fixed high bits over the code, with the code in the low bits: makeDDHResult(130) is
    // 0x88760082. The top bit is set, so each such result is a negative HRESULT, the failure form,
    // while DD_OK and D3D_OK are 0.
    return static_cast<HRESULT>(0x88760000u | code);
}
inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT D3D_OK = 0;
// The generic failures reuse the general COM codes rather than the DirectDraw range, so they
// compare equal to E_FAIL, E_NOTIMPL, E_OUTOFMEMORY and E_INVALIDARG.
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_INVALIDOBJECT = makeDDHResult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = makeDDHResult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = makeDDHResult(150);
inline constexpr HRESULT DDERR_NOTFOUND = makeDDHResult(255);
inline constexpr HRESULT DDERR_NOZBUFFERHW = makeDDHResult(300);
inline constexpr HRESULT DDERR_SURFACEALREADYATTACHED = makeDDHResult(410);
inline constexpr HRESULT DDERR_SURFACEBUSY = makeDDHResult(430);
inline constexpr HRESULT DDERR_CANTLOCKSURFACE = makeDDHResult(435);
inline constexpr HRESULT DDERR_SURFACELOST = makeDDHResult(450);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = makeDDHResult(540);
inline constexpr HRESULT DDERR_NOTLOCKED = makeDDHResult(584);
inline constexpr HRESULT DDERR_CANTCREATEDC = makeDDHResult(588);
inline constexpr HRESULT DDERR_NODC = makeDDHResult(586);
inline constexpr HRESULT DDERR_DCALREADYCREATED = makeDDHResult(620);
inline constexpr HRESULT D3DERR_INVALID_DEVICE = makeDDHResult(705);
inline constexpr HRESULT D3DERR_INITFAILED = makeDDHResult(706);
inline constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = makeDDHResult(727);
inline constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = makeDDHResult(728);
inline constexpr HRESULT D3DERR_VBUF_CREATE_FAILED = makeDDHResult(731);
inline constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = makeDDHResult(732);
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = makeDDHResult(740);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = makeDDHResult(741);
inline constexpr HRESULT D3DERR_LIGHT_SET_FAILED = makeDDHResult(750);
inline constexpr HRESULT D3DERR_LIGHTHASVIEWPORT = makeDDHResult(751);
inline constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = makeDDHResult(563);
inline constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = makeDDHResult(2042);
inline constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = makeDDHResult(2060);
inline constexpr HRESULT D3DERR_TEXTURE_BADSIZE = makeDDHResult(2070);

// ---- Direct3D records ------------------------------------------------------------------
#ifndef QM_D3DVECTOR_DEFINED
#define QM_D3DVECTOR_DEFINED
// Behind QM_D3DVECTOR_DEFINED so that a header defining the same record first does not cause a
// second definition.
struct D3DVECTOR {
    float x, y, z;
};
#endif
struct D3DCOLORVALUE {
    float r, g, b, a;
};
// Both views share the same 16 floats: _RC names row R, column C counted from 1, so _41 is m[3][0]
// and _14 is m[0][3].
struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};
// Given by two corners, (x1, y1) and (x2, y2), not by an origin and a size.
struct D3DRECT {
    LONG x1, y1, x2, y2;
};
// RECT and POINT as GDI has them; whichever platform header comes first defines them.
#ifndef QM_WIN_RECT_DEFINED
#define QM_WIN_RECT_DEFINED
struct RECT {
    LONG left, top, right, bottom;
};
struct POINT {
    LONG x, y;
};
#endif
// Origin and size in pixels, plus the depth range dvMinZ to dvMaxZ that projected depth is mapped
// into.
struct D3DVIEWPORT7 {
    DWORD dwX, dwY, dwWidth, dwHeight;
    float dvMinZ, dvMaxZ;
};
// Colours are four floats; the benchmark sets only diffuse and ambient to white and leaves
// specular, emissive and power at zero.
struct D3DMATERIAL7 {
    D3DCOLORVALUE diffuse;  // dcvDiffuse
    D3DCOLORVALUE ambient;  // dcvAmbient
    D3DCOLORVALUE specular; // dcvSpecular
    D3DCOLORVALUE emissive; // dcvEmissive
    float power;            // dvPower
};
enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
// Which fields apply depends on dltType: position for point and spot lights, direction for spot
// and directional ones, dvFalloff, dvTheta and dvPhi for spot cones only; dvRange limits how far a
// light reaches.
struct D3DLIGHT7 {
    D3DLIGHTTYPE dltType;
    D3DCOLORVALUE dcvDiffuse;
    D3DCOLORVALUE dcvSpecular;
    D3DCOLORVALUE dcvAmbient;
    D3DVECTOR dvPosition;
    D3DVECTOR dvDirection;
    float dvRange;
    float dvFalloff;
    // Distance attenuation is 1 / (dvAttenuation0 + dvAttenuation1 d + dvAttenuation2 d²), the
    // formula the benchmark's plain shader writes out; with 0.5, 0.3 and 0, a vertex 2 units away
    // gets 1 / 1.1.
    float dvAttenuation0;
    float dvAttenuation1;
    float dvAttenuation2;
    float dvTheta;
    float dvPhi;
};

// Vertex layouts the system uses. D3DVERTEX: position, normal, one texture pair (32 bytes,
// the outline and billboard buffers). D3DLVERTEX / D3DTLVERTEX: the classic lit and
// transformed-and-lit records (32 bytes each). The editor's 36-byte object vertex is
// position, normal, diffuse colour, one texture pair (D3DFVF_XYZ|NORMAL|DIFFUSE|TEX1).
struct D3DVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};
// dwReserved is the slot D3DFVF_RESERVED1 stands for; it keeps the colours at bytes 16 and 20 and
// the record at 32 bytes.
struct D3DLVERTEX {
    float x, y, z;
    DWORD dwReserved;
    D3DCOLOR color, specular;
    float tu, tv;
};
// Already in screen space: sx and sy in pixels, sz the depth and rhw the reciprocal of w, so these
// vertices skip transform and lighting.
struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    D3DCOLOR color, specular;
    float tu, tv;
};
// Same layout as the benchmark's Vertex36: position at byte 0, normal at 12, colour at 24, texture
// pair at 28.
struct D3DLITVERTEX36 {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
    float tu, tv;
};
// The sizes follow from the fields: D3DVERTEX 12 + 12 + 8, D3DLVERTEX 12 + 4 + 4 + 4 + 8,
// D3DTLVERTEX 16 + 4 + 4 + 8, all 32; any padding would break code that steps through vertex
// memory by these strides.
static_assert(sizeof(D3DVERTEX) == 32 && sizeof(D3DLVERTEX) == 32 && sizeof(D3DTLVERTEX) == 32);
// 12 + 12 + 4 + 8 = 36, the stride of D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1.
static_assert(sizeof(D3DLITVERTEX36) == 36);

// Filled by brace initialisation as {dwSize, dwCaps, dwFVF, dwNumVertices}, so the field order
// must stay; dwCaps takes D3DVBCAPS_* bits and dwFVF D3DFVF_* bits.
struct D3DVERTEXBUFFERDESC {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwFVF;
    DWORD dwNumVertices;
};

// dwDevCaps holds D3DDEVCAPS_* bits.
struct D3DDEVICEDESC7 {
    DWORD dwDevCaps;
    DWORD dwMinTextureWidth, dwMinTextureHeight;
    DWORD dwMaxTextureWidth, dwMaxTextureHeight;
    DWORD dwMaxActiveLights;
    DWORD dwMaxTextureBlendStages;
    DWORD dwMaxSimultaneousTextures;
    GUID deviceGUID;
};

// Flexible vertex format bits.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
// The position mask covers 0x002, 0x004 and 0x008, so a position kind is tested by comparing (fvf
// & D3DFVF_POSITION_MASK) with D3DFVF_XYZ or D3DFVF_XYZRHW, not by testing single bits.
inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_RESERVED1 = 0x020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The texture-pair count sits in bits 8 to 11: (fvf & D3DFVF_TEXCOUNT_MASK) >>
// D3DFVF_TEXCOUNT_SHIFT is 1 for D3DFVF_TEX1 and 2 for D3DFVF_TEX2.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x000;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
// D3DFVF_VERTEX is 0x112, D3DFVF_LVERTEX 0x1E2 and D3DFVF_TLVERTEX 0x1C4, each describing its
// 32-byte record above; the 36-byte record's format is 0x152.
inline constexpr DWORD D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
inline constexpr DWORD D3DFVF_LVERTEX =
    D3DFVF_XYZ | D3DFVF_RESERVED1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
inline constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Creation flags for D3DVERTEXBUFFERDESC::dwCaps; the benchmark asks for D3DVBCAPS_SYSTEMMEMORY.
inline constexpr DWORD D3DVBCAPS_DONOTCLIP = 0x00000001;
inline constexpr DWORD D3DVBCAPS_SYSTEMMEMORY = 0x00000800;
inline constexpr DWORD D3DVBCAPS_WRITEONLY = 0x00010000;
inline constexpr DWORD D3DVBCAPS_OPTIMIZED = 0x80000000;

// A list of n vertices makes n / 3 triangles, a strip or a fan n − 2; each of the benchmark's
// four-vertex fans makes two.
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Selects which matrix SetTransform replaces; the benchmark sets only the projection.
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3,
};

// The numbers are sparse; each enumerator's value is the state number itself, and the gaps are
// states this subset does not name.
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_LINEPATTERN = 10,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_LASTPIXEL = 16,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_ZVISIBLE = 30,
    D3DRENDERSTATE_STIPPLEDALPHA = 33,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    D3DRENDERSTATE_FOGSTART = 36,
    D3DRENDERSTATE_FOGEND = 37,
    D3DRENDERSTATE_FOGDENSITY = 38,
    D3DRENDERSTATE_EDGEANTIALIAS = 40,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_ZBIAS = 47,
    D3DRENDERSTATE_RANGEFOGENABLE = 48,
    D3DRENDERSTATE_STENCILENABLE = 52,
    D3DRENDERSTATE_TEXTUREFACTOR = 60,
    D3DRENDERSTATE_CLIPPING = 136,
    D3DRENDERSTATE_LIGHTING = 137,
    D3DRENDERSTATE_EXTENTS = 138,
    D3DRENDERSTATE_AMBIENT = 139,
    D3DRENDERSTATE_FOGVERTEXMODE = 140,
    D3DRENDERSTATE_COLORVERTEX = 141,
    D3DRENDERSTATE_LOCALVIEWER = 142,
    D3DRENDERSTATE_NORMALIZENORMALS = 143,
    D3DRENDERSTATE_COLORKEYBLENDENABLE = 144,
    D3DRENDERSTATE_DIFFUSEMATERIALSOURCE = 145,
    D3DRENDERSTATE_SPECULARMATERIALSOURCE = 146,
    D3DRENDERSTATE_AMBIENTMATERIALSOURCE = 147,
    D3DRENDERSTATE_EMISSIVEMATERIALSOURCE = 148,
    D3DRENDERSTATE_VERTEXBLEND = 151,
    D3DRENDERSTATE_CLIPPLANEENABLE = 152,
};
// Every render-state number above is below 256 (the largest is 152), so an array of this length
// can be indexed by any of them.
inline constexpr DWORD kD3DRenderStateCount = 256;

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESS = 12,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
};
// Likewise for stage states, whose largest number is 21, below 32; stage indices run from 0 to 7.
inline constexpr DWORD kD3DTextureStageStateCount = 32;
inline constexpr DWORD kD3DMaxTextureStages = 8;

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
};
// An argument is one source in the low four bits plus modifier bits: D3DTA_TEXTURE |
// D3DTA_COMPLEMENT is 0x12, and 0x12 & D3DTA_SELECTMASK gives back 2, the texture.
inline constexpr DWORD D3DTA_SELECTMASK = 0x0000000f;
inline constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
inline constexpr DWORD D3DTA_CURRENT = 0x00000001;
inline constexpr DWORD D3DTA_TEXTURE = 0x00000002;
inline constexpr DWORD D3DTA_TFACTOR = 0x00000003;
inline constexpr DWORD D3DTA_SPECULAR = 0x00000004;
inline constexpr DWORD D3DTA_COMPLEMENT = 0x00000010;
inline constexpr DWORD D3DTA_ALPHAREPLICATE = 0x00000020;

// The magnification and minification sets number differently: anisotropic is 5 as a magnification
// filter but 3 as a minification filter, so a value from one set must not go to the other state;
// linear is 2 in both, as the benchmark's pair of calls uses.
enum D3DTEXTUREMAGFILTER : DWORD {
    D3DTFG_POINT = 1,
    D3DTFG_LINEAR = 2,
    D3DTFG_FLATCUBIC = 3,
    D3DTFG_GAUSSIANCUBIC = 4,
    D3DTFG_ANISOTROPIC = 5
};
enum D3DTEXTUREMINFILTER : DWORD { D3DTFN_POINT = 1, D3DTFN_LINEAR = 2, D3DTFN_ANISOTROPIC = 3 };
// No mip filtering is 1, not 0.
enum D3DTEXTUREMIPFILTER : DWORD { D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3 };
enum D3DTEXTUREADDRESS : DWORD { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };

// These sets start at 1, so a zero-filled field holds none of their values.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// Unlike the sets around it this one starts at 0: D3DZB_FALSE is 0 and D3DZB_TRUE is 1 for
// D3DRENDERSTATE_ZENABLE.
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
// Compare functions for the depth and alpha tests (D3DRENDERSTATE_ZFUNC,
// D3DRENDERSTATE_ALPHAFUNC); 1 never passes and 8 always passes.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
// Factors for D3DRENDERSTATE_SRCBLEND and D3DRENDERSTATE_DESTBLEND, numbered from 1.
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};
// Where a lighting colour comes from: the material, the vertex diffuse colour (COLOR1) or the
// vertex specular colour (COLOR2); the benchmark takes diffuse from the material.
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

// Combined with OR for Clear; the benchmark clears target and depth, 0x3.
inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Sphere visibility results (ComputeSphereVisibility).
inline constexpr DWORD D3DCLIP_LEFT = 0x001;
inline constexpr DWORD D3DCLIP_RIGHT = 0x002;
inline constexpr DWORD D3DCLIP_TOP = 0x004;
inline constexpr DWORD D3DCLIP_BOTTOM = 0x008;
inline constexpr DWORD D3DCLIP_FRONT = 0x010;
inline constexpr DWORD D3DCLIP_BACK = 0x020;
// The union mask covers the low 12 bits; each intersection flag is the matching D3DCLIP_* bit
// moved up 12 places, so 0x001 << 12 is 0x1000 for left and 0x020 << 12 is 0x20000 for back.
inline constexpr DWORD D3DSTATUS_CLIPUNIONALL = 0x00000FFF;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONLEFT = 0x00001000;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONRIGHT = 0x00002000;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONTOP = 0x00004000;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONBOTTOM = 0x00008000;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONFRONT = 0x00010000;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONBACK = 0x00020000;
inline constexpr DWORD D3DSTATUS_CLIPINTERSECTIONALL = 0x01FFF000;

// Bits of D3DDEVICEDESC7::dwDevCaps.
inline constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x00080000;
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;

// ---- DirectDraw records ----------------------------------------------------------------
struct DDCOLORKEY {
    // A colour-key range; a single key colour sets low and high to the same value.
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
// dwCaps takes DDSCAPS_* bits and dwCaps2 takes DDSCAPS2_* bits.
struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
// dwFlags decides which union member is meant: DDPF_RGB uses the bit count and colour masks,
// DDPF_ZBUFFER the depth and stencil fields, DDPF_FOURCC the dwFourCC code; eight DWORDs give the
// asserted 32 bytes.
struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwZBufferBitDepth;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwStencilBitDepth;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwZBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwStencilBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwRGBZBitMask;
    };
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

// The surface description. Its in-memory form holds a native pointer (lpSurface); the
// 124-byte file form inside a DDS image is read field by field by whoever parses one.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    // DDSD_* bits naming which fields carry values; the benchmark sets DDSD_CAPS | DDSD_WIDTH |
    // DDSD_HEIGHT, 0x7.
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        // After a lock, lPitch is the byte distance between rows and can exceed width × bytes per
        // pixel, so rows are reached as lpSurface + y × lPitch; dwLinearSize shares the slot,
        // flagged by DDSD_LINEARSIZE.
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    DWORD dwMipMapCount;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // Set by Lock to the first byte of the locked area and meaningful only until Unlock.
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    // The benchmark uses one description for two surfaces, changing only dwCaps between the 3D
    // target and the depth buffer.
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};

// The capability record of DirectDraw 7: 380 bytes of 32-bit fields, no pointers.
struct DDCAPS {
    // 380 bytes is 95 DWORDs; dwSize carries that size when the record is filled.
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwFXAlphaCaps;
    DWORD dwPalCaps;
    DWORD dwSVCaps;
    DWORD dwAlphaBltConstBitDepths;
    DWORD dwAlphaBltPixelBitDepths;
    DWORD dwAlphaBltSurfaceBitDepths;
    DWORD dwAlphaOverlayConstBitDepths;
    DWORD dwAlphaOverlayPixelBitDepths;
    DWORD dwAlphaOverlaySurfaceBitDepths;
    DWORD dwZBufferBitDepths;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DWORD dwMaxVisibleOverlays;
    DWORD dwCurrVisibleOverlays;
    DWORD dwNumFourCCCodes;
    DWORD dwAlignBoundarySrc;
    DWORD dwAlignSizeSrc;
    DWORD dwAlignBoundaryDest;
    DWORD dwAlignSizeDest;
    DWORD dwAlignStrideAlign;
    // The eight-word arrays are bit sets of raster operations, one bit per operation code.
    DWORD dwRops[8];
    DWORD ddsOldCaps;
    DWORD dwMinOverlayStretch;
    DWORD dwMaxOverlayStretch;
    DWORD dwMinLiveVideoStretch;
    DWORD dwMaxLiveVideoStretch;
    DWORD dwMinHwCodecStretch;
    DWORD dwMaxHwCodecStretch;
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwReserved3;
    DWORD dwSVBCaps;
    DWORD dwSVBCKeyCaps;
    DWORD dwSVBFXCaps;
    DWORD dwSVBRops[8];
    DWORD dwVSBCaps;
    DWORD dwVSBCKeyCaps;
    DWORD dwVSBFXCaps;
    DWORD dwVSBRops[8];
    DWORD dwSSBCaps;
    DWORD dwSSBCKeyCaps;
    DWORD dwSSBFXCaps;
    DWORD dwSSBRops[8];
    DWORD dwMaxVideoPorts;
    DWORD dwCurrVideoPorts;
    DWORD dwSVBCaps2;
    DWORD dwNLVBCaps;
    DWORD dwNLVBCaps2;
    DWORD dwNLVBCKeyCaps;
    DWORD dwNLVBFXCaps;
    DWORD dwNLVBRops[8];
    DDSCAPS2 ddsCaps;
};
static_assert(sizeof(DDCAPS) == 380);
using DDCAPS_DX7 = DDCAPS;

struct DDGAMMARAMP {
    // 256 16-bit entries per channel, 1,536 bytes in all; entry i is the output level for input
    // level i.
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

struct DDBLTFX {
    // dwFillColor is read with DDBLT_COLORFILL, dwFillDepth with DDBLT_DEPTHFILL and dwROP with
    // DDBLT_ROP, for example SRCCOPY.
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwFillColor;
    DWORD dwFillDepth;
    DDCOLORKEY ddckSrcColorkey;
    DDCOLORKEY ddckDestColorkey;
};

// Surface description flags.
inline constexpr DWORD DDSD_CAPS = 0x00000001;
inline constexpr DWORD DDSD_HEIGHT = 0x00000002;
inline constexpr DWORD DDSD_WIDTH = 0x00000004;
inline constexpr DWORD DDSD_PITCH = 0x00000008;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
inline constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x00000040;
inline constexpr DWORD DDSD_ALPHABITDEPTH = 0x00000080;
// DDSD_LPSURFACE marks lpSurface as valid; DDSD_PITCH and DDSD_LINEARSIZE say which meaning the
// shared pitch slot has.
inline constexpr DWORD DDSD_LPSURFACE = 0x00000800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
inline constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
inline constexpr DWORD DDSD_MIPMAPCOUNT = 0x00020000;
inline constexpr DWORD DDSD_LINEARSIZE = 0x00080000;
inline constexpr DWORD DDSD_TEXTURESTAGE = 0x00100000;

// Surface capability bits (dwCaps).
inline constexpr DWORD DDSCAPS_ALPHA = 0x00000002;
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
inline constexpr DWORD DDSCAPS_FLIP = 0x00000010;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
// The benchmark's render target is DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 0x2040; its depth
// surface is DDSCAPS_ZBUFFER alone.
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
inline constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
inline constexpr DWORD DDSCAPS_OWNDC = 0x00040000;
inline constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
// This bit belongs in dwCaps2, not in dwCaps.
inline constexpr DWORD DDSCAPS2_MIPMAPSUBLEVEL = 0x00010000;

// Pixel format flags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
inline constexpr DWORD DDPF_ALPHA = 0x00000002;
inline constexpr DWORD DDPF_FOURCC = 0x00000004;
inline constexpr DWORD DDPF_PALETTEINDEXED4 = 0x00000008;
inline constexpr DWORD DDPF_PALETTEINDEXEDTO8 = 0x00000010;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
// DDPF_RGB together with DDPF_ALPHAPIXELS marks an RGB format whose dwRGBAlphaBitMask is valid.
inline constexpr DWORD DDPF_RGB = 0x00000040;
inline constexpr DWORD DDPF_ZBUFFER = 0x00000400;
inline constexpr DWORD DDPF_PALETTEINDEXED1 = 0x00000800;
inline constexpr DWORD DDPF_PALETTEINDEXED2 = 0x00001000;

// Lock, Blt and Flip flags.
inline constexpr DWORD DDLOCK_WAIT = 0x00000001;
// These say which way data moves during a lock; the benchmark reads its target with
// DDLOCK_READONLY and fills its vertex buffer with DDLOCK_WRITEONLY.
inline constexpr DWORD DDLOCK_READONLY = 0x00000010;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
inline constexpr DWORD DDLOCK_NOSYSLOCK = 0x00000800;
inline constexpr DWORD DDLOCK_DISCARDCONTENTS = 0x00002000;
inline constexpr DWORD DDBLT_COLORFILL = 0x00000400;
inline constexpr DWORD DDBLT_DDFX = 0x00000800;
inline constexpr DWORD DDBLT_KEYSRC = 0x00008000;
inline constexpr DWORD DDBLT_ROP = 0x00020000;
// Waits while the blitter is busy instead of returning DDERR_WASSTILLDRAWING.
inline constexpr DWORD DDBLT_WAIT = 0x01000000;
inline constexpr DWORD DDBLT_DEPTHFILL = 0x02000000;
inline constexpr DWORD DDFLIP_WAIT = 0x00000001;
// Raster operation for a plain source copy, given in DDBLTFX::dwROP.
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// Cooperative levels.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
inline constexpr DWORD DDSCL_NORMAL = 0x00000008;
// Cooperative levels combine with OR; full-screen use pairs DDSCL_FULLSCREEN with DDSCL_EXCLUSIVE,
// 0x11.
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// Capability bits the system reads.
inline constexpr DWORD DDCAPS_3D = 0x00000001;
// DDCAPS_* bits are read from DDCAPS::dwCaps and DDCAPS2_* bits from dwCaps2.
inline constexpr DWORD DDCAPS_BLT = 0x00000040;
inline constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
inline constexpr DWORD DDCAPS_ZBLTS = 0x00100000;
// When set, 2D blits are not to be mixed into a scene between BeginScene and EndScene.
inline constexpr DWORD DDCAPS2_NO2DDURING3DSCENE = 0x00000002;
inline constexpr DWORD DDCAPS2_PRIMARYGAMMA = 0x00020000;
inline constexpr DWORD DDCAPS2_WIDESURFACES = 0x00001000;
