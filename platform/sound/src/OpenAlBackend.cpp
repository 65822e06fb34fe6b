// DirectSound voices on OpenAL Soft. Each secondary buffer is one source with one buffer;
// every value arrives in DirectSound's conventions and is converted here: z is negated (left-
// to right-handed), volumes become gains, frequencies become pitch relative to the data's
// own rate, and the min/max distance model is OpenAL's clamped inverse distance model with the
// minimum distance as reference distance. With EFX, EAX environments become an EAX reverb
// effect on one auxiliary slot that every 3D source sends to.

#define AL_ALEXT_PROTOTYPES
#include "OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <platform/DebugOutput.h>
#include <platform/SoundConversions.h>
#include <string>
#include <vector>

namespace platform::sound {

namespace {

constexpr float kSpeedOfSound = 343.3f; // metres per second

// One secondary buffer: its source, its current OpenAL buffer (0 until setData gives data), the
// format its bytes arrive in, and the last 3D parameters. The parameters are kept so apply3D can
// resend them when the listener's rolloff changes.
struct Voice {
    ALuint source = 0;
    ALuint buffer = 0;
    WAVEFORMATEX format{};
    bool is3D = false;
    DS3DBUFFER params{};
};

// Hundredths of a decibel to an amplitude factor: -1000 gives 10^(-0.5) ≈ 0.316, and 0 gives 1.
float gainFromMillibels(float mB) {
    return static_cast<float>(std::pow(10.0, mB / 2000.0));
}

class OpenAlBackend final : public SoundBackend {
public:
    // The context must be current before alDistanceModel, which acts on the current context only.
    OpenAlBackend(ALCdevice* device, ALCcontext* context, bool efx)
        : m_device(device), m_context(context), m_efx(efx) {
        current();
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    // Sources and buffers go first, then the effect is detached from the slot before either is
    // deleted. The context is made non-current before it is destroyed, and the device closes last.
    ~OpenAlBackend() override {
        current();
        for (auto& [id, v] : m_voices) {
            alDeleteSources(1, &v.source);
            if (v.buffer)
                alDeleteBuffers(1, &v.buffer);
        }
        if (m_slot) {
            alAuxiliaryEffectSloti(m_slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            alDeleteAuxiliaryEffectSlots(1, &m_slot);
        }
        if (m_effect)
            alDeleteEffects(1, &m_effect);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    bool reverbAvailable() const override { return m_efx; }

    VoiceId createVoice(const WAVEFORMATEX& format, bool is3D, bool) override {
        current();
        // Clears any earlier error, so the check below reflects alGenSources alone.
        alGetError();
        Voice v;
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR)
            return 0;
        v.format = format;
        v.is3D = is3D;
        if (!is3D) {
            // Plain buffers play as they are, at the listener.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            // Rolloff 0 turns distance attenuation off for this source.
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
        }
        const VoiceId id = m_next++;
        m_voices[id] = v;
        // Voices created after the reverb slot exists send to it here. Those created before it get
        // the send in setEnvironment.
        if (is3D && m_slot)
            alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_slot), 0, AL_FILTER_NULL);
        return id;
    }

    void destroyVoice(VoiceId id) override {
        auto it = m_voices.find(id);
        if (it == m_voices.end())
            return;
        current();
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        if (it->second.buffer)
            alDeleteBuffers(1, &it->second.buffer);
        m_voices.erase(it);
    }

    void setData(VoiceId id, const std::uint8_t* data, std::size_t size) override {
        Voice* v = voice(id);
        if (!v)
            return;
        current();
        const WAVEFORMATEX& f = v->format;
        // Trailing bytes short of a whole frame are dropped: 10 bytes of 16-bit stereo (block 4)
        // give 2 frames, 8 bytes.
        const std::size_t frames = size / f.nBlockAlign;
        ALenum format;
        std::vector<std::uint8_t> mono;
        const std::uint8_t* samples = data;
        std::size_t bytes = frames * f.nBlockAlign;
        if (f.nChannels == 2 && v->is3D) {
            // OpenAL places only mono sources; a stereo 3D buffer is heard as its mix.
            mono = downmix(data, frames, f.wBitsPerSample);
            samples = mono.data();
            bytes = mono.size();
            format = f.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        } else if (f.nChannels == 2) {
            format = f.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
        } else {
            format = f.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        }
        if (frames == 0)
            return;

        // A buffer attached to a source cannot change: give the source a new one and let it go
        // on from the same place.
        ALint state = AL_INITIAL;
        ALint offset = 0;
        // State and offset are read before the new buffer replaces the old one, because stopping
        // the source loses both.
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, samples, static_cast<ALsizei>(bytes),
                     static_cast<ALsizei>(f.nSamplesPerSec));
        // The new buffer is filled before the source is touched, so refused data leaves the old
        // sound in place.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            OutputDebugStringA("sound: OpenAL refused a sound buffer's data\n");
            return;
        }
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
        if (v->buffer)
            alDeleteBuffers(1, &v->buffer);
        v->buffer = buffer;
        // A voice that was stopped or never started stays at the start. A paused one also records
        // its frame in m_pausedAt, since the source is now stopped and play must put it back
        // there.
        if (state == AL_PLAYING || state == AL_PAUSED) {
            alSourcei(v->source, AL_SAMPLE_OFFSET, offset);
            if (state == AL_PLAYING)
                alSourcePlay(v->source);
            else
                m_pausedAt[id] = offset;
        }
    }

    void play(VoiceId id, bool looping) override {
        Voice* v = voice(id);
        if (!v || !v->buffer)
            return;
        current();
        alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        auto paused = m_pausedAt.find(id);
        // A place set while not playing (by setData or setPlayCursor) is applied just before
        // playing, then forgotten.
        if (paused != m_pausedAt.end()) {
            alSourcei(v->source, AL_SAMPLE_OFFSET, paused->second);
            m_pausedAt.erase(paused);
        }
        alSourcePlay(v->source);
    }

    void stop(VoiceId id) override {
        Voice* v = voice(id);
        if (!v)
            return;
        current();
        ALint state = AL_INITIAL;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // Pausing instead of stopping keeps the source's place, so the next play goes on from
        // there.
        if (state == AL_PLAYING)
            alSourcePause(v->source);
    }

    bool isPlaying(VoiceId id) override {
        Voice* v = voice(id);
        if (!v)
            return false;
        current();
        ALint state = AL_INITIAL;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // A paused voice counts as not playing.
        return state == AL_PLAYING;
    }

    void setLooping(VoiceId id, bool looping) override {
        if (Voice* v = voice(id)) {
            current();
            alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        }
    }

    DWORD playCursor(VoiceId id) override {
        Voice* v = voice(id);
        if (!v)
            return 0;
        auto paused = m_pausedAt.find(id);
        // A recorded place wins over the source's own offset. Frames are turned into bytes: 1000
        // frames of 16-bit stereo (block 4) is 4000 bytes.
        if (paused != m_pausedAt.end())
            return static_cast<DWORD>(paused->second) * v->format.nBlockAlign;
        current();
        ALint state = AL_INITIAL;
        ALint offset = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
        // A stopped or never-started source reports cursor 0; a paused one reports where it is.
        if (state == AL_STOPPED || state == AL_INITIAL)
            return 0;
        return static_cast<DWORD>(offset) * v->format.nBlockAlign;
    }

    void setPlayCursor(VoiceId id, DWORD bytes) override {
        Voice* v = voice(id);
        if (!v || !v->buffer)
            return;
        current();
        // Bytes are truncated to whole frames: 4002 bytes at block 4 give frame 1000.
        const ALint frame = static_cast<ALint>(bytes / v->format.nBlockAlign);
        ALint state = AL_INITIAL;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // A source that is not playing or paused is placed later, by play, through m_pausedAt.
        if (state == AL_PLAYING || state == AL_PAUSED)
            alSourcei(v->source, AL_SAMPLE_OFFSET, frame);
        else
            m_pausedAt[id] = frame;
    }

    void setVolume(VoiceId id, LONG volume) override {
        if (Voice* v = voice(id)) {
            current();
            alSourcef(v->source, AL_GAIN, gainFromVolume(volume));
        }
    }

    void setFrequency(VoiceId id, DWORD frequency) override {
        if (Voice* v = voice(id)) {
            current();
            alSourcef(v->source, AL_PITCH, pitchFromFrequency(frequency, v->format.nSamplesPerSec));
        }
    }

    void set3D(VoiceId id, const DS3DBUFFER& p) override {
        Voice* v = voice(id);
        // Plain voices keep their fixed listener-relative setup; 3D parameters for them are
        // ignored.
        if (!v || !v->is3D)
            return;
        current();
        v->params = p;
        apply3D(*v);
    }

    void setMasterVolume(LONG volume) override {
        current();
        alListenerf(AL_GAIN, gainFromVolume(volume));
    }

    void setListener(const DS3DLISTENER& l) override {
        current();
        const D3DVECTOR position = toOpenAl(l.vPosition);
        const D3DVECTOR velocity = toOpenAl(l.vVelocity);
        const D3DVECTOR front = toOpenAl(l.vOrientFront);
        const D3DVECTOR top = toOpenAl(l.vOrientTop);
        // OpenAL takes the orientation as front vector then up vector, both converted to its
        // handedness.
        const ALfloat orientation[6] = {front.x, front.y, front.z, top.x, top.y, top.z};
        alListener3f(AL_POSITION, position.x, position.y, position.z);
        alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        alListenerfv(AL_ORIENTATION, orientation);
        // DirectSound's distance factor is metres per unit: sound travels 343.3 m/s, that is
        // 343.3 / factor units per second.
        alSpeedOfSound(kSpeedOfSound / l.flDistanceFactor);
        alDopplerFactor(l.flDopplerFactor);
        // Rolloff is a listener setting in DirectSound but a source setting in OpenAL, so it is
        // stored and pushed to every 3D voice.
        m_rolloff = l.flRolloffFactor;
        for (auto& [id, v] : m_voices)
            if (v.is3D)
                apply3D(v);
    }

    void setEnvironment(const EAXLISTENERPROPERTIES& e) override {
        if (!m_efx)
            return;
        current();
        alGetError();
        // The effect and slot are made on the first environment only, then reused.
        if (!m_slot) {
            alGenEffects(1, &m_effect);
            alGenAuxiliaryEffectSlots(1, &m_slot);
            if (alGetError() != AL_NO_ERROR) {
                OutputDebugStringA("sound: the device offers no reverb slot\n");
                // With m_efx false, later calls return at once and reverbAvailable reports no
                // reverb.
                m_efx = false;
                return;
            }
            alEffecti(m_effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
            if (alGetError() != AL_NO_ERROR) {
                // When the EAX reverb type is refused, the standard reverb is used; the set lambda
                // then picks the matching plain parameter name.
                m_eaxReverb = false;
                alEffecti(m_effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
            }
        }
        // Environment size in metres becomes a density: size 1.4 gives 2.744 / 16 ≈ 0.17, while
        // 7.5 gives about 26 and is capped at 1.
        const float density =
            std::min(1.0f, e.flEnvironmentSize * e.flEnvironmentSize * e.flEnvironmentSize / 16.0f);
        // Each value is clamped to the effect parameter's range before it is set.
        auto set = [this](ALenum eax, ALenum plain, float value, float low, float high) {
            alEffectf(m_effect, m_eaxReverb ? eax : plain, std::clamp(value, low, high));
        };
        set(AL_EAXREVERB_DENSITY, AL_REVERB_DENSITY, density, 0.0f, 1.0f);
        set(AL_EAXREVERB_DIFFUSION, AL_REVERB_DIFFUSION, e.flEnvironmentDiffusion, 0.0f, 1.0f);
        set(AL_EAXREVERB_GAIN, AL_REVERB_GAIN, gainFromMillibels(static_cast<float>(e.lRoom)), 0.0f, 1.0f);
        set(AL_EAXREVERB_GAINHF, AL_REVERB_GAINHF, gainFromMillibels(static_cast<float>(e.lRoomHF)), 0.0f,
            1.0f);
        set(AL_EAXREVERB_DECAY_TIME, AL_REVERB_DECAY_TIME, e.flDecayTime, 0.1f, 20.0f);
        set(AL_EAXREVERB_DECAY_HFRATIO, AL_REVERB_DECAY_HFRATIO, e.flDecayHFRatio, 0.1f, 2.0f);
        set(AL_EAXREVERB_REFLECTIONS_GAIN, AL_REVERB_REFLECTIONS_GAIN,
            gainFromMillibels(static_cast<float>(e.lReflections)), 0.0f, 3.16f);
        set(AL_EAXREVERB_REFLECTIONS_DELAY, AL_REVERB_REFLECTIONS_DELAY, e.flReflectionsDelay, 0.0f, 0.3f);
        set(AL_EAXREVERB_LATE_REVERB_GAIN, AL_REVERB_LATE_REVERB_GAIN,
            gainFromMillibels(static_cast<float>(e.lReverb)), 0.0f, 10.0f);
        set(AL_EAXREVERB_LATE_REVERB_DELAY, AL_REVERB_LATE_REVERB_DELAY, e.flReverbDelay, 0.0f, 0.1f);
        set(AL_EAXREVERB_AIR_ABSORPTION_GAINHF, AL_REVERB_AIR_ABSORPTION_GAINHF,
            gainFromMillibels(e.flAirAbsorptionHF), 0.892f, 1.0f);
        set(AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, AL_REVERB_ROOM_ROLLOFF_FACTOR, e.flRoomRolloffFactor, 0.0f,
            10.0f);
        // Flag 0x20 of dwFlags turns on the decay HF limit.
        alEffecti(m_effect, m_eaxReverb ? AL_EAXREVERB_DECAY_HFLIMIT : AL_REVERB_DECAY_HFLIMIT,
                  (e.dwFlags & 0x20) ? AL_TRUE : AL_FALSE);
        // A slot copies its effect when the effect is attached, so attach after every change.
        alAuxiliaryEffectSloti(m_slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_effect));
        // Sends are (re)set on every 3D voice, which covers voices that existed before the slot
        // was made.
        for (auto& [id, v] : m_voices)
            if (v.is3D)
                alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_slot), 0, AL_FILTER_NULL);
        // Errors from all the settings above surface together here; they are reported, not undone.
        if (alGetError() != AL_NO_ERROR)
            OutputDebugStringA("sound: OpenAL refused a reverb setting\n");
    }

private:
    void current() {
        // Every OpenAL call acts on the current context, so each method calls this before touching
        // sources or the listener.
        if (alcGetCurrentContext() != m_context)
            alcMakeContextCurrent(m_context);
    }

    Voice* voice(VoiceId id) {
        auto it = m_voices.find(id);
        return it == m_voices.end() ? nullptr : &it->second;
    }

    void apply3D(Voice& v) {
        const DS3DBUFFER& p = v.params;
        // Disabled mode plays the sound at the listener with no attenuation or Doppler shift, like
        // a plain buffer.
        if (p.dwMode == DS3DMODE_DISABLE) {
            // No 3D processing: the sound plays at the listener, unattenuated.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSource3f(v.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
            return;
        }
        const D3DVECTOR position = toOpenAl(p.vPosition);
        const D3DVECTOR velocity = toOpenAl(p.vVelocity);
        const D3DVECTOR direction = toOpenAl(p.vConeOrientation);
        // Head-relative positions are taken relative to the listener, which OpenAL's
        // source-relative flag does.
        alSourcei(v.source, AL_SOURCE_RELATIVE, p.dwMode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
        alSource3f(v.source, AL_POSITION, position.x, position.y, position.z);
        alSource3f(v.source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        alSourcef(v.source, AL_REFERENCE_DISTANCE, p.flMinDistance);
        // The maximum distance is raised to at least the minimum, so OpenAL never gets a maximum
        // below its reference distance.
        alSourcef(v.source, AL_MAX_DISTANCE, std::max(p.flMaxDistance, p.flMinDistance));
        alSourcef(v.source, AL_ROLLOFF_FACTOR, m_rolloff);
        alSourcef(v.source, AL_CONE_INNER_ANGLE, static_cast<float>(p.dwInsideConeAngle));
        alSourcef(v.source, AL_CONE_OUTER_ANGLE, static_cast<float>(p.dwOutsideConeAngle));
        // The outside-cone volume is in hundredths of a decibel like other volumes, so it goes
        // through gainFromVolume.
        alSourcef(v.source, AL_CONE_OUTER_GAIN, gainFromVolume(p.lConeOutsideVolume));
        alSource3f(v.source, AL_DIRECTION, direction.x, direction.y, direction.z);
    }

    static std::vector<std::uint8_t> downmix(const std::uint8_t* data, std::size_t frames, WORD bits) {
        std::vector<std::uint8_t> out;
        if (bits == 8) {
            out.resize(frames);
            for (std::size_t i = 0; i < frames; ++i)
                out[i] = static_cast<std::uint8_t>((data[2 * i] + data[2 * i + 1]) / 2);
        } else {
            out.resize(frames * 2);
            for (std::size_t i = 0; i < frames; ++i) {
                // 16-bit samples are little-endian and signed; each frame is left then right, 4
                // bytes in all.
                const auto left = static_cast<std::int16_t>(data[4 * i] | data[4 * i + 1] << 8);
                const auto right = static_cast<std::int16_t>(data[4 * i + 2] | data[4 * i + 3] << 8);
                // The average of two int16 values always fits in int16, so the narrowing cannot
                // overflow.
                const auto mix = static_cast<std::uint16_t>(static_cast<std::int16_t>((left + right) / 2));
                out[2 * i] = static_cast<std::uint8_t>(mix & 0xFF);
                out[2 * i + 1] = static_cast<std::uint8_t>(mix >> 8);
            }
        }
        return out;
    }

    ALCdevice* m_device;
    ALCcontext* m_context;
    bool m_efx;
    bool m_eaxReverb = true;
    ALuint m_effect = 0;
    ALuint m_slot = 0;
    float m_rolloff = DS3D_DEFAULTROLLOFFFACTOR;
    // Keyed by voice id; ids are never reused, because m_next only grows.
    std::map<VoiceId, Voice> m_voices;
    // Where a voice stopped (or was placed) while not playing, in frames: OpenAL forgets a
    // paused source's place when its buffer changes.
    std::map<VoiceId, ALint> m_pausedAt;
    VoiceId m_next = 1;
};

} // namespace

std::unique_ptr<SoundBackend> openOpenAlBackend() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    // EFX needs asking for when the context is made, so its presence is checked on the device
    // first.
    const bool efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    // Asks for one auxiliary send per source, which is enough for the single reverb slot; the list
    // ends with 0.
    const ALCint withSends[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    ALCcontext* context = alcCreateContext(device, efx ? withSends : nullptr);
    if (!context) {
        // The device is closed here because no backend exists yet to close it.
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, efx);
}

} // namespace platform::sound
