// Sounds keep a playing state from the engine's clock (a sound plays from its start until
// its length has passed; a looping one until stopped), so the headless backend and a
// missing file behave like a real device. With a device, the device's own state is used.
#include "engine/impl.h"
#include "engine/mixer.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

// An Ogg stream's length needs only its first page and its last, which starts within the
// last 64 KB: the start and the end of a long file stand in for all of it (reading the
// music whole was a noticeable part of the start).
constexpr std::streamoff kMusicHead = 4096, kMusicTail = 128 * 1024;

std::optional<std::vector<uint8_t>> readStartAndEnd(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size < 0) return {};
    if (size <= kMusicHead + kMusicTail) return readWholeFile(path);
    std::vector<uint8_t> bytes(size_t(kMusicHead + kMusicTail));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), kMusicHead);
    // Music in a WAV file is measured by its header against the whole file.
    if (!in || std::memcmp(bytes.data(), "OggS", 4) != 0) return readWholeFile(path);
    in.seekg(size - kMusicTail);
    in.read(reinterpret_cast<char*>(bytes.data() + kMusicHead), kMusicTail);
    if (!in) return {};
    return bytes;
}

std::optional<uint32_t> lengthOfFile(const std::string& path, bool music) {
    auto bytes = music ? readStartAndEnd(path) : readWholeFile(path);
    if (!bytes) return {};
    auto wav = wavDurationMs(*bytes);
    if (wav || !music) return wav;
    return oggDurationMs(*bytes);
}

bool readable(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

} // namespace

Handle Engine::Impl::createSound(const std::string& file, bool music) {
    Handle h = newHandle();
    Sound& s = sounds[h];
    s.path = file;
    s.music = music;
    std::string path = resolve(file);
    if (mixer && music) {
        s.stream = mixer->stream(path);
        s.loaded = s.stream != nullptr;
    } else {
        // A sound's samples are converted for the device when it first plays, so the
        // start converts none it does not play.
        s.loaded = readable(path);
    }
    if (s.loaded) {
        auto length = lengthOfFile(path, music);
        s.knownLength = length.has_value();
        s.lengthMs = length.value_or(0);
    } else {
        // Silence of no length: it has finished as soon as it starts.
        s.knownLength = !music;
        reportOnce(path, mixer && music ? "cannot decode the sound" : "cannot read the file");
    }
    return h;
}

void Engine::Impl::startSound(Sound& s, int loop) {
    s.playing = true;
    s.looping = loop < 0;
    s.startMs = nowMs();
    ++s.starts;
    s.volume = s.music ? musicVolume : effectsVolume;
    s.playMs = loop > 0 ? s.lengthMs * uint32_t(std::min(loop + 1, 1000)) : s.lengthMs;
    if (mixer && s.loaded && !s.music && !s.chunk) {
        std::string path = resolve(s.path);
        s.chunk = mixer->chunk(path);
        // From now on it keeps its playing state from the clock, like a missing file.
        if (!s.chunk) {
            s.loaded = false;
            reportOnce(path, "cannot decode the sound");
        }
    }
    if (mixer && s.loaded) mixer->start(s, loop);
}

void Engine::Impl::stopSound(Sound& s) {
    s.playing = false;
    if (mixer && s.loaded) mixer->stop(s);
}

bool Engine::Impl::soundPlaying(Sound& s) {
    if (!s.playing) return false;
    if (mixer && s.loaded) {
        s.playing = mixer->playing(s);
    } else if (!s.looping && s.knownLength && nowMs() - s.startMs >= s.playMs) {
        s.playing = false;
    }
    return s.playing;
}

void Engine::setVolumes(float effects, float music) {
    impl_->effectsVolume = std::clamp(effects, 0.0f, 1.0f);
    impl_->musicVolume = std::clamp(music, 0.0f, 1.0f);
    if (impl_->mixer) impl_->mixer->setVolumes(impl_->effectsVolume, impl_->musicVolume);
}

float Engine::effectsVolume() const {
    return impl_->effectsVolume;
}

float Engine::musicVolume() const {
    return impl_->musicVolume;
}

} // namespace engine
