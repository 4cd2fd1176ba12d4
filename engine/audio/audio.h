// Audio for the game: clips decoded once from the resource folder (the music streamed from its
// file), sources that play them, and one global pause. Playback itself happens in a backend
// (backend.h): the SDL device, or the test backend that advances with the frame clock. Leans on
// the world's Input phase to tick the clock. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/core/world.h"  // object.h needs TaskEntry complete for Cloneable

namespace eng {

class TestAudioBackend;

// A sound at kAudioRate, 16-bit samples, mono or interleaved stereo. Short clips are decoded into
// memory. A long WAV file already at kAudioRate (the music) is streamed instead: the clip keeps the
// file open and the mixer reads a window of it at a time, the same samples without holding them
// all. Clips are immutable once made and shared by every source that plays them.
class AudioClip {
 public:
  // WAV files whose samples take at least this many bytes are streamed from disk (about 6 s of
  // stereo); every sound effect of the game is far shorter, each music loop several times longer.
  static constexpr uint64_t kStreamFromBytes = 1 << 20;
  // Frames a playing voice of a streamed clip holds at a time (about 0.19 s, 32 KB of stereo).
  static constexpr int kStreamWindowFrames = 8192;

  // The clip at "<resource root>/<resource_path>.wav" (or ".ogg"), decoded on the first call and
  // cached by path for the rest of the process. A path that already ends in ".wav" or ".ogg" is used
  // as it is. Missing or undecodable files give none and are logged once per path.
  static std::shared_ptr<AudioClip> load(std::string_view resource_path);
  // Starts decoding the listed clips on worker threads and returns at once; the next load() waits
  // for them and caches them all (under the resource root they were started with, even across
  // clear_clip_cache(): they were read from the files just now). Start-up uses it so the music is
  // decoded while the window opens. An earlier unclaimed start is dropped.
  static void preload_in_background(std::vector<std::string> resource_paths);
  // A clip from 16-bit samples (interleaved when stereo) recorded at `rate` Hz; resampled to
  // kAudioRate when it differs. None when channels is not 1 or 2, the rate is not 1..384000 Hz,
  // there is not one whole frame of samples, or the clip would last longer than kMaxClipSeconds
  // (a file that claims a tiny rate would otherwise ask for gigabytes when resampled).
  static std::shared_ptr<AudioClip> from_samples(std::string name, int channels, int rate,
                                                 std::vector<int16_t> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // The resource path it was loaded from (or the name given to from_samples).
  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  // Sample frames (one sample per channel) at kAudioRate.
  int frames() const { return frames_; }
  // Seconds.
  float length() const { return static_cast<float>(frames_) / kAudioRate; }
  // The samples in memory; empty when the clip is streamed.
  std::span<const int16_t> samples() const { return samples_; }
  // Played from its file a window at a time (see read()).
  bool streamed() const { return fd_ >= 0; }
  // Copies the frames from `frame` on into `out` (interleaved as the clip is), as many as fit and
  // the clip has, and returns how many; 0 when `frame` is outside the clip. Frames a streamed clip
  // cannot read from its file (it shrank or failed since the clip opened) come out silent. Any
  // thread; the mixer calls it to refill a streamed voice, which costs one read from the file.
  int read(int64_t frame, std::span<int16_t> out) const;

 private:
  friend struct ClipOpener;
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frames_ = 0;
  std::vector<int16_t> samples_;
  int fd_ = -1;                // a streamed clip's file, open for the clip's life
  uint64_t data_offset_ = 0;   // where its samples begin in the file
};

// Plays one clip at a time. Sources keep playing across frames until the clip ends (unless it
// loops), stop() is called, or the component is disabled or destroyed.
class AudioSource : public Cloneable<AudioSource> {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;          // read when play() starts; a change while playing applies next frame
  bool play_on_awake = false; // play the clip whenever the source becomes enabled

  AudioSource() = default;
  AudioSource(const AudioSource& o);  // copies the settings, not the playback
  ~AudioSource() override;

  // Volume 0..1; values outside are clamped (NaN counts as 0). Applies at once, also while playing.
  void set_volume(float v);
  float volume() const { return volume_; }
  // Starts `clip` from its beginning (restarting it if it was playing). With no clip it does nothing.
  void play();
  void stop();
  // True from play() until the clip ends or stop(). While audio is paused globally a source keeps
  // playing: silent, its position frozen.
  bool is_playing() const;
  // Seconds into the clip (0 when not playing).
  float time() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void update() override;

 private:
  VoiceId voice_ = 0;
  uint64_t generation_ = 0;  // the backend generation the voice belongs to
  float volume_ = 1;
  bool sent_loop_ = false;
};

// Process-wide audio state: the backend, the global pause and the resource root.
class Audio {
 public:
  // Installs a backend; every playing source stops. None installs a fresh TestAudioBackend, which is
  // also what runs before anything is installed.
  static void set_backend(std::unique_ptr<AudioBackend> backend);
  static AudioBackend& backend();
  // The installed backend when it is a TestAudioBackend, else none. Owned by Audio.
  static TestAudioBackend* test_backend();
  // Opens the audio device (SDL, default output) and installs it. On failure logs, keeps the
  // current backend and returns false, so the game runs silently by the frame clock.
  static bool use_device();

  // The sound switch: while paused every source is silent and frozen, but still "playing".
  static void set_paused(bool paused);
  static bool paused() { return paused_; }
  // The application is in the background (minimised, phone locked): silent and frozen like pause,
  // but kept apart from the player's sound switch.
  static void set_suspended(bool suspended);
  static bool suspended() { return suspended_; }

  // Folder that AudioClip::load resolves resource paths against. Changing it empties the clip cache.
  static void set_resource_root(std::string dir);
  static const std::string& resource_root();
  static void clear_clip_cache();

  // Increments on every set_backend; sources use it to notice that their voice is gone.
  static uint64_t generation() { return generation_; }
  // Makes the backend's clock tick with `world`'s frames (unscaled time, at the start of each
  // frame). Idempotent; sources call it when they play.
  static void attach(World& world);

 private:
  static void apply_pause();
  static inline bool paused_ = false;
  static inline bool suspended_ = false;
  static inline uint64_t generation_ = 1;
};

}  // namespace eng
