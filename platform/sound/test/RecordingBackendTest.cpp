// The DirectSound objects on the recording backend: what reaches the device, when, and the
// rules the objects keep (controls, deferred settings, reference counts, failures).

#include "SoundTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace soundtest;
using platform::RecordedVoice;
using platform::SoundBackendKind;
using platform::SoundRecording;

namespace {

// Each test gets a DirectSound object on the recording backend, whose device writes what reaches
// it into `recording` as text lines and per-voice state, plus a listener from setUpListener.
// TearDown releases only non-null pointers, so a test that releases one itself sets it to null.
class RecordedSound : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording backend needs a SoundRecording to write into. Without one, creation is
        // refused with DSERR_INVALIDPARAM, as the last test shows.
        ASSERT_EQ(platform::createDirectSound(SoundBackendKind::Recording, &ds, &recording), DS_OK);
        listener = setUpListener(ds);
        ASSERT_NE(listener, nullptr);
    }
    void TearDown() override {
        if (listener)
            listener->Release();
        if (ds)
            ds->Release();
    }

    // Makes a mono 16-bit 22050 Hz buffer of `bytes` bytes, by default 64 bytes or 32 samples.
    // EXPECT instead of ASSERT lets it return null and let the test go on when creation is
    // refused.
    IDirectSoundBuffer* levelSound(DWORD bytes = 64, DWORD flags = kLevelSoundFlags) {
        WAVEFORMATEX format = pcm(1, 16, 22050);
        DSBUFFERDESC desc = bufferDesc(flags, bytes, &format, DS3DALG_HRTF_LIGHT);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        return buffer;
    }
    // Checks that exactly one voice exists and returns its id. On an empty list it returns 0
    // instead of reading front() of an empty vector.
    std::uint32_t onlyVoice() {
        const auto ids = recording.voiceIds();
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? 0 : ids.front();
    }
    // Searches the whole log and ignores order, for lines whose position varies.
    bool logged(const std::string& line) {
        const auto lines = recording.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // A member, so it outlives the objects that TearDown releases.
    SoundRecording recording;
    IDirectSound* ds = nullptr;
    IDirectSound3DListener* listener = nullptr;
};

} // namespace

TEST_F(RecordedSound, DeferredPositionReachesTheDeviceAtCommitThenPlayAndStop) {
    // Drops the lines written while SetUp built the listener, so the log starts at this buffer's
    // creation and the exact comparison at the end holds.
    recording.clearLines();
    IDirectSoundBuffer* buffer = levelSound();
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    ASSERT_NE(b3d, nullptr);
    const std::uint32_t id = onlyVoice();
    // The line count after creation, used to prove that the deferred calls below add no line.
    const std::size_t created = recording.lines().size();

    EXPECT_EQ(b3d->SetPosition(1.0f, 2.0f, 3.0f, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(listener->SetPosition(0.0f, 0.0f, -1.0f, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(recording.lines().size(), created); // nothing reaches the device yet
    // The deferred value is what the object reports already.
    D3DVECTOR p{};
    EXPECT_EQ(b3d->GetPosition(&p), DS_OK);
    // The object already reports the deferred z of 3 before anything is committed.
    EXPECT_EQ(p.z, 3.0f);

    // One listener commit flushes the buffer's deferred position and the listener's own; the
    // expected log shows them in that order.
    EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The expected log holds a single "play" line, which proves the second Play adds none.
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK); // already playing: not started over
    DWORD status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    // Masks only these two bits, since other status bits are not under test.
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);

    const std::string v = std::to_string(id);
    // The exact order of device calls. Creation sends the 64 bytes, then the DirectSound default
    // distances 1 and 1e+09 with mode 0, then volume 0. Play is followed by a separate "loop on"
    // line. Nothing comes after the stop.
    const std::vector<std::string> expected = {
        // creation: a voice for 16-bit mono 22050 Hz, its silent data, its 3D defaults, full volume
        "create " + v + " 3d 1ch 16bit 22050hz",
        "data " + v + " 64",
        "3d " + v + " position (0 0 0) distance 1..1e+09 mode 0",
        "volume " + v + " 0",
        // the commit
        "3d " + v + " position (1 2 3) distance 1..1e+09 mode 0",
        "listener position (0 0 -1) front (0 0 1) top (0 1 0) factors 1 1 1",
        "play " + v + " looping",
        "loop " + v + " on",
        "stop " + v,
    };
    EXPECT_EQ(recording.lines(), expected);
    b3d->Release();
    buffer->Release();
    // The voice is destroyed only once both the buffer and its 3D interface are released.
    EXPECT_TRUE(logged("destroy " + v));
}

TEST_F(RecordedSound, ImmediateSettingsApplyAtOnceAndLeaveDeferredOnesWaiting) {
    IDirectSoundBuffer* buffer = levelSound();
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    const std::uint32_t id = onlyVoice();
    // A deferred minimum distance followed by an immediate position.
    EXPECT_EQ(b3d->SetMinDistance(5.0f, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(b3d->SetPosition(7.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    RecordedVoice voice;
    ASSERT_TRUE(recording.voice(id, voice));
    EXPECT_EQ(voice.params.vPosition.x, 7.0f);
    // The immediate call sent the position but left the deferred minimum distance pending at its
    // default.
    EXPECT_EQ(voice.params.flMinDistance, DS3D_DEFAULTMINDISTANCE);
    EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
    ASSERT_TRUE(recording.voice(id, voice));
    // The commit applies the pending minimum distance of 5 and keeps the immediately set position.
    EXPECT_EQ(voice.params.flMinDistance, 5.0f);
    EXPECT_EQ(voice.params.vPosition.x, 7.0f);
    b3d->Release();
    buffer->Release();
}

TEST_F(RecordedSound, SetAllParametersAsTheSoundSourceDoes) {
    IDirectSoundBuffer* buffer = levelSound();
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    const std::uint32_t id = onlyVoice();
    DS3DBUFFER params{};
    // 64 is the size of the full DS3DBUFFER record. The spoiled case below shows that 60 is
    // refused.
    params.dwSize = 64;
    ASSERT_EQ(b3d->GetAllParameters(&params), DS_OK);
    EXPECT_EQ(params.flMaxDistance, DS3D_DEFAULTMAXDISTANCE);
    // Cone angles of 360 with DSBVOLUME_MIN outside are accepted, and the outside volume reaches
    // the voice unchanged.
    params.dwInsideConeAngle = params.dwOutsideConeAngle = 360;
    params.vConeOrientation = {0.0f, 1.0f, 0.0f};
    params.lConeOutsideVolume = DSBVOLUME_MIN;
    params.flMinDistance = 1000.0f;
    params.flMaxDistance = 20000.0f;
    EXPECT_EQ(b3d->SetAllParameters(&params, DS3D_IMMEDIATE), DS_OK);
    RecordedVoice voice;
    ASSERT_TRUE(recording.voice(id, voice));
    EXPECT_EQ(voice.params.lConeOutsideVolume, DSBVOLUME_MIN);
    EXPECT_EQ(voice.params.flMaxDistance, 20000.0f);

    // Each entry spoils one field of a copy of the accepted parameters. Outside angle 361, inside
    // wider than outside, cone volume 1, min distance -1, mode 3 and a NaN coordinate must each
    // give DSERR_INVALIDPARAM.
    struct Bad {
        const char* what;
        void (*spoil)(DS3DBUFFER&);
    } bad[] = {
        {"size", [](DS3DBUFFER& p) { p.dwSize = 60; }},
        {"cone angle", [](DS3DBUFFER& p) { p.dwOutsideConeAngle = 361; }},
        {"inside wider than outside",
         [](DS3DBUFFER& p) { p.dwInsideConeAngle = 200, p.dwOutsideConeAngle = 100; }},
        {"cone volume", [](DS3DBUFFER& p) { p.lConeOutsideVolume = 1; }},
        {"negative distance", [](DS3DBUFFER& p) { p.flMinDistance = -1.0f; }},
        {"mode", [](DS3DBUFFER& p) { p.dwMode = 3; }},
        {"not a number", [](DS3DBUFFER& p) { p.vPosition.x = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // Copying from the accepted record makes each case differ from it in one field only.
        DS3DBUFFER spoilt = params;
        b.spoil(spoilt);
        EXPECT_EQ(b3d->SetAllParameters(&spoilt, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    }
    // An apply value of 2 is neither DS3D_IMMEDIATE nor DS3D_DEFERRED.
    EXPECT_EQ(b3d->SetPosition(0, 0, 0, 2), DSERR_INVALIDPARAM); // neither immediate nor deferred
    ASSERT_TRUE(recording.voice(id, voice));
    // The voice still holds the accepted 1000, so no refused call partly applied its values.
    EXPECT_EQ(voice.params.flMinDistance, 1000.0f); // nothing refused reached the device
    b3d->Release();
    buffer->Release();
}

// Both buffers sit 20 units away with a maximum distance of 10. Only the buffer created with
// DSBCAPS_MUTE3DATMAXDISTANCE is sent DSBVOLUME_MIN; the other keeps its -300.
TEST_F(RecordedSound, MutesBeyondMaximumDistanceOnlyWhenAsked) {
    IDirectSoundBuffer* muting = levelSound();
    IDirectSoundBuffer* holding = levelSound(64, kLevelSoundFlags & ~DSBCAPS_MUTE3DATMAXDISTANCE);
    auto* m3d = query<IDirectSound3DBuffer>(muting, IID_IDirectSound3DBuffer);
    auto* h3d = query<IDirectSound3DBuffer>(holding, IID_IDirectSound3DBuffer);
    for (IDirectSound3DBuffer* b : {m3d, h3d}) {
        b->SetMaxDistance(10.0f, DS3D_DEFERRED);
        b->SetPosition(20.0f, 0.0f, 0.0f, DS3D_DEFERRED);
    }
    // SetVolume is immediate while the 3D values wait for the commit, and muting is worked out
    // from both at the commit.
    muting->SetVolume(-300);
    holding->SetVolume(-300);
    listener->CommitDeferredSettings();
    const auto ids = recording.voiceIds();
    ASSERT_EQ(ids.size(), 2u);
    RecordedVoice m, h;
    // Takes ids[0] as the buffer created first, `muting`.
    ASSERT_TRUE(recording.voice(ids[0], m));
    ASSERT_TRUE(recording.voice(ids[1], h));
    EXPECT_EQ(m.volume, DSBVOLUME_MIN);
    EXPECT_EQ(h.volume, -300);
    // The buffer still reports its own volume.
    LONG volume = 0;
    EXPECT_EQ(muting->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -300);

    // The listener walks up to exactly the maximum distance: heard again.
    listener->SetPosition(10.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    // At listener x 10 the source is exactly 10 away. That is not beyond the maximum, so the
    // immediate move brings back -300.
    ASSERT_TRUE(recording.voice(ids[0], m));
    EXPECT_EQ(m.volume, -300);
    // Only the last deferred position counts at the commit. From -0.5 the source is 20.5 away,
    // beyond 10, so it is muted again.
    listener->SetPosition(9.0f, 0.0f, 0.0f, DS3D_DEFERRED);
    listener->SetPosition(-0.5f, 0.0f, 0.0f, DS3D_DEFERRED);
    listener->CommitDeferredSettings();
    ASSERT_TRUE(recording.voice(ids[0], m));
    EXPECT_EQ(m.volume, DSBVOLUME_MIN);
    m3d->Release();
    h3d->Release();
    muting->Release();
    holding->Release();
}

TEST_F(RecordedSound, ControlsVolumeAndFrequency) {
    IDirectSoundBuffer* buffer = levelSound();
    const std::uint32_t id = onlyVoice();
    DWORD frequency = 0;
    EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    // Without a SetFrequency call the frequency is the format's sample rate.
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(buffer->SetFrequency(44100), DS_OK);
    RecordedVoice voice;
    ASSERT_TRUE(recording.voice(id, voice));
    EXPECT_EQ(voice.frequency, 44100u);
    // DSBFREQUENCY_ORIGINAL goes back to the format's 22050. Frequencies 100 to 100000 pass, and
    // 99 and 100001 are refused.
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(buffer->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(100001), DSERR_INVALIDPARAM);

    EXPECT_EQ(buffer->SetVolume(DSBVOLUME_MIN), DS_OK);
    EXPECT_EQ(buffer->SetVolume(0), DS_OK);
    // Volume must lie between DSBVOLUME_MIN and 0, so +1 and -10001 are refused. The voice keeps
    // the last accepted 0.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    ASSERT_TRUE(recording.voice(id, voice));
    EXPECT_EQ(voice.volume, 0);
    buffer->Release();

    // Without the controls asked for at creation, they are unavailable.
    IDirectSoundBuffer* plain = levelSound(64, DSBCAPS_STATIC);
    LONG volume = 0;
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&volume), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(query<IDirectSound3DBuffer>(plain, IID_IDirectSound3DBuffer), nullptr);
    plain->Release();
}

TEST_F(RecordedSound, PrimaryBufferRules) {
    DSBUFFERDESC desc = bufferDesc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, nullptr);
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    // The primary buffer's volume goes to the device's master volume.
    EXPECT_EQ(primary->SetVolume(-1000), DS_OK);
    EXPECT_EQ(recording.masterVolume(), -1000);
    // Without 3D control there is no listener.
    EXPECT_EQ(query<IDirectSound3DListener>(primary, IID_IDirectSound3DListener), nullptr);
    WAVEFORMATEX format{};
    DWORD written = 0;
    EXPECT_EQ(primary->GetFormat(&format, sizeof format, &written), DS_OK);
    EXPECT_EQ(format.nSamplesPerSec, 22050u); // as set up
    WAVEFORMATEX wrong = pcm(2, 24, 44100);
    // A 24-bit stereo format is refused as a bad format.
    EXPECT_EQ(primary->SetFormat(&wrong), DSERR_BADFORMAT);
    void* p1 = nullptr;
    DWORD n1 = 0;
    // Lock on the primary buffer is refused, and the pointer it returns is cleared.
    EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(ds->SetSpeakerConfig(DSSPEAKER_STEREO), DS_OK);
    DWORD speakers = 0;
    EXPECT_EQ(ds->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(speakers, DSSPEAKER_STEREO);
    // A speaker configuration of 0 and a cooperative level of 0 are both refused.
    EXPECT_EQ(ds->SetSpeakerConfig(0), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    WAVEFORMATEX right = pcm(2, 16, 44100);
    // Under DSSCL_NORMAL, even a format the device takes needs the priority level.
    EXPECT_EQ(primary->SetFormat(&right), DSERR_PRIOLEVELNEEDED);
    primary->Release();

    // A primary buffer takes no size or format, a secondary needs both.
    WAVEFORMATEX f = pcm(1, 8, 11025);
    DSBUFFERDESC sized = bufferDesc(DSBCAPS_PRIMARYBUFFER, 100, nullptr);
    DSBUFFERDESC formatted = bufferDesc(DSBCAPS_PRIMARYBUFFER, 0, &f);
    DSBUFFERDESC noFormat = bufferDesc(DSBCAPS_CTRLVOLUME, 100, nullptr);
    for (DSBUFFERDESC* d : {&sized, &formatted, &noFormat}) {
        // Seeded with a non-null address so the check below proves the failed creation writes
        // null.
        IDirectSoundBuffer* out = reinterpret_cast<IDirectSoundBuffer*>(&f); // must be overwritten
        EXPECT_EQ(ds->CreateSoundBuffer(d, &out, nullptr), DSERR_INVALIDPARAM);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(RecordedSound, RefusedBufferDescriptions) {
    // Each case gives a record size, flags, data size, format and the expected result. dwSize is
    // overwritten after bufferDesc so record sizes can be tried on their own. Stereo data in a 3D
    // buffer is accepted here, while 3D with pan is refused.
    struct Case {
        const char* what;
        DWORD size, flags, bytes;
        WAVEFORMATEX format;
        HRESULT result;
    } cases[] = {
        {"32-bit record size", DSBUFFERDESC_SIZE_32BIT, kLevelSoundFlags, 64, pcm(1, 16, 22050), DS_OK},
        {"stereo 3D", sizeof(DSBUFFERDESC), kLevelSoundFlags, 64, pcm(2, 16, 22050), DS_OK},
        {"8-bit", sizeof(DSBUFFERDESC), kLevelSoundFlags, 64, pcm(1, 8, 8000), DS_OK},
        {"unknown record size", 20, kLevelSoundFlags, 64, pcm(1, 16, 22050), DSERR_INVALIDPARAM},
        {"too small", sizeof(DSBUFFERDESC), kLevelSoundFlags, 3, pcm(1, 16, 22050), DSERR_INVALIDPARAM},
        {"too large", sizeof(DSBUFFERDESC), kLevelSoundFlags, DSBSIZE_MAX + 1, pcm(1, 16, 22050),
         DSERR_INVALIDPARAM},
        {"3D with pan", sizeof(DSBUFFERDESC), kLevelSoundFlags | DSBCAPS_CTRLPAN, 64, pcm(1, 16, 22050),
         DSERR_INVALIDPARAM},
        {"24-bit", sizeof(DSBUFFERDESC), kLevelSoundFlags, 64, pcm(1, 24, 22050), DSERR_BADFORMAT},
        {"six channels", sizeof(DSBUFFERDESC), kLevelSoundFlags, 64, pcm(6, 16, 22050), DSERR_BADFORMAT},
        {"rate 0", sizeof(DSBUFFERDESC), kLevelSoundFlags, 64, pcm(1, 16, 0), DSERR_BADFORMAT},
        {"not PCM",
         sizeof(DSBUFFERDESC),
         kLevelSoundFlags,
         64,
         {3, 1, 22050, 88200, 4, 32, 0},
         DSERR_BADFORMAT},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        DSBUFFERDESC desc = bufferDesc(c.flags, c.bytes, &c.format);
        desc.dwSize = c.size;
        IDirectSoundBuffer* out = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &out, nullptr), c.result);
        // A buffer comes back exactly when the result is DS_OK, and is released so no voice is
        // left over.
        EXPECT_EQ(out != nullptr, c.result == DS_OK);
        if (out)
            out->Release();
    }
    WAVEFORMATEX format = pcm(1, 16, 22050);
    DSBUFFERDESC desc = bufferDesc(kLevelSoundFlags, 64, &format);
    IDirectSoundBuffer* out = nullptr;
    // Aggregation is refused and the out-pointer is left null.
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &out, reinterpret_cast<IUnknown*>(ds)), DSERR_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // An unknown 3D algorithm GUID, a null description and a null out-pointer are each refused.
    const GUID unknownAlgorithm = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    desc.guid3DAlgorithm = unknownAlgorithm;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &out, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->CreateSoundBuffer(nullptr, &out, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(RecordedSound, ReferenceCountsAndReleasingTwice) {
    IDirectSoundBuffer* buffer = levelSound();
    // AddRef and Release return the interface's new count, 2 and then 1.
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    // The query adds a reference that b3d holds, so the voice survives the buffer interface
    // reaching 0.
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    // The 3D interface keeps the sound alive after the buffer interface is gone.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(recording.voiceIds().size(), 1u);
    EXPECT_EQ(b3d->SetPosition(1, 1, 1, DS3D_IMMEDIATE), DS_OK);
    // Released once too often: harmless, and the object refuses work.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(buffer->AddRef(), 0u);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_UNINITIALIZED);
    EXPECT_EQ(b3d->Release(), 0u);
    // The last 3D reference is gone, so the voice is destroyed.
    EXPECT_TRUE(recording.voiceIds().empty());
    EXPECT_EQ(b3d->Release(), 0u);

    // The device outlives the DirectSound object while buffers of it remain.
    IDirectSoundBuffer* last = levelSound();
    // The DirectSound object's count reaches 0, but the device stays open because `last` still
    // plays on it.
    EXPECT_EQ(ds->Release(), 0u);
    EXPECT_EQ(last->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_FALSE(logged("close device"));
    EXPECT_EQ(ds->Release(), 0u);
    IDirectSoundBuffer* none = nullptr;
    WAVEFORMATEX format = pcm(1, 16, 22050);
    DSBUFFERDESC desc = bufferDesc(kLevelSoundFlags, 64, &format);
    // A released DirectSound object refuses new buffers and clears the out-pointer.
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &none, nullptr), DSERR_UNINITIALIZED);
    EXPECT_EQ(none, nullptr);
    // Nulled so TearDown does not release them again. The device closes only once the last buffer
    // goes.
    ds = nullptr;
    listener->Release();
    listener = nullptr;
    last->Release();
    EXPECT_TRUE(logged("close device"));
}

TEST_F(RecordedSound, QueryInterfaceFailureWritesNull) {
    IDirectSoundBuffer* buffer = levelSound();
    void* out = buffer;
    // A failed QueryInterface writes null, whether the interface is asked of a buffer or of the
    // DirectSound object.
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DListener, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    out = buffer;
    EXPECT_EQ(ds->QueryInterface(IID_IDirectSoundBuffer, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // Asking the DirectSound object for IDirectSound gives back the same pointer with a reference
    // added, released at once.
    IDirectSound* same = query<IDirectSound>(ds, IID_IDirectSound);
    EXPECT_EQ(same, ds);
    same->Release();
    buffer->Release();
}

// The duplicate gets a voice of its own holding the same 8 bytes. Playing it leaves the original
// voice stopped.
TEST_F(RecordedSound, DuplicateHasItsOwnVoiceOverTheSameSound) {
    IDirectSoundBuffer* buffer = levelSound(8);
    fill(buffer, {1, 2, 3, 4, 5, 6, 7, 8});
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(buffer, &copy), DS_OK);
    const auto ids = recording.voiceIds();
    ASSERT_EQ(ids.size(), 2u);
    RecordedVoice a, b;
    ASSERT_TRUE(recording.voice(ids[0], a));
    ASSERT_TRUE(recording.voice(ids[1], b));
    EXPECT_EQ(a.data, b.data);
    copy->Play(0, 0, 0);
    ASSERT_TRUE(recording.voice(ids[1], b));
    ASSERT_TRUE(recording.voice(ids[0], a));
    EXPECT_TRUE(b.playing);
    EXPECT_FALSE(a.playing);
    copy->Release();
    buffer->Release();
}

TEST_F(RecordedSound, EaxListenerPropertiesThroughThePropertySet) {
    IDirectSoundBuffer* buffer = levelSound();
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    auto* props = query<IKsPropertySet>(b3d, IID_IKsPropertySet);
    ASSERT_NE(props, nullptr);
    ULONG support = 0;
    // The EAX listener set reports both get and set support.
    EXPECT_EQ(props->QuerySupport(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS,
                                  &support),
              DS_OK);
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    // An unknown property set gives DSERR_UNSUPPORTED and support written as 0.
    EXPECT_EQ(props->QuerySupport(IID_IDirectSound, 1, &support), DSERR_UNSUPPORTED);
    EXPECT_EQ(support, 0u);

    // Nothing reaches the device until an environment is chosen.
    EAXLISTENERPROPERTIES applied{};
    // The recording reports no environment until one is set.
    EXPECT_FALSE(recording.environment(applied));
    DWORD cave = EAX_ENVIRONMENT_CAVE;
    EXPECT_EQ(props->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ENVIRONMENT, nullptr, 0,
                         &cave, sizeof cave),
              DS_OK);
    ASSERT_TRUE(recording.environment(applied));
    EXPECT_EQ(applied.dwEnvironment, static_cast<DWORD>(EAX_ENVIRONMENT_CAVE));
    // Choosing the cave environment loads that preset's values, its decay time among them.
    EXPECT_NEAR(applied.flDecayTime, 2.91f, 0.01f);
    RecordedVoice voice;
    ASSERT_TRUE(recording.voice(onlyVoice(), voice));
    // The voice that already exists is given a reverb send once an environment is active.
    EXPECT_TRUE(voice.reverbSend);

    // Deferred: waits for the listener's commit.
    LONG room = -2500;
    // OR-ing DSPROPERTY_EAXLISTENER_DEFERRED into the property id holds the value back until the
    // listener commits.
    EXPECT_EQ(props->Set(DSPROPSETID_EAX20_ListenerProperties,
                         DSPROPERTY_EAXLISTENER_ROOM | DSPROPERTY_EAXLISTENER_DEFERRED, nullptr, 0, &room, 4),
              DS_OK);
    ASSERT_TRUE(recording.environment(applied));
    EXPECT_NE(applied.lRoom, -2500);
    // The listener's commit also flushes deferred EAX values.
    listener->CommitDeferredSettings();
    ASSERT_TRUE(recording.environment(applied));
    EXPECT_EQ(applied.lRoom, -2500);

    EAXLISTENERPROPERTIES all{};
    ULONG got = 0;
    EXPECT_EQ(props->Get(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, nullptr,
                         0, &all, sizeof all, &got),
              DS_OK);
    // Get writes the whole record and reports its size in `got`.
    EXPECT_EQ(got, sizeof all);
    EXPECT_EQ(all.lRoom, -2500);
    EXPECT_EQ(all.dwEnvironment, static_cast<DWORD>(EAX_ENVIRONMENT_CAVE));

    // EAX_ENVIRONMENT_COUNT is one past the last valid index, so it is refused.
    DWORD tooFar = EAX_ENVIRONMENT_COUNT;
    EXPECT_EQ(props->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ENVIRONMENT, nullptr, 0,
                         &tooFar, 4),
              DSERR_INVALIDPARAM);
    LONG loud = 1;
    // A room level of +1 is out of range.
    EXPECT_EQ(
        props->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ROOM, nullptr, 0, &loud, 4),
        DSERR_INVALIDPARAM);
    // A 2-byte value for a 4-byte property is refused.
    EXPECT_EQ(
        props->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ROOM, nullptr, 0, &loud, 2),
        DSERR_INVALIDPARAM);
    // A receive buffer one byte short of the record is refused.
    EXPECT_EQ(props->Get(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, nullptr,
                         0, &all, sizeof all - 1, &got),
              DSERR_INVALIDPARAM);
    props->Release();
    b3d->Release();
    buffer->Release();
}

// With reverb unavailable, the EAX property set is still handed out but supports nothing.
TEST(RecordedSoundWithoutReverb, PropertySetReportsNoSupport) {
    SoundRecording recording;
    recording.setReverbAvailable(false);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(platform::createDirectSound(SoundBackendKind::Recording, &ds, &recording), DS_OK);
    WAVEFORMATEX format = pcm(1, 16, 22050);
    DSBUFFERDESC desc = bufferDesc(kLevelSoundFlags, 64, &format);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    auto* props = query<IKsPropertySet>(b3d, IID_IKsPropertySet);
    ASSERT_NE(props, nullptr);
    // Seeded with 99 so the check proves QuerySupport writes 0 on failure.
    ULONG support = 99;
    EXPECT_EQ(props->QuerySupport(DSPROPSETID_EAX20_ListenerProperties, 1, &support), DSERR_UNSUPPORTED);
    EXPECT_EQ(support, 0u);
    DWORD env = 1;
    EXPECT_EQ(props->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ENVIRONMENT, nullptr, 0,
                         &env, 4),
              DSERR_UNSUPPORTED);
    props->Release();
    b3d->Release();
    buffer->Release();
    ds->Release();
}

TEST(RecordedSoundWithoutDevice, CreationFailsCleanly) {
    // The out-pointer is seeded with its own address to prove each failure writes null. NoDevice
    // gives DSERR_NODRIVER, and Recording without a SoundRecording gives DSERR_INVALIDPARAM.
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(&ds);
    EXPECT_EQ(platform::createDirectSound(SoundBackendKind::NoDevice, &ds), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    ds = reinterpret_cast<IDirectSound*>(&ds);
    EXPECT_EQ(platform::createDirectSound(SoundBackendKind::Recording, &ds, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds, nullptr);
}
