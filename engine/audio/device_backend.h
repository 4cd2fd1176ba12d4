// The audio backend that plays through the SDL audio device with our own mixer (mixer.h).
// Voices live under the device lock; the audio thread mixes them, the main thread starts, stops
// and reaps them. Under SDL_AUDIODRIVER=dummy it runs without sound hardware.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/audio/mixer.h"

namespace eng {

class DeviceAudioBackend : public AudioBackend {
 public:
  // Opens the default output at kAudioRate, 16-bit stereo (SDL converts for the hardware).
  // None when SDL's audio cannot start or no device opens; `error` says why.
  static std::unique_ptr<DeviceAudioBackend> open(std::string& error);
  ~DeviceAudioBackend() override;

  VoiceId start(const VoiceStart& s) override;
  void stop(VoiceId id) override;
  void set_volume(VoiceId id, float volume) override;
  void set_loop(VoiceId id, bool loop) override;
  bool playing(VoiceId id) const override;
  double position(VoiceId id) const override;
  void set_paused(bool paused) override;
  // Frees the voices that ended since the last call.
  void advance(double seconds) override;

 private:
  DeviceAudioBackend() = default;
  static void callback(void* self, uint8_t* stream, int len);
  // What erase() takes out of the lists, to be released after the lock.
  struct Released {
    std::shared_ptr<const AudioClip> clip;
    std::unique_ptr<MixStream> stream;
  };
  // Index of a voice in the parallel lists, or -1. Call under the lock.
  int find(VoiceId id) const;
  Released erase(int index);

  uint32_t device_ = 0;
  bool paused_ = false;
  bool owns_subsystem_ = false;
  VoiceId next_ = 1;
  // Parallel lists guarded by the device lock: ids, clips and the windows of streamed clips
  // (released on the main thread only), and the mixer's state of each voice.
  std::vector<VoiceId> ids_;
  std::vector<std::shared_ptr<const AudioClip>> clips_;
  std::vector<std::unique_ptr<MixStream>> streams_;
  std::vector<MixVoice> mix_;
};

}  // namespace eng
