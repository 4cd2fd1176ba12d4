// Particle emitters: burst and rate emission, lifetime, gravity, duration, the cap, colour and
// size over life on screen, and repeatable runs from a seeded random source.
#include "engine/core/random.h"
#include "engine/render/particles.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

// Fixture whose emitters start out inert: no autoplay, no rate and no speed, so a test switches on
// just the behaviour it measures. Time passes either through simulate() on the emitter or through
// whole world frames, and results are read from the live particles or from screen pixels.
class Particles : public HeadlessScene {
 protected:
  ParticleEmitter* emitter(Vec3 pos = {0, 0, 0}) {
    GameObject* go = world.create("sparkles");
    go->transform.local_position = pos;
    auto* e = go->add<ParticleEmitter>();
    e->play_on_awake = false;
    e->rate = 0;
    e->speed_min = e->speed_max = 0;
    return e;
  }
};

TEST_F(Particles, BurstLivesItsLifetimeThenIsGone) {
  ParticleEmitter* e = emitter();
  e->burst = 50;
  e->lifetime = 0.5f;
  // play() releases the burst at once, before any time passes, so burst and lifetime must be set
  // first.
  e->play();
  EXPECT_EQ(e->alive_count(), 50);
  e->simulate(0.49f);
  EXPECT_EQ(e->alive_count(), 50);
  e->simulate(0.02f);
  EXPECT_EQ(e->alive_count(), 0);
}

TEST_F(Particles, RateEmitsPerSecondOfFrameTime) {
  ParticleEmitter* e = emitter();
  e->rate = 30;
  e->lifetime = 10;
  e->play();
  for (int i = 0; i < 60; ++i) world.run_frame(1.f / 60.f);
  EXPECT_NEAR(e->alive_count(), 30, 1);
  e->stop();
  EXPECT_FALSE(e->is_playing());
  const int before = e->alive_count();
  // Ages reach about 1.5 s against a lifetime of 10, so no particle can expire and hide a newly
  // emitted one.
  for (int i = 0; i < 30; ++i) world.run_frame(1.f / 60.f);
  EXPECT_EQ(e->alive_count(), before) << "stopped: no new particles, the old ones live on";
}

TEST_F(Particles, DurationEndsEmissionByItself) {
  ParticleEmitter* e = emitter();
  e->rate = 100;
  e->duration = 0.5f;
  e->lifetime = 10;
  e->play();
  // Runs for 1 s, twice the duration: 100 per second for 0.5 s gives 50, and the remaining steps
  // must add nothing.
  for (int i = 0; i < 10; ++i) e->simulate(0.1f);
  EXPECT_FALSE(e->is_playing());
  EXPECT_EQ(e->alive_count(), 50);
}

TEST_F(Particles, GravityPullsAndCapHolds) {
  ParticleEmitter* e = emitter({0.5f, 0.25f, 0});
  e->burst = 3;
  e->gravity = {0, -10};
  e->lifetime = 5;
  e->play();
  for (int i = 0; i < 100; ++i) e->simulate(0.01f);
  for (const auto& p : e->particles()) {
    EXPECT_NEAR(p.position.x, 0.5f, 1e-4);
    // With 0.01 s steps the sum can miss the exact fall by g * t * dt / 2 = 0.05, hence the wide
    // tolerance.
    EXPECT_NEAR(p.position.y, 0.25f - 5.f, 0.1f);  // y0 - g t^2 / 2 after 1 s
    EXPECT_NEAR(p.velocity.y, -10.f, 1e-3);
  }
  e->max_particles = 5;
  // The three burst particles are still alive, so only two of the ten fit under the cap.
  e->emit(10);
  EXPECT_EQ(e->alive_count(), 5);
}

TEST_F(Particles, SpeedAndSpreadSetTheLaunch) {
  ParticleEmitter* e = emitter();
  e->speed_min = 1;
  e->speed_max = 2;
  e->direction_degrees = 90;
  e->spread_degrees = 60;  // within 30 degrees of straight up
  e->emit(200);
  for (const auto& p : e->particles()) {
    const float s = p.velocity.length();
    EXPECT_GE(s, 1.f - 1e-4f);
    EXPECT_LE(s, 2.f + 1e-4f);
    EXPECT_GE(p.velocity.y, s * std::cos(3.14159265f / 6.f) - 1e-4f);
  }
}

TEST_F(Particles, SeededRunsRepeat) {
  auto run = [&] {
    // Reseeding inside the lambda starts both runs from the same random state.
    random().set_seed(1234);
    ParticleEmitter* e = emitter();
    e->speed_min = 0.2f;
    e->speed_max = 3;
    e->emit_radius = 0.1f;
    e->emit(20);
    e->simulate(0.3f);
    std::vector<float> xs;
    for (const auto& p : e->particles()) xs.push_back(p.position.x), xs.push_back(p.position.y);
    return xs;
  };
  const auto a = run();
  const auto b = run();
  EXPECT_EQ(a, b);
  // Positions are stored as x, y pairs, so indices 0 and 2 are the x of the first two particles.
  EXPECT_NE(a[0], a[2]) << "particles differ from each other";
}

TEST_F(Particles, ColourAndSizeChangeOverLifeOnScreen) {
  ParticleEmitter* e = emitter();
  e->burst = 1;
  e->lifetime = 1;
  e->size_start = 0.2f;  // 20 px
  e->size_end = 0.0f;
  e->color_start = {1, 0, 0, 1};
  e->color_end = {0, 0, 1, 1};
  e->play();
  e->simulate(0.0001f);
  Image im;
  // Renders the camera directly, because a world frame would age the particle as well.
  camera->render();
  ASSERT_TRUE(renderer->read_screen(im));
  EXPECT_PIXEL(im, 100, 100, kRed);
  EXPECT_PIXEL(im, 93, 93, kRed);
  e->simulate(0.5f);  // halfway: half the size, half-way colour
  camera->render();
  ASSERT_TRUE(renderer->read_screen(im));
  EXPECT_PIXEL(im, 100, 100, (Rgba{128, 0, 127, 255}));
  // This pixel is 7 px from the centre: inside the 20 px square, outside the 10 px one.
  EXPECT_PIXEL(im, 93, 93, kBlack);
  // One particle in each of the two direct renders; the count adds up across them.
  EXPECT_EQ(renderer->stats().sprites, 2);
}

TEST_F(Particles, SpriteParticlesUseTheTexture) {
  ParticleEmitter* e = emitter();
  e->sprite = Sprite::from_texture(solid_texture(8, 8, kGreen), 100);
  e->color_end = Color::white();
  e->size_start = e->size_end = 0.1f;
  e->burst = 1;
  e->play();
  const Image im = frame();
  EXPECT_PIXEL(im, 100, 100, kGreen);
  EXPECT_PIXEL(im, 115, 100, kBlack);
}

}  // namespace
}  // namespace eng::test
