// A silent audio backend driven by the frame clock, so tests know exactly on which frame a sound
// ends, and which records every sound that was started. Also what runs when no device is open.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/backend.h"

namespace eng {

class TestAudioBackend : public AudioBackend {
 public:
  struct Started {
    std::string clip;   // the clip's name (its resource path)
    uint64_t frame = 0; // the world frame in which it was started
    float volume = 1;
    bool loop = false;
  };

  VoiceId start(const VoiceStart& s) override;
  void stop(VoiceId id) override;
  void set_volume(VoiceId id, float volume) override;
  void set_loop(VoiceId id, bool loop) override;
  bool playing(VoiceId id) const override;
  double position(VoiceId id) const override;
  void set_paused(bool paused) override { paused_ = paused; }
  // Moves every voice on by `seconds` unless paused; a voice without loop ends once it reaches the
  // end of its clip, a looping one wraps around.
  void advance(double seconds) override;

  // Every start, oldest first (kept until clear_records).
  const std::vector<Started>& started() const { return started_; }
  int started_count(std::string_view clip) const;
  int stop_count() const { return stops_; }
  // Names of the clips playing now, in the order they were started.
  std::vector<std::string> playing_clips() const;
  // Volume of the newest playing voice of `clip`, or -1 if none plays.
  float volume_of(std::string_view clip) const;
  bool paused() const { return paused_; }
  void clear_records();

 private:
  struct Voice {
    VoiceId id;
    std::string clip;
    double frames;    // length of the clip in sample frames
    double pos = 0;   // sample frames played
    float volume;
    bool loop;
  };
  const Voice* find(VoiceId id) const;
  Voice* find(VoiceId id) { return const_cast<Voice*>(static_cast<const TestAudioBackend*>(this)->find(id)); }

  std::vector<Voice> voices_;
  std::vector<Started> started_;
  VoiceId next_ = 1;
  int stops_ = 0;
  bool paused_ = false;
};

}  // namespace eng
