// The interface between audio sources and whatever makes the sound: the SDL device
// (device_backend.h) or the frame-clock test backend (test_backend.h). A backend owns its voices;
// sources hold only a voice id. Main thread only; a device backend guards its own mixer thread.
#pragma once
#include <cstdint>
#include <memory>

namespace eng {

class AudioClip;

// Every clip is kept at this rate (Hz) and the mixer runs at it.
inline constexpr int kAudioRate = 44100;

// Longest clip accepted, in seconds (about 100 MB of stereo samples at kAudioRate); the game's
// music loops run well under a minute.
inline constexpr int kMaxClipSeconds = 600;

// Names one voice of one backend; 0 is none. Ids are never reused within a backend.
using VoiceId = uint64_t;

struct VoiceStart {
  std::shared_ptr<const AudioClip> clip;  // never none
  float volume = 1;                       // 0..1
  bool loop = false;
  uint64_t frame = 0;                     // the world's frame number when play() was called
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice at the beginning of its clip. The backend keeps the clip alive while it plays.
  virtual VoiceId start(const VoiceStart& s) = 0;
  // Stops and forgets a voice; unknown ids are ignored.
  virtual void stop(VoiceId id) = 0;
  virtual void set_volume(VoiceId id, float volume) = 0;
  virtual void set_loop(VoiceId id, bool loop) = 0;
  // Started, not stopped, not at its end. A paused voice is still playing.
  virtual bool playing(VoiceId id) const = 0;
  // Seconds into the clip; 0 for unknown ids.
  virtual double position(VoiceId id) const = 0;
  // Silences and freezes every voice (the sound switch and the app in the background).
  virtual void set_paused(bool paused) = 0;
  // One frame of the game's clock passed (unscaled seconds). The test backend moves its voices on
  // by it; the device plays in real time and only tidies up.
  virtual void advance(double seconds) = 0;
};

}  // namespace eng
