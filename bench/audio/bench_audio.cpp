// Cost of the mixer for one device buffer (1024 frames, about 23 ms of sound) with the number of
// voices the game can have at once (music, click, effect, loop) and well beyond, against SDL's own
// SDL_MixAudioFormat called once per voice (what a bare SDL callback would do: no volume ramps,
// stereo clips only). Target: 16 voices under 1% of the buffer's duration, so the audio thread
// never starves; and 16 voices no slower than SDL_MixAudioFormat mixing the same voices.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/rows.h"
#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"

using namespace eng;

namespace {

constexpr int kFrames = 1024;
std::map<std::pair<int, int>, double> g_us;  // (way, voices) -> microseconds per buffer

std::vector<int16_t> one_second() { return std::vector<int16_t>(2 * kAudioRate, 1200); }

void record(benchmark::State& state, int way, std::chrono::steady_clock::time_point t0) {
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  state.counters["us_per_buffer"] = us;
  state.counters["pct_of_buffer_time"] = 100.0 * us / (kFrames * 1e6 / kAudioRate);
  g_us[{way, static_cast<int>(state.range(0))}] = us;
}

void BM_MixBuffer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  auto stereo = AudioClip::from_samples("stereo", 2, kAudioRate, one_second());
  auto mono = AudioClip::from_samples("mono", 1, kAudioRate, one_second());
  std::vector<MixVoice> vs(static_cast<size_t>(voices));
  for (int i = 0; i < voices; ++i) {
    vs[static_cast<size_t>(i)].clip = (i % 2 ? mono : stereo).get();
    vs[static_cast<size_t>(i)].loop = true;
    vs[static_cast<size_t>(i)].volume = 0.5f;
  }
  std::vector<int16_t> out(2 * kFrames);
  int n = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (auto& v : vs) v.volume = (n & 1) ? 0.4f : 0.6f;  // a fade in progress: ramps every call
    mix_voices(vs, out, false);
    benchmark::DoNotOptimize(out.data());
    ++n;
  }
  record(state, 0, t0);
}

// The same voices through SDL_MixAudioFormat, one call per voice into the silenced buffer.
void BM_SdlMixAudioFormat(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const std::vector<int16_t> clip = one_second();
  std::vector<size_t> pos(static_cast<size_t>(voices), 0);
  std::vector<int16_t> out(2 * kFrames);
  const auto bytes = static_cast<Uint32>(out.size() * sizeof(int16_t));
  int n = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    SDL_memset(out.data(), 0, bytes);
    const int volume = (n & 1) ? 51 : 77;  // 0.4 and 0.6 of SDL_MIX_MAXVOLUME
    for (size_t& p : pos) {
      if (p + out.size() > clip.size()) p = 0;
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(clip.data() + p),
                         AUDIO_S16SYS, bytes, volume);
      p += out.size();
    }
    benchmark::DoNotOptimize(out.data());
    ++n;
  }
  record(state, 1, t0);
}

}  // namespace

BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlMixAudioFormat)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double buffer_us = kFrames * 1e6 / kAudioRate;
  std::printf("mixing one %d-frame buffer (target: 16 voices under 1%% of its %.0f us)\n", kFrames, buffer_us);
  for (int voices : {1, 4, 16, 64}) {
    if (!g_us.count({0, voices})) continue;
    const double ours = g_us[{0, voices}];
    std::printf("  %2d voices: %.3f%% of the buffer's duration", voices,
                100.0 * ours / buffer_us);
    if (g_us.count({1, voices}) && g_us[{1, voices}] > 0)
      std::printf(", %.2fx the time of SDL_MixAudioFormat per voice", ours / g_us[{1, voices}]);
    std::printf("\n");
  }
  bench::Rows rows;
  const char* share = "mixer, 16 voices, share of one 1024-frame buffer's duration";
  const char* vs_sdl = "mixer, 16 voices, vs SDL_MixAudioFormat per voice";
  if (g_us.count({0, 16})) {
    const double pct = 100.0 * g_us[{0, 16}] / buffer_us;
    rows.add(share, bench::format("%.3f %%", pct), "< 1 %", pct < 1);
  } else {
    rows.unmeasured(share, "filtered out", "< 1 %");
  }
  if (g_us.count({0, 16}) && g_us.count({1, 16}) && g_us[{1, 16}] > 0) {
    const double ratio = g_us[{0, 16}] / g_us[{1, 16}];
    rows.add(vs_sdl, bench::format("%.2fx its time", ratio), "<= 1.00x", ratio <= 1.0);
  } else {
    rows.unmeasured(vs_sdl, "filtered out", "<= 1.00x");
  }
  return rows.status();
}
