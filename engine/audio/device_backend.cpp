// SDL audio device: opens the output, mixes voices in SDL's callback, and keeps clip lifetimes on
// the main thread (the callback only marks voices done; advance() frees them).
#include "engine/audio/device_backend.h"

#include <SDL.h>

#include <cstring>

#include "engine/audio/audio.h"

namespace eng {
namespace {
// Holds the device lock for a scope.
class Lock {
 public:
  // While this is held SDL does not run the callback, so the lists can change without the mixer
  // seeing them half updated.
  explicit Lock(SDL_AudioDeviceID d) : d_(d) { SDL_LockAudioDevice(d_); }
  ~Lock() { SDL_UnlockAudioDevice(d_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID d_;
};
}  // namespace

std::unique_ptr<DeviceAudioBackend> DeviceAudioBackend::open(std::string& error) {
  std::unique_ptr<DeviceAudioBackend> b(new DeviceAudioBackend());
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return nullptr;
    }
    b->owns_subsystem_ = true;
  }
  // Up to 32 voices can then be added without reallocating under the lock, which would hold up the
  // audio thread.
  b->ids_.reserve(32);
  b->clips_.reserve(32);
  b->streams_.reserve(32);
  b->mix_.reserve(32);
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;  // about 23 ms at 44.1 kHz
  want.callback = &DeviceAudioBackend::callback;
  want.userdata = b.get();
  SDL_AudioSpec have{};
  // The final 0 allows no departure from `want`, so the callback can rely on 16-bit stereo at
  // kAudioRate.
  b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (b->device_ == 0) {
    error = SDL_GetError();
    return nullptr;  // the destructor gives the subsystem back
  }
  SDL_PauseAudioDevice(b->device_, 0);
  return b;
}

DeviceAudioBackend::~DeviceAudioBackend() {
  // Closing has to come before the subsystem is given back and before the lists the callback reads
  // are destroyed.
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback to finish
  if (owns_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on SDL's audio thread with the device lock already held by SDL, so it reads mix_ and
// paused_ without taking it. `len` counts bytes: 1024 stereo frames are 4096 bytes, or 2048
// samples.
void DeviceAudioBackend::callback(void* self, uint8_t* stream, int len) {
  auto* b = static_cast<DeviceAudioBackend*>(self);
  std::span<int16_t> out(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / sizeof(int16_t));
  mix_voices(b->mix_, out, b->paused_);
}

int DeviceAudioBackend::find(VoiceId id) const {
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return static_cast<int>(i);
  return -1;
}

// Moves the owners out first, so erasing the emptied entries destroys no clip or window under the
// lock. The four lists must lose the same index to stay parallel.
DeviceAudioBackend::Released DeviceAudioBackend::erase(int index) {
  const auto i = static_cast<long>(index);
  Released r{std::move(clips_[static_cast<size_t>(index)]), std::move(streams_[static_cast<size_t>(index)])};
  ids_.erase(ids_.begin() + i);
  mix_.erase(mix_.begin() + i);
  clips_.erase(clips_.begin() + i);
  streams_.erase(streams_.begin() + i);
  return r;
}

VoiceId DeviceAudioBackend::start(const VoiceStart& s) {
  // Reaps ended voices before adding one, ahead of the lock below so that what it frees is
  // released unlocked.
  advance(0);
  const VoiceId id = next_++;
  MixVoice m;
  m.clip = s.clip.get();
  m.volume = s.volume;
  m.loop = s.loop;
  std::unique_ptr<MixStream> stream;
  if (s.clip->streamed()) {
    stream = std::make_unique<MixStream>();
    // Allocated before the lock is taken. The mixer's raw pointer stays valid when streams_ grows,
    // since only the owning pointer moves.
    stream->window.resize(static_cast<size_t>(AudioClip::kStreamWindowFrames) * static_cast<size_t>(s.clip->channels()));
    m.stream = stream.get();
  }
  Lock lock(device_);
  ids_.push_back(id);
  clips_.push_back(s.clip);
  streams_.push_back(std::move(stream));
  mix_.push_back(m);
  return id;
}

void DeviceAudioBackend::stop(VoiceId id) {
  // Declared before the lock because locals are destroyed in reverse order.
  Released keep;  // released after the lock
  Lock lock(device_);
  const int i = find(id);
  if (i < 0) return;
  keep = erase(i);
}

void DeviceAudioBackend::set_volume(VoiceId id, float volume) {
  Lock lock(device_);
  if (const int i = find(id); i >= 0) mix_[static_cast<size_t>(i)].volume = volume;
}

void DeviceAudioBackend::set_loop(VoiceId id, bool loop) {
  Lock lock(device_);
  if (const int i = find(id); i >= 0) mix_[static_cast<size_t>(i)].loop = loop;
}

bool DeviceAudioBackend::playing(VoiceId id) const {
  Lock lock(device_);
  const int i = find(id);
  // An ended voice stays listed until advance() reaps it, so being found is not enough.
  return i >= 0 && !mix_[static_cast<size_t>(i)].done;
}

double DeviceAudioBackend::position(VoiceId id) const {
  Lock lock(device_);
  const int i = find(id);
  if (i < 0) return 0;
  const MixVoice& m = mix_[static_cast<size_t>(i)];
  return m.done ? 0.0 : static_cast<double>(m.pos) / kAudioRate;
}

void DeviceAudioBackend::set_paused(bool paused) {
  Lock lock(device_);
  paused_ = paused;
}

void DeviceAudioBackend::advance(double /*seconds*/) {
  std::vector<Released> finished;
  {
    Lock lock(device_);
    // Goes backwards, so that erasing an entry shifts only those already visited.
    for (int i = static_cast<int>(ids_.size()) - 1; i >= 0; --i)
      if (mix_[static_cast<size_t>(i)].done) finished.push_back(erase(i));
  }
}

}  // namespace eng
