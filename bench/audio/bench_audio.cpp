// Cost of the mixer for one device buffer (1024 frames, about 23 ms of sound) with the number of
// voices the game can have at once (music, click, effect, loop) and well beyond. Target: 16 voices
// under 1% of the buffer's duration, so the audio thread never starves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"

using namespace eng;

namespace {

void BM_MixBuffer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<int16_t> samples(2 * kAudioRate, 1200);  // one second of stereo
  auto stereo = AudioClip::from_samples("stereo", 2, kAudioRate, samples);
  auto mono = AudioClip::from_samples("mono", 1, kAudioRate, samples);
  std::vector<MixVoice> vs(static_cast<size_t>(voices));
  for (int i = 0; i < voices; ++i) {
    vs[static_cast<size_t>(i)].clip = (i % 2 ? mono : stereo).get();
    vs[static_cast<size_t>(i)].loop = true;
    vs[static_cast<size_t>(i)].volume = 0.5f;
  }
  std::vector<int16_t> out(2 * 1024);
  int n = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (auto& v : vs) v.volume = (n & 1) ? 0.4f : 0.6f;  // a fade in progress: ramps every call
    mix_voices(vs, out, false);
    benchmark::DoNotOptimize(out.data());
    ++n;
  }
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  const double buffer_us = 1024.0 * 1e6 / kAudioRate;
  state.counters["us_per_buffer"] = us;
  state.counters["pct_of_buffer_time"] = 100.0 * us / buffer_us;
}

}  // namespace

BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
