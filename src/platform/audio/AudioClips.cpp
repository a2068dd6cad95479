/*
 * Synthesises the game's sounds and keeps the clips in a library by name. AddGameSounds registers
 * each clip with its length and a generator, and no samples are made until LoadData() runs on the
 * clip. The generators mix by adding into a Canvas, built from oscillators, seeded noise, filters
 * and envelopes, and finish by scaling to a fixed peak. LoadAll makes the samples on the calling
 * thread; LoadAllInBackground uses a worker thread, or the page's event loop in the browser. The
 * destructor waits for the worker.
 */
#include "platform/audio/AudioClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace brim {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kRate = static_cast<float>(AudioClip::kFrequency);

// Seeded so every run makes the same sounds.
struct Noise {
  // Must start non-zero: shifts and xors turn zero into zero, and Next() would then return -1 for
  // ever. Dividing by 2^31 and subtracting 1 maps the state to -1..1.
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz. Fractions are allowed; detuning,
// bends and vibrato rely on them.
float NoteHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// Band-limited step correction, so saws and squares do not alias into hiss.
float PolyBlep(float t, float dt) {
  // t is the phase in 0..1 and dt the phase step per sample. The correction differs from zero only
  // within one sample of the wrap: -1 just after it, close to +1 just before.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

struct Osc {
  float phase = 0.0f;
  float Step(float hz) {
    float dt = hz / kRate;
    phase += dt;
    // floor keeps only the fraction, so the phase stays below 1 however long the note runs, as
    // PolyBlep expects.
    phase -= std::floor(phase);
    return dt;
  }
  float Sine(float hz) {
    float v = std::sin(kTwoPi * phase);
    Step(hz);
    return v;
  }
  float Saw(float hz) {
    float dt = hz / kRate;
    // The raw saw drops from 1 to -1 at the wrap. At phase 0 the correction turns -1 into 0, the
    // middle of the jump.
    float v = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    Step(hz);
    return v;
  }
  float Square(float hz) {
    float dt = hz / kRate;
    float v = phase < 0.5f ? 1.0f : -1.0f;
    v += PolyBlep(phase, dt);
    // A square jumps twice per cycle. Shifting the phase by half moves the falling edge at 0.5 to
    // the wrap, where PolyBlep can correct it.
    float p2 = phase + 0.5f;
    v -= PolyBlep(p2 - std::floor(p2), dt);
    Step(hz);
    return v;
  }
  float Triangle(float hz) {
    // Has corners but no jumps, so it goes without PolyBlep.
    float v = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    Step(hz);
    return v;
  }
};

struct LowPass {
  float a, y = 0.0f;
  explicit LowPass(float cutoffHz) { Set(cutoffHz); }
  // Changes the coefficient but keeps y, so the cutoff can move during a note, as the bass in
  // Music does, without resetting the output.
  void Set(float cutoffHz) { a = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate); }
  float operator()(float x) { return y += a * (x - y); }
};

// Attack, then hold, then release after `len` seconds.
float Envelope(float t, float attack, float len, float release) {
  // len counts from the note's start and includes the attack; the release comes on top. With len
  // 0.18 and release 0.03 the level is 1 until 0.18 s and 0 from 0.21 s, so callers loop for len
  // plus release.
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  if (t < len) return 1.0f;
  return std::max(0.0f, 1.0f - (t - len) / release);
}

// Writes into the interleaved buffer; a looping clip wraps tails round to its start so the
// seam is inaudible.
struct Canvas {
  std::vector<float>& out;
  int channels;
  int frames;
  bool wrap;
  void Add(int frame, float v, float pan = 0.0f) {
    if (wrap) {
      if (frame < 0 || frame >= frames) {  // most writes land inside: no division for them
        frame %= frames;
        // % keeps the sign in C++: frame -1 stays -1 and needs frames added to land on the last
        // one.
        if (frame < 0) frame += frames;
      }
    } else if (frame < 0 || frame >= frames) {
      return;
    }
    if (channels == 1) {
      out[frame] += v;
      return;
    }
    if (pan != lastPan) {  // a voice keeps its pan, so the gains are worked out once
      lastPan = pan;
      float th = (pan + 1.0f) * kPi / 4.0f;  // equal-power pan
      left = std::cos(th);
      right = std::sin(th);
    }
    // The factor is the square root of 2: at pan 0 both gains are 0.7071, so a centred voice keeps
    // its level in each channel.
    out[static_cast<size_t>(frame) * 2] += v * left * 1.41421356f;
    out[static_cast<size_t>(frame) * 2 + 1] += v * right * 1.41421356f;
  }
  // 2 lies outside the pan range -1..1, so the first stereo write always works out the gains.
  float lastPan = 2.0f, left = 0.0f, right = 0.0f;
};

int ToFrame(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

void Normalize(std::vector<float>& out, float peak) {
  float m = 0.0f;
  for (float v : out) m = std::max(m, std::fabs(v));
  // A silent buffer is left alone, since scaling it would divide by almost zero.
  if (m <= 1e-9f) return;
  float g = peak / m;
  for (float& v : out) v *= g;
}

// --- the sounds ---

void ButtonClick(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, false};
  Noise n{0x1234567u};
  Osc o;
  for (int i = 0; i < frames; ++i) {
    float t = i / kRate;
    // The pitch falls from 1800 Hz towards 900 Hz within a few milliseconds.
    float hz = 900.0f + 900.0f * std::exp(-t / 0.006f);
    float v = o.Sine(hz) * std::exp(-t / 0.009f) + 0.35f * n.Next() * std::exp(-t / 0.0015f);
    c.Add(i, v);
  }
  Normalize(out, 0.7f);
}

void Beep(Canvas& c, float start, float hz, float len, float amp) {
  Osc a, b;
  LowPass lp(5000.0f);
  int n = ToFrame(len + 0.03f);
  int s0 = ToFrame(start);
  for (int i = 0; i < n; ++i) {
    float t = i / kRate;
    float env = Envelope(t, 0.004f, len, 0.03f);
    float v = a.Sine(hz) + 0.25f * b.Square(hz);
    c.Add(s0 + i, amp * env * lp(v));
  }
}

void CountdownBeep(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, false};
  for (int k = 0; k < 3; ++k) Beep(c, static_cast<float>(k), NoteHz(81), 0.18f, 0.8f);  // A5
  // The last beep ends at 3.53 s, inside the 3.6 s given to the clip in AddGameSounds.
  Beep(c, 3.0f, NoteHz(93), 0.5f, 1.0f);                                                // A6: GO
  Normalize(out, 0.6f);
}

void TypingTick(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, false};
  Noise n{0xBEEF01u};
  LowPass lo(1800.0f), lo2(6000.0f);
  Osc thump;
  for (int i = 0; i < ToFrame(0.025f) && i < frames; ++i) {
    float t = i / kRate;
    float x = n.Next();
    // Subtracting the lower low-pass from the higher one leaves roughly the band from 1800 to 6000
    // Hz.
    float band = lo2(x) - lo(x);  // a dry, papery key
    float v = band * std::exp(-t / 0.003f) + 0.4f * thump.Sine(220.0f) * std::exp(-t / 0.006f);
    c.Add(i, v);
  }
  Normalize(out, 0.5f);
}

// 128 BPM in A minor, Am–F–C–G two bars each: four-on-the-floor kick, snare on two and
// four, hats, a plucked eighth-note bass, a pad that ducks under the kick, and an arpeggio
// that enters in the second half.
void Music(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, true};
  const float beat = 60.0f / 128.0f;
  const float bar = 4.0f * beat;
  const int beats = 32;
  // Kick, snare and hats draw from this one generator in turn, so reordering the loops or changing
  // their lengths alters the noise in all that follow.
  Noise n{0xC0FFEEu};

  for (int b = 0; b < beats; ++b) {  // kick
    Osc o;
    int s0 = ToFrame(b * beat);
    for (int i = 0; i < ToFrame(0.35f); ++i) {
      float t = i / kRate;
      // The kick's pitch drops from 155 Hz to 45 Hz.
      float hz = 45.0f + 110.0f * std::exp(-t / 0.03f);
      float v = o.Sine(hz) * std::exp(-t / 0.13f) + 0.25f * n.Next() * std::exp(-t / 0.002f);
      c.Add(s0 + i, 0.9f * v);
    }
  }
  for (int b = 1; b < beats; b += 2) {  // snare
    Osc o;
    LowPass lp(1500.0f);
    int s0 = ToFrame(b * beat);
    for (int i = 0; i < ToFrame(0.3f); ++i) {
      float t = i / kRate;
      float x = n.Next();
      float v = (x - lp(x)) * std::exp(-t / 0.07f) * 0.5f + o.Sine(185.0f) * std::exp(-t / 0.04f) * 0.35f;
      c.Add(s0 + i, v, -0.1f);
    }
  }
  for (int e = 0; e < beats * 2; ++e) {  // hats
    LowPass lp(7000.0f);
    // With eight eighths to a bar, the last one gets the longer open hat. The other offbeats are
    // louder than the beats, 0.15 against 0.08.
    bool open = e % 8 == 7;
    float tau = open ? 0.09f : 0.018f;
    float amp = open ? 0.13f : (e % 2 ? 0.15f : 0.08f);
    int s0 = ToFrame(e * beat / 2.0f);
    for (int i = 0; i < ToFrame(open ? 0.3f : 0.08f); ++i) {
      float t = i / kRate;
      float x = n.Next();
      c.Add(s0 + i, amp * (x - lp(x)) * std::exp(-t / tau), 0.35f);
    }
  }

  const float roots[4] = {45, 41, 48, 43};  // A2 F2 C3 G2
  const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const float bassSteps[8] = {0, 0, 12, 0, 0, 0, 12, 7};
  for (int chord = 0; chord < 4; ++chord) {
    for (int e = 0; e < 16; ++e) {  // bass
      Osc o;
      LowPass lp(800.0f);
      float hz = NoteHz(roots[chord] + bassSteps[e % 8]);
      float len = beat / 2.0f * 0.85f;
      int s0 = ToFrame(chord * 2 * bar + e * beat / 2.0f);
      for (int i = 0; i < ToFrame(len + 0.03f); ++i) {
        float t = i / kRate;
        // Each bass note starts with the cutoff at 1650 Hz and closes towards 250 Hz, which gives
        // the pluck.
        lp.Set(250.0f + 1400.0f * std::exp(-t / 0.07f));
        float env = Envelope(t, 0.003f, len, 0.03f) * (0.7f + 0.3f * std::exp(-t / 0.1f));
        c.Add(s0 + i, 0.38f * env * lp(o.Saw(hz)));
      }
    }
    // pad: the six voices of a chord share its envelope and its ducking under the kick
    const float len = 2.0f * bar;
    const int s0 = ToFrame(chord * len);
    std::vector<float> gain(static_cast<size_t>(ToFrame(len + 0.4f)));
    for (size_t i = 0; i < gain.size(); ++i) {
      float t = static_cast<int>(i) / kRate;
      // Time since the last beat, where a kick sits. The gain is cut to 0.4 at the kick and
      // recovers before the next.
      float tb = std::fmod(chord * len + t, beat);
      float duck = 1.0f - 0.6f * std::exp(-tb / 0.12f);
      float env = Envelope(t, 0.15f, len, 0.4f);
      gain[i] = 0.07f * env * duck;
    }
    for (float note : chords[chord]) {
      for (int voice = 0; voice < 2; ++voice) {
        Osc o;
        LowPass lp(1600.0f), lp2(2400.0f);
        // Two saws per note, 0.14 of a semitone apart and panned to opposite sides, make the pad
        // wide.
        float hz = NoteHz(note + (voice ? 0.07f : -0.07f));
        for (size_t i = 0; i < gain.size(); ++i)
          c.Add(s0 + static_cast<int>(i), gain[i] * lp2(lp(o.Saw(hz))), voice ? 0.5f : -0.5f);
      }
    }
  }
  const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 3};
  for (int ci = 2; ci < 4; ++ci) {  // arpeggio over bars 5 to 8, sixteenths
    for (int e = 0; e < 32; ++e) {
      int k = arp[e % 8];
      // Step 3 stands for the chord's first note an octave up. In the third chord that is 55 + 12,
      // and with the octave added to all steps, 79.
      float note = (k == 3 ? chords[ci][0] + 12.0f : chords[ci][k]) + 12.0f;
      Osc tri, sine;
      LowPass lp(2600.0f);
      float hz = NoteHz(note);
      float len = beat / 4.0f * 0.9f;
      int s0 = ToFrame(ci * 2 * bar + e * beat / 4.0f);
      for (int i = 0; i < ToFrame(len + 0.05f); ++i) {
        float t = i / kRate;
        float env = Envelope(t, 0.002f, len, 0.05f) * std::exp(-t / 0.12f);
        c.Add(s0 + i, 0.1f * env * lp(0.7f * tri.Triangle(hz) + 0.3f * sine.Sine(hz)), -0.3f);
      }
    }
  }
  // tanh rounds off the peaks where many voices meet, so single loud spots do not force Normalize
  // to turn the whole mix down.
  for (float& v : out) v = std::tanh(1.2f * v);
  Normalize(out, 0.8f);
}

// 80 Hz and its harmonics fit the 0.5 s loop a whole number of times, so it loops without
// a click; the 40 Hz beat gives the cylinders' rumble.
void EngineTone(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, true};
  Noise n{0x5EEDu};
  LowPass lp(900.0f);
  const float f0 = 80.0f;
  const float phases[10] = {0.0f, 1.3f, 2.1f, 0.4f, 2.9f, 1.7f, 0.8f, 2.4f, 0.2f, 1.1f};
  for (int i = 0; i < frames; ++i) {
    float t = i / kRate;
    float v = 0.0f;
    // Harmonic k is weakened by k to the power 0.9, and the differing start phases keep the ten
    // sines from lining up in one sharp peak.
    for (int k = 1; k <= 10; ++k) v += std::sin(kTwoPi * k * f0 * t + phases[k - 1]) / std::pow(static_cast<float>(k), 0.9f);
    v *= 0.65f + 0.35f * std::sin(kTwoPi * 40.0f * t);
    v += 0.6f * lp(n.Next());
    c.Add(i, v);
  }
  Normalize(out, 0.6f);
}

void Note(Canvas& c, float start, float midi, float len, float amp, float pan, float bendPerSec = 0.0f,
          float vibrato = 0.0f) {
  Osc a, b;
  LowPass lp(3500.0f);
  int s0 = ToFrame(start);
  for (int i = 0; i < ToFrame(len + 0.25f); ++i) {
    float t = i / kRate;
    // The bend is in semitones per second and the vibrato depth in semitones. The last note of
    // LoseSting bends by -1.2 over 0.85 s, about one semitone down.
    float hz = NoteHz(midi + bendPerSec * t + vibrato * std::sin(kTwoPi * 5.5f * t));
    float env = Envelope(t, 0.006f, len, 0.25f) * (0.75f + 0.25f * std::exp(-t / 0.15f));
    c.Add(s0 + i, amp * env * lp(a.Square(hz) * 0.45f + b.Sine(hz)), pan);
  }
}

void WinSting(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, false};
  const float run[4] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) Note(c, k * 0.1f, run[k], 0.09f, 0.5f, -0.3f + 0.2f * k);
  // The same four notes as a chord, from 0.42 s to the end of the release at 1.67 s, within the
  // clip's 1.8 s.
  for (int k = 0; k < 4; ++k) Note(c, 0.42f, run[k], 1.0f, 0.32f, -0.3f + 0.2f * k, 0.0f, 0.08f);
  Normalize(out, 0.7f);
}

void LoseSting(std::vector<float>& out, int ch, int frames) {
  Canvas c{out, ch, frames, false};
  const float fall[3] = {67, 66, 65};  // G4 F#4 F4, then a sagging E4
  for (int k = 0; k < 3; ++k) Note(c, k * 0.38f, fall[k], 0.3f, 0.6f, 0.0f);
  Note(c, 1.14f, 64, 0.6f, 0.6f, 0.0f, -1.2f, 0.25f);
  Normalize(out, 0.7f);
}

}  // namespace

AudioClips AudioClips::WithGameSounds() {
  AudioClips lib;
  lib.AddGameSounds();
  return lib;
}

void AudioClips::AddGameSounds() {
  Add(std::make_shared<AudioClip>(kButtonClick, 1, 0.05f, ButtonClick));
  Add(std::make_shared<AudioClip>(kCountdownBeep, 1, 3.6f, CountdownBeep));
  Add(std::make_shared<AudioClip>(kTypingTick, 1, 0.085f, TypingTick));
  // 32 beats at 128 BPM are 15 s, the same 32 that Music counts. The two must change together, or
  // the wrapped tails and the loop point no longer fall on the beat.
  Add(std::make_shared<AudioClip>(kMusic, 2, 8 * 4 * 60.0f / 128.0f, Music));
  Add(std::make_shared<AudioClip>(kEngineTone, 1, 0.5f, EngineTone));
  Add(std::make_shared<AudioClip>(kWinSting, 2, 1.8f, WinSting));
  Add(std::make_shared<AudioClip>(kLoseSting, 1, 2.2f, LoseSting));
}

void AudioClips::Add(std::shared_ptr<AudioClip> clip) {
  if (!clip) return;
  std::string name = clip->name();
  // A clip of the same name is replaced in the library; anyone holding the old one keeps it
  // through the shared pointer.
  clips_[name] = std::move(clip);
}

std::shared_ptr<AudioClip> AudioClips::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::Names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : clips_) out.push_back(k);
  return out;
}

void AudioClips::LoadAll() {
  for (auto& [k, v] : clips_) v->LoadData();
}

// A std::thread destroyed while still joinable ends the program, so the worker is joined first.
AudioClips::~AudioClips() { WaitForBackgroundLoad(); }

void AudioClips::LoadAllInBackground() {
  // A second call while the worker has not been joined does nothing. After WaitForBackgroundLoad a
  // new one may start; clips already loaded return at once.
  if (worker_.joinable()) return;
  // The menu's sounds first; the worker holds its own references, so a clip replaced in the
  // library meanwhile stays alive until it is made.
  std::vector<std::shared_ptr<AudioClip>> order;
  for (const char* name : {kButtonClick, kTypingTick, kMusic, kCountdownBeep})
    if (auto c = Find(name)) order.push_back(std::move(c));
  for (auto& [k, v] : clips_)
    if (std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
#ifdef __EMSCRIPTEN__
  // No threads in the browser build: one clip per turn of the page's event loop, between
  // frames, so the menu draws meanwhile.
  if (backgroundStarted_) return;
  // Takes the place of the joinable() test, as no thread exists here: the queue is started once
  // per library.
  backgroundStarted_ = true;
  // The queue lives on the heap and frees itself after its last clip. It holds its own clip
  // references and does not touch the library, so it can outlive it.
  struct Queue {
    std::vector<std::shared_ptr<AudioClip>> clips;
    size_t next = 0;
    static void Step(void* arg) {
      auto* q = static_cast<Queue*>(arg);
      if (q->next < q->clips.size()) q->clips[q->next++]->LoadData();
      if (q->next < q->clips.size()) emscripten_async_call(Step, q, 0);
      else delete q;
    }
  };
  emscripten_async_call(Queue::Step, new Queue{std::move(order)}, 0);
#else
  // The list is moved into the thread's own lambda, which never reads clips_, so the library may
  // be changed while it works.
  worker_ = std::thread([order = std::move(order)] {
    for (const auto& c : order) c->LoadData();
  });
#endif
}

void AudioClips::WaitForBackgroundLoad() {
  // Returns at once when no worker was started, which includes the browser build, where clips may
  // still be waiting in the queue.
  if (worker_.joinable()) worker_.join();
}

}  // namespace brim
