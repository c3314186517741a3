#include "platform/sound/sound_player.h"

#include <SDL.h>

#include <vector>

#include "platform/fault_text.h"

namespace kq {

namespace {

Fault SoundFault(std::string detail) { return Fault{FaultKind::Io, "", "the sound output", std::move(detail)}; }

// Every depth as signed 16-bit samples, which every output takes.
std::vector<std::int16_t> ToS16(const PcmSound& sound) {
    const unsigned width = sound.bitsPerSample / 8;
    const std::size_t count = width ? sound.samples.size() / width : 0;
    std::vector<std::int16_t> out(count);
    const std::uint8_t* p = sound.samples.data();
    for (std::size_t i = 0; i < count; ++i, p += width) {
        switch (width) {
            case 1: out[i] = static_cast<std::int16_t>((p[0] - 128) * 256); break;
            case 2: out[i] = static_cast<std::int16_t>(p[0] | p[1] << 8); break;
            case 3: out[i] = static_cast<std::int16_t>(p[1] | p[2] << 8); break;
            default: out[i] = static_cast<std::int16_t>(p[2] | p[3] << 8); break;
        }
    }
    return out;
}

}  // namespace

SoundPlayer::~SoundPlayer() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Status SoundPlayer::Open(const PcmSound& sound) {
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SoundFault(SDL_GetError());
        initialised_ = true;
    }
    if (device_ && openRate_ == sound.sampleRate && openChannels_ == sound.channels) return {};
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sound.sampleRate);
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(sound.channels);
    want.samples = 2048;
    // SDL converts to what the output takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) return SoundFault(SDL_GetError());
    openRate_ = sound.sampleRate;
    openChannels_ = sound.channels;
    return {};
}

Status SoundPlayer::Play(const PcmSound& sound) {
    const unsigned bits = sound.bitsPerSample;
    if (sound.channels == 0 || sound.channels > 8 || sound.sampleRate == 0 || sound.sampleRate > 384000 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return SoundFault(FaultDetail("it cannot play %u channels of %u-bit samples at %u Hz", sound.channels, bits,
                                      sound.sampleRate));
    if (Status opened = Open(sound); !opened) return opened;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
    const std::vector<std::int16_t> samples = ToS16(sound);
    if (!samples.empty() &&
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t))) != 0)
        return SoundFault(SDL_GetError());
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void SoundPlayer::Stop() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
}

bool SoundPlayer::Playing() const {
    return device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING && SDL_GetQueuedAudioSize(device_) > 0;
}

const char* SoundPlayer::DriverName() const {
    const char* name = initialised_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

}  // namespace kq

#if defined(__SANITIZE_ADDRESS__)
// SDL's audio start-up brings up the system bus library, which keeps a
// buffer for the life of the process by design; LeakSanitizer is told so
// here rather than in every program and test that plays a sound. Weak: a
// program with the desktop backend has its own list, which names it too.
extern "C" [[gnu::weak]] const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
