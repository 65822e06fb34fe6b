/*
 * Implements a device that plays nothing and instead records each SoundBackend call as a text
 * line. It also keeps the voice, listener, master-volume and environment state a real device would
 * hold. SoundRecording owns one mutex-guarded State, and RecordingBackend holds only a reference
 * to it taken through state(), so the SoundRecording must outlive any backend made from it. Both
 * sides lock the same mutex, so a reader can call lines(), voice() or listener() from another
 * thread while the backend is being driven. finishVoice lets the reader act out playback reaching
 * the end of a one-shot voice, which the backend itself never does.
 */
#include "RecordingBackend.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <platform/SoundConversions.h>
#include <sstream>

namespace platform {

struct SoundRecording::State {
    // Mutable so the const readers below can still lock it.
    mutable std::mutex mutex;
    // Reverb is reported as available until setReverbAvailable turns it off.
    bool reverb = true;
    std::vector<std::string> lines;
    std::map<std::uint32_t, RecordedVoice> voices;
    // Ids start at 1 and only grow, so createVoice does not hand out 0, which SoundBackend treats
    // as "no voice left", and an id is not reused after destroyVoice.
    std::uint32_t nextVoice = 1;
    DS3DLISTENER listener = {};
    LONG masterVolume = 0;
    // Tells an environment that was never set apart from one set to all-default values;
    // environment() returns this flag alongside the copy.
    bool environmentSet = false;
    EAXLISTENERPROPERTIES environment = {};
};

SoundRecording::SoundRecording() : m_state(std::make_unique<State>()) {}
SoundRecording::~SoundRecording() = default;

void SoundRecording::setReverbAvailable(bool available) {
    std::lock_guard lock(m_state->mutex);
    m_state->reverb = available;
}
bool SoundRecording::reverbAvailable() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->reverb;
}
std::vector<std::string> SoundRecording::lines() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}
void SoundRecording::clearLines() {
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}
// Copies the voice into out and returns true; for an unknown or destroyed id it returns false and
// leaves out as it was.
bool SoundRecording::voice(std::uint32_t id, RecordedVoice& out) const {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->voices.find(id);
    if (it == m_state->voices.end())
        return false;
    out = it->second;
    return true;
}
// Ids come out in ascending order because voices is an ordered map.
std::vector<std::uint32_t> SoundRecording::voiceIds() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<std::uint32_t> ids;
    for (const auto& [id, v] : m_state->voices)
        ids.push_back(id);
    return ids;
}
DS3DLISTENER SoundRecording::listener() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->listener;
}
LONG SoundRecording::masterVolume() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->masterVolume;
}
// out is always overwritten, with the zero-initialized struct if no environment was set; the
// return value says whether the copy means anything.
bool SoundRecording::environment(EAXLISTENERPROPERTIES& out) const {
    std::lock_guard lock(m_state->mutex);
    out = m_state->environment;
    return m_state->environmentSet;
}
// Acts out a non-looping voice running out: it stops, and its cursor goes back to 0, as isPlaying
// and playCursor then report. Looping voices and unknown ids are left alone.
void SoundRecording::finishVoice(std::uint32_t id) {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->voices.find(id);
    if (it != m_state->voices.end() && !it->second.looping) {
        it->second.playing = false;
        it->second.playCursor = 0;
    }
}

namespace sound {

namespace {

// Formats a vector as "(x y z)" with %g, so {1, 0.5, -2} gives "(1 0.5 -2)"; the buffer has room
// to spare for three %g fields.
std::string vec(const D3DVECTOR& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g %g %g)", v.x, v.y, v.z);
    return text;
}

class RecordingBackend final : public SoundBackend {
public:
    // Logs "open device" and zeroes the listener, so a recording reused for a second backend does
    // not carry the first one's listener; earlier voices and lines are kept.
    explicit RecordingBackend(SoundRecording& recording) : m_s(recording.state()) {
        std::lock_guard lock(m_s.mutex);
        m_s.lines.push_back("open device");
        m_s.listener = {};
    }
    // log takes the lock itself, so the lock must not already be held here.
    ~RecordingBackend() override { log("close device"); }

    bool reverbAvailable() const override {
        std::lock_guard lock(m_s.mutex);
        return m_s.reverb;
    }

    VoiceId createVoice(const WAVEFORMATEX& format, bool is3D, bool mute) override {
        std::lock_guard lock(m_s.mutex);
        RecordedVoice v;
        v.id = m_s.nextVoice++;
        v.is3D = is3D;
        v.mutedAtMaxDistance = mute;
        v.format = format;
        v.frequency = format.nSamplesPerSec;
        // A 3D voice made after an environment was set starts with its reverb send on; a 2D voice
        // never gets one.
        v.reverbSend = is3D && m_s.environmentSet;
        m_s.voices[v.id] = v;
        std::ostringstream line;
        // A stereo 16-bit 22050 Hz 3D buffer created as voice 3 logs "create 3 3d 2ch 16bit
        // 22050hz".
        line << "create " << v.id << (is3D ? " 3d " : " 2d ") << format.nChannels << "ch "
             << format.wBitsPerSample << "bit " << format.nSamplesPerSec << "hz";
        m_s.lines.push_back(line.str());
        return v.id;
    }
    void destroyVoice(VoiceId id) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.erase(id);
        m_s.lines.push_back("destroy " + std::to_string(id));
    }
    void setData(VoiceId id, const std::uint8_t* data, std::size_t size) override {
        std::lock_guard lock(m_s.mutex);
        // at() throws std::out_of_range for an id that was never created or was already destroyed,
        // so a call after destroyVoice does not add a new entry. The whole array is copied.
        RecordedVoice& v = m_s.voices.at(id);
        v.data.assign(data, data + size);
        m_s.lines.push_back("data " + std::to_string(id) + " " + std::to_string(size));
    }
    void play(VoiceId id, bool looping) override {
        std::lock_guard lock(m_s.mutex);
        // The cursor is left where it was, so play after stop resumes, as the interface requires.
        RecordedVoice& v = m_s.voices.at(id);
        v.playing = true;
        v.looping = looping;
        m_s.lines.push_back("play " + std::to_string(id) + (looping ? " looping" : " once"));
    }
    void stop(VoiceId id) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.at(id).playing = false;
        m_s.lines.push_back("stop " + std::to_string(id));
    }
    bool isPlaying(VoiceId id) override {
        std::lock_guard lock(m_s.mutex);
        // Queries add no line, so the log holds only operations that change state.
        return m_s.voices.at(id).playing;
    }
    void setLooping(VoiceId id, bool looping) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.at(id).looping = looping;
        m_s.lines.push_back("loop " + std::to_string(id) + (looping ? " on" : " off"));
    }
    DWORD playCursor(VoiceId id) override {
        std::lock_guard lock(m_s.mutex);
        return m_s.voices.at(id).playCursor;
    }
    void setPlayCursor(VoiceId id, DWORD bytes) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.at(id).playCursor = bytes;
        m_s.lines.push_back("cursor " + std::to_string(id) + " " + std::to_string(bytes));
    }
    void setVolume(VoiceId id, LONG volume) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.at(id).volume = volume;
        m_s.lines.push_back("volume " + std::to_string(id) + " " + std::to_string(volume));
    }
    void setFrequency(VoiceId id, DWORD frequency) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.at(id).frequency = frequency;
        m_s.lines.push_back("frequency " + std::to_string(id) + " " + std::to_string(frequency));
    }
    void set3D(VoiceId id, const DS3DBUFFER& p) override {
        std::lock_guard lock(m_s.mutex);
        m_s.voices.at(id).params = p;
        std::ostringstream line;
        line << "3d " << id << " position " << vec(p.vPosition) << " distance " << p.flMinDistance << ".."
             << p.flMaxDistance << " mode " << p.dwMode;
        m_s.lines.push_back(line.str());
    }
    void setMasterVolume(LONG volume) override {
        std::lock_guard lock(m_s.mutex);
        m_s.masterVolume = volume;
        m_s.lines.push_back("master volume " + std::to_string(volume));
    }
    void setListener(const DS3DLISTENER& l) override {
        std::lock_guard lock(m_s.mutex);
        m_s.listener = l;
        std::ostringstream line;
        line << "listener position " << vec(l.vPosition) << " front " << vec(l.vOrientFront) << " top "
             << vec(l.vOrientTop) << " factors " << l.flDistanceFactor << " " << l.flRolloffFactor << " "
             << l.flDopplerFactor;
        m_s.lines.push_back(line.str());
    }
    void setEnvironment(const EAXLISTENERPROPERTIES& e) override {
        std::lock_guard lock(m_s.mutex);
        m_s.environment = e;
        m_s.environmentSet = true;
        // Setting an environment turns the reverb send on for each existing 3D voice, which is the
        // same rule createVoice applies to later voices.
        for (auto& [id, v] : m_s.voices)
            v.reverbSend = v.is3D;
        m_s.lines.push_back("environment " + std::to_string(e.dwEnvironment) + " room " +
                            std::to_string(e.lRoom));
    }

private:
    void log(std::string line) {
        std::lock_guard lock(m_s.mutex);
        m_s.lines.push_back(std::move(line));
    }
    SoundRecording::State& m_s;
};

} // namespace

std::unique_ptr<SoundBackend> createRecordingBackend(SoundRecording& recording) {
    return std::make_unique<RecordingBackend>(recording);
}

} // namespace sound
} // namespace platform
