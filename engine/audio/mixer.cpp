// Sums voices in chunks of float samples on the stack, then clips into the 16-bit output. A
// streamed clip is read into its voice's window whenever the voice plays past it.
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio.h"

namespace eng {
namespace {
constexpr int kChunk = 256;  // frames summed at a time

// Adds frames [0, count) of one voice into acc (stereo), ramping the gain from g0 to g1.
int64_t add_voice(MixVoice& v, float* acc, int count, float g0, float g1) {
  const AudioClip& c = *v.clip;
  const int64_t frames = c.frames();
  const int16_t* s = c.samples().data();
  const int ch = c.channels();
  const float dg = count > 0 ? (g1 - g0) / static_cast<float>(count) : 0;
  int i = 0;
  while (i < count && !v.done) {
    const int64_t left = frames - v.pos;
    int run = static_cast<int>(std::min<int64_t>(left, count - i));
    const int16_t* src = nullptr;  // none: the voice keeps its time in silence
    if (!c.streamed()) {
      src = s + v.pos * ch;
    } else if (MixStream* w = v.stream) {
      if (v.pos < w->first || v.pos >= w->first + w->count) {
        w->first = v.pos;
        w->count = c.read(v.pos, w->window);
        if (w->count <= 0) {  // no room to read into: the voice ends rather than spin
          v.done = true;
          break;
        }
      }
      run = static_cast<int>(std::min<int64_t>(run, w->first + w->count - v.pos));
      src = w->window.data() + (v.pos - w->first) * ch;
    }
    if (src) {
      for (int k = 0; k < run; ++k) {
        const float g = (g0 + dg * static_cast<float>(i + k)) * (1.f / 32768.f);
        const float l = static_cast<float>(src[k * ch]) * g;
        const float r = ch == 2 ? static_cast<float>(src[k * ch + 1]) * g : l;
        acc[2 * (i + k)] += l;
        acc[2 * (i + k) + 1] += r;
      }
    }
    i += run;
    v.pos += run;
    if (v.pos >= frames) {
      if (v.loop) v.pos = 0;
      else v.done = true;
    }
  }
  return i;
}
}  // namespace

void mix_voices(std::span<MixVoice> voices, std::span<int16_t> out, bool paused) {
  std::fill(out.begin(), out.end(), int16_t{0});
  if (paused) return;
  const int total = static_cast<int>(out.size() / 2);
  float acc[2 * kChunk];
  // Each voice ramps from its last volume to the wanted one over this whole call.
  for (int start = 0; start < total; start += kChunk) {
    const int count = std::min(kChunk, total - start);
    std::memset(acc, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    bool any = false;
    for (MixVoice& v : voices) {
      if (v.done || !v.clip || v.clip->frames() == 0) continue;
      const float from = v.applied < 0 ? v.volume : v.applied;
      const float t0 = static_cast<float>(start) / static_cast<float>(total);
      const float t1 = static_cast<float>(start + count) / static_cast<float>(total);
      add_voice(v, acc, count, from + (v.volume - from) * t0, from + (v.volume - from) * t1);
      any = true;
    }
    if (!any) continue;
    int16_t* o = out.data() + 2 * start;
    for (int k = 0; k < 2 * count; ++k) {
      const float x = std::clamp(acc[k] * 32768.f, -32768.f, 32767.f);
      o[k] = static_cast<int16_t>(std::lrint(x));
    }
  }
  // The ramp ends at the wanted volume; record it once per call so later chunks use the same start.
  for (MixVoice& v : voices) v.applied = v.volume;
}

}  // namespace eng
