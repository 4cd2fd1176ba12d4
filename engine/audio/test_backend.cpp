// The frame-clock audio backend: voices are positions in sample frames, moved on by advance().
#include "engine/audio/test_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace eng {
namespace {
// Frame steps such as 1/60 s arrive as floats; a voice within this many sample frames of its end has
// ended, so 12 steps of 1/60 s finish a 0.2 s clip whichever way the float rounded.
constexpr double kEndSlack = 1e-3;
}  // namespace

VoiceId TestAudioBackend::start(const VoiceStart& s) {
  const VoiceId id = next_++;
  voices_.push_back({id, s.clip->name(), static_cast<double>(s.clip->frames()), 0, s.volume, s.loop});
  started_.push_back({s.clip->name(), s.frame, s.volume, s.loop});
  return id;
}

void TestAudioBackend::stop(VoiceId id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  voices_.erase(it);
  ++stops_;
}

const TestAudioBackend::Voice* TestAudioBackend::find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void TestAudioBackend::set_volume(VoiceId id, float volume) {
  if (Voice* v = find(id)) v->volume = volume;
}

void TestAudioBackend::set_loop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->loop = loop;
}

bool TestAudioBackend::playing(VoiceId id) const { return find(id) != nullptr; }

double TestAudioBackend::position(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->pos / kAudioRate : 0.0;
}

void TestAudioBackend::advance(double seconds) {
  if (paused_ || seconds <= 0) return;
  const double step = seconds * kAudioRate;
  for (Voice& v : voices_) {
    v.pos += step;
    if (v.loop && v.pos >= v.frames - kEndSlack) {
      v.pos = std::fmod(v.pos, v.frames);
      if (v.frames - v.pos < kEndSlack) v.pos = 0;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= v.frames - kEndSlack; });
}

int TestAudioBackend::started_count(std::string_view clip) const {
  return static_cast<int>(std::count_if(started_.begin(), started_.end(), [&](const Started& s) { return s.clip == clip; }));
}

std::vector<std::string> TestAudioBackend::playing_clips() const {
  std::vector<std::string> out;
  for (const Voice& v : voices_) out.push_back(v.clip);
  return out;
}

float TestAudioBackend::volume_of(std::string_view clip) const {
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
    if (it->clip == clip) return it->volume;
  return -1.f;
}

void TestAudioBackend::clear_records() {
  started_.clear();
  stops_ = 0;
}

}  // namespace eng
