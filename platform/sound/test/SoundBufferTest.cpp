// Lock and Unlock: the two regions a lock splits into where it passes the end of the buffer,
// and what reaches the device when the buffer is unlocked.

#include "SoundTestSupport.h"

#include <gtest/gtest.h>

using namespace soundtest;
using platform::RecordedVoice;
using platform::SoundBackendKind;
using platform::SoundRecording;

namespace {

// Checks one 100-byte secondary buffer on the Recording backend. SetUp creates it as 8000 Hz mono
// 8-bit with volume control and keeps the first voice id the recording reports, so deviceData()
// can read back the bytes the device last received for that buffer. The tests lock regions, write
// marker bytes through the returned pointers and unlock. They then check where the markers land in
// the recorded data, which calls Unlock rejects while a lock is held, and what position, format
// and caps the buffer reports.
class LockedBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(platform::createDirectSound(SoundBackendKind::Recording, &ds, &recording), DS_OK);
        WAVEFORMATEX format = pcm(1, 8, 8000);
        DSBUFFERDESC desc = bufferDesc(DSBCAPS_CTRLVOLUME, kSize, &format);
        ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        // voiceIds().at(0) throws if creating the buffer registered no voice, so every test relies
        // on CreateSoundBuffer having recorded at least one.
        voiceId = recording.voiceIds().at(0);
    }
    void TearDown() override {
        buffer->Release();
        ds->Release();
    }
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only be used in
    // functions returning void.
    std::vector<std::uint8_t> deviceData() {
        RecordedVoice v;
        EXPECT_TRUE(recording.voice(voiceId, v));
        return v.data;
    }

    // With mono 8-bit audio each frame is one byte, so lock offsets, byte counts and indices into
    // deviceData() are all the same unit.
    static constexpr DWORD kSize = 100;
    SoundRecording recording;
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    std::uint32_t voiceId = 0;
};

} // namespace

TEST_F(LockedBuffer, NewBufferHoldsSilence) {
    // Unsigned 8-bit silence is the middle value.
    EXPECT_EQ(deviceData(), std::vector<std::uint8_t>(kSize, 0x80));
}

// cursor is set before each lock and only matters with DSBLOCK_FROMWRITECURSOR. first and second
// are the expected region lengths, and firstAt is where the first region starts in the buffer; a
// second region always starts at index 0. Example: offset 90 with 20 bytes gives 10 bytes at
// 90..99 and 10 wrapped bytes at 0..9, but without a second pointer only the first 10 are handed
// out. From cursor 96, 8 bytes gives 4 at 96 and 4 at 0, and the offset argument is ignored.
TEST_F(LockedBuffer, RegionsSplitAtTheEnd) {
    struct Case {
        const char* what;
        DWORD cursor, offset, bytes, flags;
        bool secondPointer;
        HRESULT result;
        DWORD first, second, firstAt;
    } cases[] = {
        {"whole buffer", 0, 0, kSize, 0, true, DS_OK, kSize, 0, 0},
        {"inside", 0, 10, 20, 0, true, DS_OK, 20, 0, 10},
        {"up to the end", 0, 90, 10, 0, true, DS_OK, 10, 0, 90},
        {"across the end", 0, 90, 20, 0, true, DS_OK, 10, 10, 90},
        {"across the end, one pointer", 0, 90, 20, 0, false, DS_OK, 10, 0, 90},
        {"entire buffer flag ignores the size", 0, 0, 7, DSBLOCK_ENTIREBUFFER, true, DS_OK, kSize, 0, 0},
        {"entire buffer from an offset wraps", 0, 40, 7, DSBLOCK_ENTIREBUFFER, true, DS_OK, 60, 40, 40},
        {"from the write cursor", 96, 0, 8, DSBLOCK_FROMWRITECURSOR, true, DS_OK, 4, 4, 96},
        {"offset at the end", 0, kSize, 1, 0, true, DSERR_INVALIDPARAM, 0, 0, 0},
        {"more than the buffer", 0, 0, kSize + 1, 0, true, DSERR_INVALIDPARAM, 0, 0, 0},
        {"nothing", 0, 0, 0, 0, true, DSERR_INVALIDPARAM, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(buffer->SetCurrentPosition(c.cursor), DS_OK);
        // The outputs start out non-null and non-zero, so the checks below prove that Lock
        // overwrote them rather than left them alone.
        void* p1 = this;
        void* p2 = this;
        DWORD n1 = 99, n2 = 99;
        const HRESULT hr = buffer->Lock(c.offset, c.bytes, &p1, &n1, c.secondPointer ? &p2 : nullptr,
                                        c.secondPointer ? &n2 : nullptr, c.flags);
        ASSERT_EQ(hr, c.result);
        if (FAILED(hr)) {
            EXPECT_EQ(p1, nullptr);
            EXPECT_EQ(n1, 0u);
            continue;
        }
        EXPECT_EQ(n1, c.first);
        if (c.secondPointer) {
            EXPECT_EQ(n2, c.second);
            // A second pointer must be null exactly when the lock does not wrap.
            EXPECT_EQ(p2 == nullptr, c.second == 0);
        }
        // Write a marker through each region and check where it landed.
        std::memset(p1, 0x11, n1);
        if (c.secondPointer && p2)
            std::memset(p2, 0x22, n2);
        // Only a region whose pointer was asked for is passed back to Unlock.
        ASSERT_EQ(buffer->Unlock(p1, n1, c.secondPointer ? p2 : nullptr, c.secondPointer ? n2 : 0), DS_OK);
        const auto data = deviceData();
        for (DWORD i = 0; i < c.first; ++i)
            ASSERT_EQ(data[c.firstAt + i], 0x11) << i;
        if (c.secondPointer) {
            for (DWORD i = 0; i < c.second; ++i)
                ASSERT_EQ(data[i], 0x22) << i;
        }
        // Reset for the next case.
        void* all = nullptr;
        DWORD allBytes = 0;
        // Zero offset and size are accepted here only because DSBLOCK_ENTIREBUFFER ignores them;
        // without the flag a zero size is refused, as the "nothing" case shows. Refilling with
        // 0x80 keeps earlier markers from passing a later case's checks.
        ASSERT_EQ(buffer->Lock(0, 0, &all, &allBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memset(all, 0x80, allBytes);
        ASSERT_EQ(buffer->Unlock(all, allBytes, nullptr, 0), DS_OK);
    }
}

// The lock at 90 for 20 bytes wraps into 10 + 10 bytes. Unlock needs the exact start pointers and
// lengths no larger than were locked. Failed Unlock calls leave the lock held, which is why the
// later valid Unlock still succeeds.
TEST_F(LockedBuffer, UnlockChecksWhatWasLocked) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    EXPECT_EQ(buffer->Unlock(nullptr, 0, nullptr, 0), DSERR_INVALIDCALL); // nothing locked
    ASSERT_EQ(buffer->Lock(90, 20, &p1, &n1, &p2, &n2, 0), DS_OK);
    void* q1 = nullptr;
    DWORD m1 = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDCALL); // one lock at a time
    // A refused second lock must still clear the caller's pointer.
    EXPECT_EQ(q1, nullptr);
    EXPECT_EQ(buffer->Unlock(static_cast<std::uint8_t*>(p1) + 1, n1 - 1, p2, n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(p1, n1 + 1, p2, n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2 + 1), DSERR_INVALIDPARAM);
    // A non-zero length paired with a null second pointer is refused.
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 5), DSERR_INVALIDPARAM);
    // Clearing the log here leaves only the lines produced by the one successful Unlock below.
    recording.clearLines();
    // Writing less than was locked is fine.
    EXPECT_EQ(buffer->Unlock(p1, 2, p2, 0), DS_OK);
    // Only 2 bytes were written, yet the device receives the whole 100-byte buffer.
    EXPECT_EQ(recording.lines(), std::vector<std::string>{"data " + std::to_string(voiceId) + " 100"});
    // The lock was released by the successful Unlock, so there is nothing left to unlock.
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);
    // A null first-pointer output is refused even when no lock is held.
    EXPECT_EQ(buffer->Lock(0, 4, nullptr, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(LockedBuffer, PositionAndFormat) {
    // Valid positions are 0..kSize-1, so kSize itself is out of range.
    EXPECT_EQ(buffer->SetCurrentPosition(kSize), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetCurrentPosition(42), DS_OK);
    DWORD play = 0, write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 42u);
    // The buffer is not playing, so the write cursor sits on the play cursor.
    EXPECT_EQ(write, 42u);
    WAVEFORMATEX format{};
    DWORD written = 0;
    // A null format with zero size only reports the size the full record needs.
    EXPECT_EQ(buffer->GetFormat(nullptr, 0, &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    EXPECT_EQ(buffer->GetFormat(&format, sizeof format - 1, &written), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->GetFormat(&format, sizeof format, &written), DS_OK);
    EXPECT_EQ(format.nSamplesPerSec, 8000u);
    EXPECT_EQ(format.wBitsPerSample, 8);
    EXPECT_EQ(buffer->SetFormat(&format), DSERR_INVALIDCALL); // secondary buffers keep their format
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    EXPECT_EQ(buffer->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, kSize);
    // The caps report software location even though the buffer was created with only
    // DSBCAPS_CTRLVOLUME.
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_LOCSOFTWARE);
}
