// Frame tasks: timing of waits, first step inside the start call, stop by name, loops, waiting
// for another task, and frames freed when the owner goes away.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace eng;

namespace {
// Runs coroutine tasks on a Runner component and checks in which frame they resume and when their
// coroutine frames are freed. A test hands a Runner coroutine to start_task, which runs it up to
// its first suspension, then advances the world with frames(n). The coroutines leave their traces
// in Runner's fields, while a LifeCounter local shows whether a suspended frame still exists. The
// fixture builds a new world, object and Runner for each test and zeroes the static count.
constexpr float kStep = 1 / 60.f;

// Counts live coroutine frames: a task holds one in a local, so a frame that is never freed
// leaves the count above zero.
struct LifeCounter {
  static inline int alive = 0;
  LifeCounter() { ++alive; }
  LifeCounter(const LifeCounter&) { ++alive; }
  ~LifeCounter() { --alive; }
};

struct Runner : Component {
  std::vector<std::string> events;
  int loops = 0;
  uint64_t resumed_frame = 0;

  Task wait_one_second() {
    co_await wait_seconds(1);
    resumed_frame = World::current()->time().frame;
  }
  Task first_step() {
    events.push_back("first");
    co_await next_frame();
    events.push_back("second");
  }
  // The tag is taken by value so that it lives in the coroutine frame; a reference to the caller's
  // temporary would dangle after the first suspension.
  Task forever(std::string tag) {
    LifeCounter guard;
    for (;;) {
      events.push_back(tag);
      co_await next_frame();
    }
  }
  Task loop_once(int restarts) {
    ++loops;
    co_await next_frame();
    // The new instance runs its first step inside this call, so loops rises before the current
    // instance ends.
    if (restarts > 0) start_task("loop", loop_once(restarts - 1));  // a new instance of itself
  }
  Task short_job() {
    co_await next_frame();
    co_await next_frame();
    events.push_back("job done");
  }
  Task waiter() {
    TaskId job = start_task("job", short_job());
    co_await wait_task(job);
    events.push_back("waiter resumed at " + std::to_string(World::current()->time().frame));
  }
  Task condition(const bool* flag) {
    co_await wait_until([flag] { return *flag; });
    events.push_back("flag");
  }
  Task end_of_frame_task() {
    co_await end_of_frame();
    events.push_back("eof " + std::to_string(World::current()->time().frame));
  }
  // A running coroutine cannot be freed under its own feet, so the stop takes hold at the co_await
  // and the last line is not reached.
  Task stop_self() {
    LifeCounter guard;
    stop_task("self");
    co_await next_frame();
    events.push_back("never");
  }
};

struct Fixture : ::testing::Test {
  World world;
  // Member order matters: go is built from world, and r from go.
  GameObject* go = world.create("runner");
  Runner* r = go->add<Runner>();
  void SetUp() override { LifeCounter::alive = 0; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(kStep);
  }
};
}  // namespace

TEST_F(Fixture, OneSecondWaitAtSixtyFpsResumesSixtyFramesLater) {
  frames(1);  // started after frame 1
  r->start_task("wait", r->wait_one_second());
  frames(59);
  EXPECT_EQ(r->resumed_frame, 0u);
  frames(1);  // frame 61: sixty steps after the start, one second of scaled time
  EXPECT_EQ(r->resumed_frame, 61u);
}

TEST_F(Fixture, FirstStepRunsInsideTheStartCall) {
  r->start_task("t", r->first_step());
  EXPECT_EQ(r->events, std::vector<std::string>{"first"});
  frames(1);
  EXPECT_EQ(r->events.back(), "second");
}

TEST_F(Fixture, StopByNameStopsEveryInstanceAndFreesFrames) {
  r->start_task("spin", r->forever("a"));
  r->start_task("spin", r->forever("b"));  // a second instance, not a restart
  r->start_task("other", r->forever("c"));
  EXPECT_EQ(r->running_count("spin"), 2);
  EXPECT_EQ(LifeCounter::alive, 3);
  r->stop_task("spin");
  EXPECT_EQ(r->running_count("spin"), 0);
  EXPECT_EQ(r->running_count("other"), 1);
  EXPECT_EQ(LifeCounter::alive, 1);
  r->stop_all_tasks();
  EXPECT_EQ(LifeCounter::alive, 0);
}

TEST_F(Fixture, TaskThatRestartsItselfLoops) {
  r->start_task("loop", r->loop_once(12));
  frames(10);
  // The start call makes the first loop and each frame one more, so 10 frames give 11. Two more
  // reach 13, where restarts is 0, and that instance ends a frame later.
  EXPECT_EQ(r->loops, 11);
  EXPECT_EQ(r->running_count("loop"), 1);
  frames(2);  // the last instance starts no other
  EXPECT_EQ(r->loops, 13);
  EXPECT_EQ(r->running_count("loop"), 1);
  frames(1);
  EXPECT_EQ(r->loops, 13);
  EXPECT_EQ(r->running_count("loop"), 0);
}

TEST_F(Fixture, WaitingForAnotherTaskResumesInTheFrameItEnds) {
  frames(1);
  r->start_task("waiter", r->waiter());
  frames(2);
  ASSERT_EQ(r->events.size(), 2u);
  EXPECT_EQ(r->events[0], "job done");
  // The job starts after frame 1 and its two waits pass in frames 2 and 3; the waiter resumes in
  // frame 3 too, not one later.
  EXPECT_EQ(r->events[1], "waiter resumed at 3");
}

TEST_F(Fixture, ConditionAndEndOfFrameWaits) {
  bool flag = false;
  r->start_task("cond", r->condition(&flag));
  frames(3);
  EXPECT_TRUE(r->events.empty());
  flag = true;
  frames(1);
  EXPECT_EQ(r->events, std::vector<std::string>{"flag"});
  r->start_task("eof", r->end_of_frame_task());
  frames(1);
  EXPECT_EQ(r->events.back(), "eof " + std::to_string(world.time().frame));
}

TEST_F(Fixture, DeactivatingOrDestroyingTheOwnerFreesSuspendedFrames) {
  r->start_task("spin", r->forever("x"));
  go->set_active(false);
  EXPECT_EQ(LifeCounter::alive, 0);
  EXPECT_EQ(r->start_task("spin", r->forever("y")), 0u);  // inactive objects run no tasks
  EXPECT_EQ(LifeCounter::alive, 0);
  // Reactivating does not bring the old tasks back: the count of 1 below is the task started next.
  go->set_active(true);
  r->start_task("spin", r->forever("z"));
  EXPECT_EQ(LifeCounter::alive, 1);
  go->destroy();
  frames(1);
  EXPECT_EQ(LifeCounter::alive, 0);
  EXPECT_EQ(world.running_task_count(), 0u);
}

TEST_F(Fixture, ATaskStoppingItselfEndsAtItsNextSuspension) {
  r->start_task("self", r->stop_self());
  EXPECT_EQ(LifeCounter::alive, 0);
  frames(2);
  EXPECT_TRUE(r->events.empty());
}

TEST_F(Fixture, ScaledTimeAndTheMaximumFrameTime) {
  world.time().maximum_delta = 0.1f;
  world.time().time_scale = 0.5f;
  // The cap comes before the scale: 1.0 is cut to 0.1, then halved to 0.05. Scaling first would
  // give 0.5, cut to 0.1.
  world.run_frame(1.0f);
  EXPECT_FLOAT_EQ(world.time().unscaled_delta, 0.1f);
  EXPECT_FLOAT_EQ(world.time().delta, 0.05f);
}
