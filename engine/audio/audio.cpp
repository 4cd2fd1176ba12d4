// Clip loading and caching, the audio source component, and the process-wide audio state
// (backend, pause, resource root). Leans on decode.h for the file formats and on the world's
// Input phase to tick the backend's clock.
#include "engine/audio/audio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "build_settings.h"
#include "engine/audio/decode.h"
#include "engine/audio/device_backend.h"
#include "engine/audio/test_backend.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Gives the game cached clips, sources that play them and one set of audio state. AudioClip::load
// looks in the cache first, then takes over a background batch if one was started, and only then
// decodes on the spot; a failure is cached like a clip. AudioSource turns its clip and settings
// into a voice on the current backend and remembers the voice id with the backend generation, so
// an id from a replaced backend is ignored. Audio carries the pause over to each new backend. The
// first play in a world hooks its Input phase to drive the clock.
struct State {
  std::unique_ptr<AudioBackend> backend = std::make_unique<TestAudioBackend>();
  std::string root = settings::kResourceDir;
  // The transparent comparator lets load() search with a string_view without building a string
  // first.
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;  // none: failed to load
  std::vector<World*> attached;
};

State& state() {
  static State s;
  return s;
}

// Lives in a world's hook; when the world goes, so does our note that it was attached.
struct AttachGuard {
  World* world;
  explicit AttachGuard(World* w) : world(w) {}
  // Not copyable: the destructor of a copy would erase the note while the world is still hooked.
  AttachGuard(const AttachGuard&) = delete;
  AttachGuard& operator=(const AttachGuard&) = delete;
  ~AttachGuard() { std::erase(state().attached, world); }
};

// The size test comes first because the subtraction would wrap round for a string shorter than the
// tail.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
  // One read of the whole file: the music is megabytes, too many to take a character at a time.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The stream was opened at its end, so the position is the file size.
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

}  // namespace

// Opens a long WAV file at the mixer's rate as a streamed clip; none when the file is short,
// at another rate, or not one whose samples can be found from its start (decoding it whole then
// reads it, or says what is wrong with it).
struct ClipOpener {
  static std::shared_ptr<AudioClip> stream_wav(const std::string& file, std::string_view name) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->fd_ = fd;  // closed with the clip, whichever way this goes
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < AudioClip::kStreamFromBytes) return nullptr;
    // The header of a WAV file is a few dozen bytes; a file whose data chunk comes later than
    // this is decoded whole instead.
    uint8_t head[4096];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got <= 0) return nullptr;
    std::string error;
    const std::optional<WavData> where =
        locate_wav_data({head, static_cast<size_t>(got)}, static_cast<uint64_t>(st.st_size), error);
    if (!where || where->rate != kAudioRate) return nullptr;
    const uint64_t bytes = where->frames * static_cast<uint64_t>(where->channels) * sizeof(int16_t);
    if (bytes < AudioClip::kStreamFromBytes || where->frames > static_cast<uint64_t>(kMaxClipSeconds) * kAudioRate)
      return nullptr;
    clip->name_ = std::string(name);
    clip->channels_ = where->channels;
    clip->frames_ = static_cast<int>(where->frames);
    clip->data_offset_ = where->offset;
    return clip;
  }
};

namespace {

// A clip decoded from the files under `root`, with what to log once (key, text) when it did not
// load; touches no shared state, so worker threads may run it.
struct Decoded {
  std::shared_ptr<AudioClip> clip;
  std::string log_key, log_text;
};

Decoded decode_quietly(const std::string& root, std::string_view resource_path) {
  const std::string base = root + "/" + std::string(resource_path);
  std::vector<std::string> candidates;
  if (ends_with(resource_path, ".wav") || ends_with(resource_path, ".ogg")) candidates.push_back(base);
  else candidates = {base + ".wav", base + ".ogg"};

  for (const std::string& file : candidates) {
    if (!ends_with(file, ".ogg"))
      if (auto clip = ClipOpener::stream_wav(file, resource_path)) return {clip, {}, {}};
    auto bytes = read_file(file);
    if (!bytes) continue;
    std::string error;
    auto sound = ends_with(file, ".ogg") ? decode_ogg(*bytes, error) : decode_wav(*bytes, error);
    if (!sound)
      return {nullptr, "audio-decode:" + std::string(resource_path),
              "Audio: cannot decode '" + std::string(resource_path) + "' (" + file + "): " + error};
    auto clip = AudioClip::from_samples(std::string(resource_path), sound->channels, sound->rate, std::move(sound->samples));
    if (!clip)
      return {nullptr, "audio-decode:" + std::string(resource_path),
              "Audio: cannot decode '" + std::string(resource_path) + "' (" + file + "): longer than " +
                  std::to_string(kMaxClipSeconds) + " s"};
    return {clip, {}, {}};
  }
  return {nullptr, "audio-missing:" + std::string(resource_path),
          "Audio: missing clip '" + std::string(resource_path) + "' (looked for " + candidates.front() +
              (candidates.size() > 1 ? " and .ogg" : "") + ")"};
}

// Main-thread half of a decode: logs and caches. A null clip is stored too, so a bad path is not
// read from disk again until the cache is cleared.
std::shared_ptr<AudioClip> remember(std::string_view resource_path, Decoded d) {
  if (!d.log_text.empty()) log_once(d.log_key, d.log_text);
  state().clips.emplace(std::string(resource_path), d.clip);
  return d.clip;
}

// Clips decoded on worker threads since preload_in_background(), biggest work first as listed.
struct ClipBatch {
  std::string root;
  std::vector<std::string> paths;
  std::vector<Decoded> out;
  // Index of the next path to claim; at or past paths.size() nothing is left.
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;

  // Run by the pool and by the finishing thread at once. fetch_add hands each index to one caller,
  // so no two threads write the same slot of `out`, and paths and root stay unchanged meanwhile.
  void work() {
    for (size_t i; (i = next.fetch_add(1)) < paths.size();) out[i] = decode_quietly(root, paths[i]);
  }
  // The caller helps with unclaimed paths before joining. Harmless to call twice: the second time
  // no index is left and the pool is empty.
  void finish() {
    work();
    for (std::thread& t : pool) t.join();
    pool.clear();
  }
  // The workers hold a raw pointer to this batch, so they must be joined before its members go.
  ~ClipBatch() { finish(); }
};

std::unique_ptr<ClipBatch>& started_clips() {
  static std::unique_ptr<ClipBatch> b;
  return b;
}

// Waits for a background decode and caches what it gave, when it read from today's root.
void take_started_clips() {
  // Moving the batch out first leaves the slot empty, so later loads no longer wait on it.
  std::unique_ptr<ClipBatch> batch = std::move(started_clips());
  if (!batch) return;
  batch->finish();
  // Clips read from another root would be cached under the wrong files' paths, so the whole batch
  // is dropped and load() decodes again.
  if (batch->root != state().root) return;
  for (size_t i = 0; i < batch->paths.size(); ++i)
    if (!state().clips.count(batch->paths[i])) remember(batch->paths[i], std::move(batch->out[i]));
}

}  // namespace

// ---- AudioClip -------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::load(std::string_view resource_path) {
  auto& clips = state().clips;
  // A cached path returns here without waiting for a running batch.
  if (auto it = clips.find(resource_path); it != clips.end()) return it->second;
  if (started_clips()) {
    take_started_clips();
    // Looked up again because the batch may not have listed this path, or may have been dropped
    // for its root.
    if (auto it = clips.find(resource_path); it != clips.end()) return it->second;
  }
  return remember(resource_path, decode_quietly(state().root, resource_path));
}

void AudioClip::preload_in_background(std::vector<std::string> resource_paths) {
  std::unique_ptr<ClipBatch>& batch = started_clips();
  batch.reset();  // an earlier one nobody took is finished and dropped
  batch = std::make_unique<ClipBatch>();
  batch->root = state().root;
  batch->paths = std::move(resource_paths);
  // Sized before any thread starts, so the workers never see the vector reallocate.
  batch->out.resize(batch->paths.size());
  const size_t threads = std::min<size_t>(2, batch->paths.size());
  // The raw pointer stays good when the unique_ptr is moved, since the batch itself keeps its heap
  // address.
  for (size_t t = 0; t < threads; ++t) batch->pool.emplace_back([b = batch.get()] { b->work(); });
}

AudioClip::~AudioClip() {
  if (fd_ >= 0) ::close(fd_);
}

int AudioClip::read(int64_t frame, std::span<int16_t> out) const {
  const auto ch = static_cast<size_t>(channels_);
  if (frame < 0 || frame >= frames_) return 0;
  const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(out.size() / ch), frames_ - frame));
  if (n == 0) return 0;
  const size_t count = n * ch;
  if (!streamed()) {
    std::copy_n(samples_.begin() + static_cast<long>(static_cast<size_t>(frame) * ch), count, out.begin());
    return static_cast<int>(n);
  }
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  const size_t want = count * sizeof(int16_t);
  size_t done = 0;
  auto at = static_cast<off_t>(data_offset_ + static_cast<uint64_t>(frame) * ch * sizeof(int16_t));
  while (done < want) {
    const ssize_t got = ::pread(fd_, dst + done, want - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  std::memset(dst + done, 0, want - done);  // what the file no longer holds plays as silence
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < count; ++i) {
      const auto u = static_cast<uint16_t>(out[i]);
      out[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
    }
  return static_cast<int>(n);
}

std::shared_ptr<AudioClip> AudioClip::from_samples(std::string name, int channels, int rate,
                                                   std::vector<int16_t> samples) {
  if (channels < 1 || channels > 2 || rate < 1 || rate > 384000) return nullptr;
  if (samples.size() < static_cast<size_t>(channels)) return nullptr;
  // Checked before resampling, because a low rate multiplies the size: 600 mono samples at 1 Hz
  // pass as 600 s and grow to 26,460,000 frames, while 601 are refused.
  const double seconds = static_cast<double>(samples.size() / static_cast<size_t>(channels)) / rate;
  if (seconds > kMaxClipSeconds) return nullptr;
  if (rate != kAudioRate) samples = resample(samples, channels, rate, kAudioRate);
  // Drops a trailing half frame: 5 stereo samples become 4.
  samples.resize(samples.size() / static_cast<size_t>(channels) * static_cast<size_t>(channels));
  // Resampling can round down to nothing: one frame at 384000 Hz is about 0.11 of a frame at
  // kAudioRate.
  if (samples.empty()) return nullptr;
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = std::move(name);
  c->channels_ = channels;
  c->frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
  c->samples_ = std::move(samples);
  return c;
}

// ---- AudioSource -----------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : Cloneable<AudioSource>(o), clip(o.clip), loop(o.loop), play_on_awake(o.play_on_awake), volume_(o.volume_) {}

AudioSource::~AudioSource() { stop(); }

void AudioSource::set_volume(float v) {
  // NaN is handled apart because clamp would hand it back unchanged.
  volume_ = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
  if (is_playing()) Audio::backend().set_volume(voice_, volume_);
}

void AudioSource::play() {
  // Leaves before stop(), so with no clip a voice that is already playing carries on.
  if (!clip) return;
  stop();
  World& w = game_object().world();
  Audio::attach(w);
  voice_ = Audio::backend().start({clip, volume_, loop, w.time().frame});
  generation_ = Audio::generation();
  sent_loop_ = loop;
}

void AudioSource::stop() {
  // Voice ids are unique only within one backend, so after a swap the same number could name
  // another source's voice. The generation check keeps this from stopping it.
  if (voice_ && generation_ == Audio::generation()) Audio::backend().stop(voice_);
  voice_ = 0;
}

bool AudioSource::is_playing() const {
  return voice_ && generation_ == Audio::generation() && Audio::backend().playing(voice_);
}

float AudioSource::time() const {
  return is_playing() ? static_cast<float>(Audio::backend().position(voice_)) : 0.f;
}

void AudioSource::on_enable() {
  if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }
void AudioSource::on_destroy() { stop(); }

// `loop` is a plain public field, so a change is noticed here by comparing it with the value last
// sent to the backend.
void AudioSource::update() {
  if (loop != sent_loop_ && is_playing()) {
    Audio::backend().set_loop(voice_, loop);
    sent_loop_ = loop;
  }
}

// ---- Audio -----------------------------------------------------------------------------------

void Audio::set_backend(std::unique_ptr<AudioBackend> backend) {
  State& s = state();
  // The backend is never null, which lets backend() dereference it unchecked.
  s.backend = backend ? std::move(backend) : std::make_unique<TestAudioBackend>();
  // Makes all voice ids handed out so far stale; sources then report not playing.
  ++generation_;
  apply_pause();
}

AudioBackend& Audio::backend() { return *state().backend; }

TestAudioBackend* Audio::test_backend() { return dynamic_cast<TestAudioBackend*>(state().backend.get()); }

bool Audio::use_device() {
  std::string error;
  auto device = DeviceAudioBackend::open(error);
  if (!device) {
    log("Audio: no audio device (" + error + "); playing silently");
    return false;
  }
  set_backend(std::move(device));
  return true;
}

void Audio::set_paused(bool paused) {
  paused_ = paused;
  apply_pause();
}

void Audio::set_suspended(bool suspended) {
  suspended_ = suspended;
  apply_pause();
}

// Either flag alone silences the backend: returning from the background with the sound switch off
// clears suspended_ but stays paused.
void Audio::apply_pause() { state().backend->set_paused(paused_ || suspended_); }

void Audio::set_resource_root(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  state().root = std::move(dir);
  clear_clip_cache();
}

const std::string& Audio::resource_root() { return state().root; }

// Sources keep their own shared_ptr, so clips in use survive this.
void Audio::clear_clip_cache() { state().clips.clear(); }

void Audio::attach(World& world) {
  auto& attached = state().attached;
  if (std::find(attached.begin(), attached.end(), &world) != attached.end()) return;
  attached.push_back(&world);
  auto guard = std::make_shared<AttachGuard>(&world);
  // Asks for the backend on every tick, so a swapped backend is driven without attaching again.
  // The hook owns the guard, whose destructor removes the world from the list when the hook is
  // destroyed.
  world.add_hook(Phase::Input, [guard] { Audio::backend().advance(guard->world->time().unscaled_delta); });
}

}  // namespace eng
