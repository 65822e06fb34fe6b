#pragma once

// The DirectSound subset the system plays its level sounds with: the DirectSound object,
// primary and secondary sound buffers, 3D buffers, the 3D listener with deferred settings, and
// the property-set interface through which EAX 2.0 listener properties are found and set.
//
// Conventions are DirectSound's: left-handed coordinates (x right, y up, z forward), volumes
// in hundredths of a decibel from DSBVOLUME_MIN (-10000, silence) to 0, frequencies in
// samples per second. Objects are reference counted; every creation that fails writes NULL
// to its out-pointer; an object whose last reference is gone answers further calls with an
// error instead of crashing, so a second Release is harmless.

#include <platform/ComTypes.h>
#include <platform/SoundApi.h>

// ---- Records ------------------------------------------------------------------------------

inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;

#ifndef QM_D3DVECTOR_DEFINED
#define QM_D3DVECTOR_DEFINED
struct D3DVECTOR {
    float x, y, z;
};
#endif
using D3DVALUE = float;

// dwSize is sizeof(DSBUFFERDESC); the 36 bytes of the 32-bit layout are accepted too.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};
inline constexpr DWORD DSBUFFERDESC_SIZE_32BIT = 36;

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};

// 64 bytes, as the system fills in its size field.
struct DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    D3DVALUE flMinDistance;
    D3DVALUE flMaxDistance;
    DWORD dwMode;
};
static_assert(sizeof(DS3DBUFFER) == 64);

struct DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    D3DVALUE flDistanceFactor;
    D3DVALUE flRolloffFactor;
    D3DVALUE flDopplerFactor;
};
static_assert(sizeof(DS3DLISTENER) == 64);

// ---- Result codes (the Windows values) -------------------------------------------------------

constexpr HRESULT makeDSHResult(unsigned code) {
    return static_cast<HRESULT>(0x88780000u | code);
}
inline constexpr HRESULT DS_OK = S_OK;
inline constexpr HRESULT DS_NO_VIRTUALIZATION = static_cast<HRESULT>(0x0878000Au);
inline constexpr HRESULT DSERR_ALLOCATED = makeDSHResult(10);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = makeDSHResult(30);
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = makeDSHResult(50);
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = makeDSHResult(70);
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_BADFORMAT = makeDSHResult(100);
inline constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DSERR_NODRIVER = makeDSHResult(120);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = makeDSHResult(130);
inline constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
inline constexpr HRESULT DSERR_BUFFERLOST = makeDSHResult(150);
inline constexpr HRESULT DSERR_OTHERAPPHASPRIO = makeDSHResult(160);
inline constexpr HRESULT DSERR_UNINITIALIZED = makeDSHResult(170);
inline constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DSERR_ACCESSDENIED = E_ACCESSDENIED;

// ---- Flags and limits ----------------------------------------------------------------------

inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
inline constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
inline constexpr DWORD DSBSTATUS_LOCHARDWARE = 0x00000008;
inline constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x00000010;
inline constexpr DWORD DSBSTATUS_TERMINATED = 0x00000020;

inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 100000;
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr DWORD DSSPEAKER_HEADPHONE = 1;
inline constexpr DWORD DSSPEAKER_MONO = 2;
inline constexpr DWORD DSSPEAKER_QUAD = 3;
inline constexpr DWORD DSSPEAKER_STEREO = 4;
inline constexpr DWORD DSSPEAKER_SURROUND = 5;
constexpr DWORD DSSPEAKER_CONFIG(DWORD config) {
    return config & 0xFF;
}

inline constexpr DWORD DS3D_IMMEDIATE = 0;
inline constexpr DWORD DS3D_DEFERRED = 1;

inline constexpr DWORD DS3DMODE_NORMAL = 0;
inline constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
inline constexpr DWORD DS3DMODE_DISABLE = 2;

inline constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
inline constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
inline constexpr DWORD DS3D_MINCONEANGLE = 0;
inline constexpr DWORD DS3D_MAXCONEANGLE = 360;
inline constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
inline constexpr LONG DS3D_DEFAULTCONEOUTSIDEVOLUME = 0;
inline constexpr float DS3D_DEFAULTDISTANCEFACTOR = 1.0f;
inline constexpr float DS3D_MINROLLOFFFACTOR = 0.0f;
inline constexpr float DS3D_MAXROLLOFFFACTOR = 10.0f;
inline constexpr float DS3D_DEFAULTROLLOFFFACTOR = 1.0f;
inline constexpr float DS3D_MINDOPPLERFACTOR = 0.0f;
inline constexpr float DS3D_MAXDOPPLERFACTOR = 10.0f;
inline constexpr float DS3D_DEFAULTDOPPLERFACTOR = 1.0f;

// Property-set support bits reported by IKsPropertySet::QuerySupport.
inline constexpr ULONG KSPROPERTY_SUPPORT_GET = 1;
inline constexpr ULONG KSPROPERTY_SUPPORT_SET = 2;

// ---- Identifiers (only their identity matters) -----------------------------------------------

inline constexpr IID IID_IDirectSound = {0x5d1a0001, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 1, 7}};
inline constexpr IID IID_IDirectSoundBuffer = {0x5d1a0002, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 2, 7}};
inline constexpr IID IID_IDirectSound3DBuffer = {0x5d1a0003, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 3, 7}};
inline constexpr IID IID_IDirectSound3DListener = {
    0x5d1a0004, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 4, 7}};
inline constexpr IID IID_IKsPropertySet = {0x5d1a0005, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 5, 7}};
inline constexpr GUID DSDEVID_DefaultPlayback = {0x5d1a0010, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 16, 7}};

// 3D algorithms a secondary buffer may ask for; all are rendered the same way here.
inline constexpr GUID DS3DALG_DEFAULT = GUID_NULL;
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION = {
    0x5d1a0020, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 32, 7}};
inline constexpr GUID DS3DALG_HRTF_FULL = {0x5d1a0021, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 33, 7}};
inline constexpr GUID DS3DALG_HRTF_LIGHT = {0x5d1a0022, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 34, 7}};

// ---- EAX 2.0 listener properties ---------------------------------------------------------------

inline constexpr GUID DSPROPSETID_EAX20_ListenerProperties = {
    0x5d1a0030, 0x93c4, 0x4e0f, {0xa1, 0x52, 5, 5, 5, 5, 48, 7}};

enum DSPROPERTY_EAX_LISTENERPROPERTY : ULONG {
    DSPROPERTY_EAXLISTENER_NONE = 0,
    DSPROPERTY_EAXLISTENER_ALLPARAMETERS = 1,
    DSPROPERTY_EAXLISTENER_ROOM = 2,
    DSPROPERTY_EAXLISTENER_ROOMHF = 3,
    DSPROPERTY_EAXLISTENER_ROOMROLLOFFFACTOR = 4,
    DSPROPERTY_EAXLISTENER_DECAYTIME = 5,
    DSPROPERTY_EAXLISTENER_DECAYHFRATIO = 6,
    DSPROPERTY_EAXLISTENER_REFLECTIONS = 7,
    DSPROPERTY_EAXLISTENER_REFLECTIONSDELAY = 8,
    DSPROPERTY_EAXLISTENER_REVERB = 9,
    DSPROPERTY_EAXLISTENER_REVERBDELAY = 10,
    DSPROPERTY_EAXLISTENER_ENVIRONMENT = 11,
    DSPROPERTY_EAXLISTENER_ENVIRONMENTSIZE = 12,
    DSPROPERTY_EAXLISTENER_ENVIRONMENTDIFFUSION = 13,
    DSPROPERTY_EAXLISTENER_AIRABSORPTIONHF = 14,
    DSPROPERTY_EAXLISTENER_FLAGS = 15,
};
// OR-ed into a property id: the setting waits for CommitDeferredSettings.
inline constexpr ULONG DSPROPERTY_EAXLISTENER_DEFERRED = 0x80000000u;

// Levels in hundredths of a decibel, times in seconds.
struct EAXLISTENERPROPERTIES {
    LONG lRoom;
    LONG lRoomHF;
    float flRoomRolloffFactor;
    float flDecayTime;
    float flDecayHFRatio;
    LONG lReflections;
    float flReflectionsDelay;
    LONG lReverb;
    float flReverbDelay;
    DWORD dwEnvironment;
    float flEnvironmentSize;
    float flEnvironmentDiffusion;
    float flAirAbsorptionHF;
    DWORD dwFlags;
};

// The 26 EAX 2.0 environments in their numbering (the acoustics page lists them in this order).
enum : DWORD {
    EAX_ENVIRONMENT_GENERIC,
    EAX_ENVIRONMENT_PADDEDCELL,
    EAX_ENVIRONMENT_ROOM,
    EAX_ENVIRONMENT_BATHROOM,
    EAX_ENVIRONMENT_LIVINGROOM,
    EAX_ENVIRONMENT_STONEROOM,
    EAX_ENVIRONMENT_AUDITORIUM,
    EAX_ENVIRONMENT_CONCERTHALL,
    EAX_ENVIRONMENT_CAVE,
    EAX_ENVIRONMENT_ARENA,
    EAX_ENVIRONMENT_HANGAR,
    EAX_ENVIRONMENT_CARPETEDHALLWAY,
    EAX_ENVIRONMENT_HALLWAY,
    EAX_ENVIRONMENT_STONECORRIDOR,
    EAX_ENVIRONMENT_ALLEY,
    EAX_ENVIRONMENT_FOREST,
    EAX_ENVIRONMENT_CITY,
    EAX_ENVIRONMENT_MOUNTAINS,
    EAX_ENVIRONMENT_QUARRY,
    EAX_ENVIRONMENT_PLAIN,
    EAX_ENVIRONMENT_PARKINGLOT,
    EAX_ENVIRONMENT_SEWERPIPE,
    EAX_ENVIRONMENT_UNDERWATER,
    EAX_ENVIRONMENT_DRUGGED,
    EAX_ENVIRONMENT_DIZZY,
    EAX_ENVIRONMENT_PSYCHOTIC,
    EAX_ENVIRONMENT_COUNT
};

// ---- Interfaces --------------------------------------------------------------------------------

struct IDirectSoundBuffer;

struct QM_SOUND_API IDirectSound : IUnknown {
    // outer must be NULL (no aggregation). A primary buffer comes back for DSBCAPS_PRIMARYBUFFER.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                                      IUnknown* outer) = 0;
    // A second secondary buffer over the same sound data, with its own position and controls.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
};

struct QM_SOUND_API IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // The region [offset, offset + bytes) of the buffer, split in two where it passes the end:
    // the second part starts at the buffer's beginning. Without a second out-pointer only the
    // first part is handed out.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                         DWORD* bytes2, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only; needs DSSCL_PRIORITY or higher.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;
};

struct QM_SOUND_API IDirectSound3DBuffer : IUnknown {
    virtual HRESULT GetAllParameters(DS3DBUFFER* params) = 0;
    virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
    virtual HRESULT GetConeOrientation(D3DVECTOR* orientation) = 0;
    virtual HRESULT GetConeOutsideVolume(LONG* volume) = 0;
    virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMode(DWORD* mode) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DBUFFER* params, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};

struct QM_SOUND_API IDirectSound3DListener : IUnknown {
    virtual HRESULT GetAllParameters(DS3DLISTENER* params) = 0;
    virtual HRESULT GetDistanceFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetDopplerFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetRolloffFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DLISTENER* params, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX,
                                   D3DVALUE topY, D3DVALUE topZ, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    // Applies every deferred setting of the listener and of all 3D buffers of the device at once.
    virtual HRESULT CommitDeferredSettings() = 0;
};

struct QM_SOUND_API IKsPropertySet : IUnknown {
    virtual HRESULT Get(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                        ULONG dataLength, ULONG* bytesReturned) = 0;
    virtual HRESULT Set(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                        ULONG dataLength) = 0;
    virtual HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) = 0;
};

using LPDIRECTSOUND = IDirectSound*;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;
using LPDIRECTSOUND3DBUFFER = IDirectSound3DBuffer*;
using LPDIRECTSOUND3DLISTENER = IDirectSound3DListener*;

// Creates the DirectSound object on the process's sound backend (OpenAL Soft unless a test
// chose otherwise, see platform/SoundSystem.h). device: NULL or DSDEVID_DefaultPlayback; outer
// must be NULL. On failure *out is NULL and the result tells why (DSERR_NODRIVER: no device).
QM_SOUND_EXPORT HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer);

// The EAX library's DirectSound creation entry (its export number 5), with the same arguments.
// The "EAX.dll" stand-in (libEAX.so) exports it under this name for callers that bind it at run time.
using LPEAXDIRECTSOUNDCREATE = HRESULT (*)(const GUID* device, IDirectSound** out, IUnknown* outer);
