// Cost of the mixer for one device buffer (1024 frames, about 23 ms of sound) with the number of
// voices the game can have at once (music, click, effect, loop) and well beyond, against SDL's own
// SDL_MixAudioFormat called once per voice (what a bare SDL callback would do: no volume ramps,
// stereo clips only). Target: 16 voices under 1% of the buffer's duration, so the audio thread
// never starves; and 16 voices no slower than SDL_MixAudioFormat mixing the same voices. The same
// 16 voices with the first one streamed from a WAV file, as the music is, against all of them held
// in memory: streaming costs the mixer at most 15% more (runs of either differ by several %).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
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

// Ten seconds of stereo music as a WAV file in a folder of its own, loaded as the game loads it:
// long enough to be streamed from the file.
std::shared_ptr<AudioClip> streamed_music() {
  static std::shared_ptr<AudioClip> clip;
  if (clip) return clip;
  const auto dir = std::filesystem::temp_directory_path() / ("bench_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const uint32_t frames = 10 * kAudioRate, data = frames * 4;
  std::vector<uint8_t> wav;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  tag("RIFF"), put(36 + data, 4), tag("WAVE"), tag("fmt "), put(16, 4), put(1, 2), put(2, 2);
  put(kAudioRate, 4), put(kAudioRate * 4, 4), put(4, 2), put(16, 2), tag("data"), put(data, 4);
  for (uint32_t i = 0; i < 2 * frames; ++i) put(static_cast<uint16_t>(1200 + i % 97), 2);
  std::ofstream(dir / "music.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                          static_cast<std::streamsize>(wav.size()));
  Audio::set_resource_root(dir.string());
  clip = AudioClip::load("music");
  std::filesystem::remove_all(dir);  // the clip keeps its file open
  return clip;
}

// Way 0: every voice held in memory; way 2: the first one streamed from its file.
void mix_buffers(benchmark::State& state, int way) {
  const int voices = static_cast<int>(state.range(0));
  auto stereo = AudioClip::from_samples("stereo", 2, kAudioRate, one_second());
  auto mono = AudioClip::from_samples("mono", 1, kAudioRate, one_second());
  std::vector<MixVoice> vs(static_cast<size_t>(voices));
  for (int i = 0; i < voices; ++i) {
    vs[static_cast<size_t>(i)].clip = (i % 2 ? mono : stereo).get();
    vs[static_cast<size_t>(i)].loop = true;
    vs[static_cast<size_t>(i)].volume = 0.5f;
  }
  std::shared_ptr<AudioClip> music;
  MixStream window;
  if (way == 2) {
    music = streamed_music();
    if (!music || !music->streamed()) {
      state.SkipWithError("the music clip was not streamed");
      return;
    }
    window.window.resize(2 * AudioClip::kStreamWindowFrames);
    vs[0].clip = music.get();
    vs[0].stream = &window;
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
  record(state, way, t0);
}

void BM_MixBuffer(benchmark::State& state) { mix_buffers(state, 0); }
void BM_MixBufferMusicStreamed(benchmark::State& state) { mix_buffers(state, 2); }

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
BENCHMARK(BM_MixBufferMusicStreamed)->Arg(16)->Unit(benchmark::kMicrosecond);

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
  const char* streamed = "mixer, 16 voices, the music streamed from its file vs held in memory";
  if (g_us.count({0, 16}) && g_us.count({2, 16}) && g_us[{0, 16}] > 0) {
    const double ratio = g_us[{2, 16}] / g_us[{0, 16}];
    rows.add(streamed, bench::format("%.2fx the time", ratio), "<= 1.15x", ratio <= 1.15);
  } else {
    rows.unmeasured(streamed, "filtered out", "<= 1.15x");
  }
  return rows.status();
}
