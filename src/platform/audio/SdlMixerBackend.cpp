/*
 * Plays voices on the sound device through SDL_mixer functions looked up at run time. Open must
 * succeed first, since the other calls go through the table it loads. Play takes a channel from
 * the pool and either starts the clip with StartOn or leaves it in waiting_ for Update to start.
 * The audio thread then calls RenderVoice, which draws from the channel's PitchedVoice. paused_,
 * waiting_ and voices_ share the pool's channel numbers and must change together.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <utility>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/engine/LazyLibrary.h"
#include "platform/engine/Log.h"

#include <string>
#include <type_traits>

namespace brim {

namespace {
bool g_open = false;

// SDL_mixer and its decoders (FluidSynth, JACK, libsndfile, ...) are loaded when the sound
// device opens, so a run without sound (a headless race) never maps them.
struct MixApi {
  // decltype takes only the signature from the header. The browser build fills these fields by
  // position, so their order must match the list in LoadMixer.
  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_UnregisterAllEffects) UnregisterAllEffects = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_ExpireChannel) ExpireChannel = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
};

// Null with `why` filled when the library or one of its functions is missing.
const MixApi* LoadMixer(std::string* why) {
  static MixApi api;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
#ifdef __EMSCRIPTEN__
    // The browser build links SDL_mixer in: there is no library to open.
    api = MixApi{&::Mix_OpenAudioDevice, &::Mix_QuerySpec, &::Mix_CloseAudio, &::Mix_AllocateChannels,
                 &::Mix_HaltChannel, &::Mix_FreeChunk, &::Mix_QuickLoad_RAW, &::Mix_Playing,
                 &::Mix_UnregisterAllEffects, &::Mix_Volume, &::Mix_RegisterEffect, &::Mix_PlayChannel,
                 &::Mix_ExpireChannel, &::Mix_Pause, &::Mix_Resume};
#else
    LazyLibrary so("libSDL2_mixer-2.0.so.0", "SDL_mixer has no ");
    so.Bind(api.OpenAudioDevice, "Mix_OpenAudioDevice");
    so.Bind(api.QuerySpec, "Mix_QuerySpec");
    so.Bind(api.CloseAudio, "Mix_CloseAudio");
    so.Bind(api.AllocateChannels, "Mix_AllocateChannels");
    so.Bind(api.HaltChannel, "Mix_HaltChannel");
    so.Bind(api.FreeChunk, "Mix_FreeChunk");
    so.Bind(api.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    so.Bind(api.Playing, "Mix_Playing");
    so.Bind(api.UnregisterAllEffects, "Mix_UnregisterAllEffects");
    so.Bind(api.Volume, "Mix_Volume");
    so.Bind(api.RegisterEffect, "Mix_RegisterEffect");
    so.Bind(api.PlayChannel, "Mix_PlayChannel");
    so.Bind(api.ExpireChannel, "Mix_ExpireChannel");
    so.Bind(api.Pause, "Mix_Pause");
    so.Bind(api.Resume, "Mix_Resume");
    error = so.error();
#endif
  }
  if (!error.empty()) {
    if (why) *why = error;
    return nullptr;
  }
  return &api;
}

// Only reached once Open has loaded the library.
const MixApi& Mix() { return *LoadMixer(nullptr); }
}  // namespace

// The calls below go through the loaded library.
#define Mix_OpenAudioDevice Mix().OpenAudioDevice
// These macros must stay below MixApi and LoadMixer, where they would rewrite the real function
// names. Mix_GetError needs no entry because SDL_mixer defines it as SDL_GetError.
#define Mix_QuerySpec Mix().QuerySpec
#define Mix_CloseAudio Mix().CloseAudio
#define Mix_AllocateChannels Mix().AllocateChannels
#define Mix_HaltChannel Mix().HaltChannel
#define Mix_FreeChunk Mix().FreeChunk
#define Mix_QuickLoad_RAW Mix().QuickLoad_RAW
#define Mix_Playing Mix().Playing
#define Mix_UnregisterAllEffects Mix().UnregisterAllEffects
#define Mix_Volume Mix().Volume
#define Mix_RegisterEffect Mix().RegisterEffect
#define Mix_PlayChannel Mix().PlayChannel
#define Mix_ExpireChannel Mix().ExpireChannel
#define Mix_Pause Mix().Pause
#define Mix_Resume Mix().Resume

namespace {

// Runs on the audio thread. A stereo 16-bit frame is 4 bytes, so a 4096-byte buffer asks for 1024
// frames. Render overwrites what the chunk put in the stream; the voice's cursor decides what is
// heard.
void SDLCALL RenderVoice(int, void* stream, int len, void* udata) {
  static_cast<PitchedVoice*>(udata)->Render(static_cast<int16_t*>(stream), len / 4);
}
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(int channels) {
  if (g_open) {
    Log::Warning("Audio: the sound device is already open; playing silently");
    return nullptr;
  }
  std::string why;
  if (!LoadMixer(&why)) {
    Log::Warning("Audio: SDL_mixer is not available ({}); playing silently", why);
    return nullptr;
  }
  // True only when this call started SDL's audio subsystem. The failure paths and the destructor
  // then shut it down, and leave it alone when other code had started it.
  bool owns = false;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning("Audio: no sound device ({}); playing silently", SDL_GetError());
      return nullptr;
    }
    owns = true;
  }
  // No format changes allowed: SDL converts to the device, and our chunks and the voice
  // effect can rely on 44100 Hz stereo 16-bit.
  if (Mix_OpenAudioDevice(AudioClip::kFrequency, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log::Warning("Audio: the sound device could not be opened ({}); playing silently", Mix_GetError());
    if (owns) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Mix_QuerySpec gives 0 when no device is open. The format is compared as well, because
  // RenderVoice's 4-byte frames and the sums between seconds and frames rely on it.
  int freq = 0, ch = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &ch) == 0 || freq != AudioClip::kFrequency || format != AUDIO_S16SYS || ch != 2) {
    Log::Warning("Audio: the sound device opened as {} Hz, {} channels, format {:#x}; playing silently", freq, ch,
                 format);
    Mix_CloseAudio();
    if (owns) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  channels = std::max(1, channels);
  Mix_AllocateChannels(channels);
  g_open = true;
  auto backend = std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend(channels, owns));
  Log::Info("Audio: playing through SDL_mixer ({}, {} channels)", backend->driver(), channels);
  return backend;
}

SdlMixerBackend::SdlMixerBackend(int channels, bool ownsSubsystem)
    : ownsSubsystem_(ownsSubsystem), pool_(channels), paused_(static_cast<size_t>(channels), false) {
  // The audio thread is handed the voice's address, and a PitchedVoice holds atomics and cannot be
  // moved, so each lives behind a pointer that stays put.
  for (int i = 0; i < channels; ++i) voices_.push_back(std::make_unique<PitchedVoice>());
  waiting_.resize(static_cast<size_t>(channels));
}

SdlMixerBackend::~SdlMixerBackend() {
  // The order matters: the device is closed first so the audio thread can no longer read samples,
  // then the chunks are freed, and only then the buffers they point at.
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.second.chunk);
  chunks_.clear();
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

std::string SdlMixerBackend::driver() const {
  const char* d = SDL_GetCurrentAudioDriver();
  return d ? d : "";
}

// Builds the clip's chunk on first use and keeps it until the backend is destroyed. Null for a
// clip with no frames or one SDL_mixer refuses; a failure is not cached, so the next call tries
// again.
const SdlMixerBackend::Chunk* SdlMixerBackend::ChunkFor(const std::shared_ptr<AudioClip>& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return &it->second.second;
  clip->LoadData();
  if (clip->frames() == 0) return nullptr;
  Chunk c;
  const auto& src = clip->data();
  const size_t frames = static_cast<size_t>(clip->frames());
  if (clip->channels() == 2) {
    // Already the device's layout: the chunk plays the clip's own samples (the clip is kept
    // alive with it and never changes once made), so a long track is not held twice.
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(src.data())),
                                static_cast<Uint32>(frames * 2 * sizeof(int16_t)));
  } else {
    c.pcm.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) c.pcm[2 * i] = c.pcm[2 * i + 1] = src[i];
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), static_cast<Uint32>(c.pcm.size() * 2));
  }
  if (!c.chunk) {
    Log::Warning("Audio: clip '{}' could not be prepared ({})", clip->name(), Mix_GetError());
    return nullptr;
  }
  auto& stored = chunks_[clip.get()];
  stored.first = clip;
  stored.second = std::move(c);  // moving the vector keeps its buffer, which the chunk points at
  return &stored.second;
}

// Mix_Playing also counts paused channels, so a paused voice keeps its channel. A waiting voice
// has nothing playing yet and would look free without the second test.
bool SdlMixerBackend::Busy(int ch) const { return Mix_Playing(ch) != 0 || waiting_[ch].clip != nullptr; }

// Returns 0 when nothing will play: no clip, no usable chunk or no channel. Samples that are not
// ready are not made here; the voice gets its id and channel at once, and Update starts it when
// loaded() turns true.
VoiceId SdlMixerBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) {
  if (!clip) return 0;
  const bool ready = clip->loaded() || chunks_.count(clip.get()) != 0;
  const Chunk* chunk = ready ? ChunkFor(clip) : nullptr;
  if (ready && !chunk) return 0;
  VoiceId id = NextVoiceId();
  int ch = pool_.Acquire(id, std::clamp(p.priority, 0, 256), [this](int c) { return Busy(c); });
  if (ch < 0) return 0;
  // The channel may still carry an earlier voice's state. Update would start a leftover waiting
  // entry, and PitchedVoice::Reset needs the effect off the channel, so both are cleared first.
  waiting_[ch] = {};
  Mix_HaltChannel(ch);
  Mix_UnregisterAllEffects(ch);
  paused_[ch] = false;
  if (!ready) {
    waiting_[ch] = {clip, p};
    return id;
  }
  if (!StartOn(ch, clip, *chunk, p)) {
    pool_.Release(ch);
    return 0;
  }
  return id;
}

bool SdlMixerBackend::StartOn(int ch, const std::shared_ptr<AudioClip>& clip, const Chunk& chunk, const VoiceParams& p) {
  // Halting clears the channel's effects; the new one is registered before the chunk
  // starts, so the first buffer already plays at the voice's pitch.
  PitchedVoice& v = *voices_[ch];
  v.Reset(chunk.pcm.data(), static_cast<uint32_t>(chunk.pcm.size() / 2), p.loop, p.pitch,
          static_cast<double>(p.startTime) * AudioClip::kFrequency);
  // SDL_mixer volumes run from 0 to 128: 0.5 becomes 64, and 1.7 is clamped to 1 and becomes 128.
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(p.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (Mix_RegisterEffect(ch, RenderVoice, nullptr, &v) == 0)
    Log::Warning("Audio: voice effect not set on channel {} ({})", ch, Mix_GetError());
  // The chunk loops; a non-looping voice ends by expiry (and renders silence past its end).
  if (Mix_PlayChannel(ch, chunk.chunk, -1) < 0) {
    Log::Warning("Audio: clip '{}' could not be played ({})", clip->name(), Mix_GetError());
    Mix_UnregisterAllEffects(ch);
    return false;
  }
  // Mix_PlayChannel starts the channel unpaused, so a voice paused while it waited has to be
  // paused again here.
  if (paused_[ch]) Mix_Pause(ch);
  UpdateExpiry(ch);
  return true;
}

void SdlMixerBackend::Update() {
  for (int ch = 0; ch < static_cast<int>(waiting_.size()); ++ch) {
    Waiting& w = waiting_[ch];
    if (!w.clip || !w.clip->loaded()) continue;
    // The slot is emptied before the start, so an entry is tried once; if that fails, its channel
    // goes back to the pool.
    const Waiting go = std::exchange(w, {});
    const Chunk* chunk = ChunkFor(go.clip);
    if (!chunk || !StartOn(ch, go.clip, *chunk, go.params)) pool_.Release(ch);
  }
}

void SdlMixerBackend::UpdateExpiry(int ch) {
  PitchedVoice& v = *voices_[ch];
  if (v.loop() || v.pitch() <= 0.0f || paused_[ch]) {
    Mix_ExpireChannel(ch, 0);
    return;
  }
  // With 44100 frames left at pitch 2, 0.5 s remain, so the channel expires after 500 + 50 = 550
  // ms. The subtraction is done in double, so a cursor past the end goes negative and max makes it
  // 0.
  double remaining = std::max(0.0, v.frames() - v.cursor()) / (v.pitch() * AudioClip::kFrequency);
  // A margin past the end: the voice renders silence there, so the tail is never cut.
  Mix_ExpireChannel(ch, static_cast<int>(std::ceil(remaining * 1000.0)) + 50);
}

void SdlMixerBackend::Stop(VoiceId id) {
  int ch = pool_.ChannelOf(id);
  if (ch < 0) return;
  waiting_[ch] = {};
  Mix_HaltChannel(ch);
  pool_.Release(ch);
  paused_[ch] = false;
}

void SdlMixerBackend::Pause(VoiceId id) {
  int ch = pool_.ChannelOf(id);
  if (ch < 0 || paused_[ch]) return;
  Mix_Pause(ch);
  paused_[ch] = true;
}

void SdlMixerBackend::Resume(VoiceId id) {
  int ch = pool_.ChannelOf(id);
  if (ch < 0 || !paused_[ch]) return;
  // Cleared before UpdateExpiry, which would otherwise see a paused voice and leave the channel
  // without an end.
  paused_[ch] = false;
  Mix_Resume(ch);
  UpdateExpiry(ch);
}

void SdlMixerBackend::SetVolume(VoiceId id, float volume) {
  int ch = pool_.ChannelOf(id);
  // StartOn takes the volume from the stored params, so a change made while the voice waits must
  // be written there too. SetPitch and SetLoop do the same.
  if (ch >= 0 && waiting_[ch].clip) waiting_[ch].params.volume = volume;
  if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::SetPitch(VoiceId id, float pitch) {
  int ch = pool_.ChannelOf(id);
  if (ch < 0) return;
  if (waiting_[ch].clip) waiting_[ch].params.pitch = pitch;
  voices_[ch]->SetPitch(pitch);
  // A new rate moves the end: with 1 s left at pitch 1, going to 0.5 makes it 2 s, and the old
  // limit would cut the sound short.
  UpdateExpiry(ch);
}

void SdlMixerBackend::SetLoop(VoiceId id, bool loop) {
  int ch = pool_.ChannelOf(id);
  if (ch < 0) return;
  if (waiting_[ch].clip) waiting_[ch].params.loop = loop;
  voices_[ch]->SetLoop(loop);
  UpdateExpiry(ch);
}

bool SdlMixerBackend::IsPlaying(VoiceId id) const {
  int ch = pool_.ChannelOf(id);
  // A waiting voice counts as playing although it makes no sound yet, so callers do not take it
  // for finished.
  if (ch >= 0 && waiting_[ch].clip) return !paused_[ch];
  if (ch < 0 || paused_[ch] || Mix_Playing(ch) == 0) return false;
  return !voices_[ch]->finished();
}

void SdlMixerBackend::StopAll() {
  // Waiting voices hold channels with nothing playing, so halting alone would let Update start
  // them later. Channel -1 means every channel.
  std::fill(waiting_.begin(), waiting_.end(), Waiting{});
  Mix_HaltChannel(-1);
  pool_.ReleaseAll();
  std::fill(paused_.begin(), paused_.end(), false);
}

double SdlMixerBackend::Position(VoiceId id) const {
  int ch = pool_.ChannelOf(id);
  if (ch < 0) return -1.0;
  // Nothing has been rendered yet, and the cursor may still be that of the channel's previous
  // voice.
  if (waiting_[ch].clip) return waiting_[ch].params.startTime;
  return voices_[ch]->cursor() / AudioClip::kFrequency;
}

}  // namespace brim
