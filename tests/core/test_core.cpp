// Engine core: curves, transforms, objects and lifecycle hooks, weak references, reloads, pool.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"

using namespace eng;

// Exercises the engine core through small worlds built inside the tests: objects are created,
// given components, stepped by hand with run_frame, and read back through transforms, refs and
// recorded hook calls. Lifecycle hooks write to the static Journal and the reload test keeps its
// state in Registry's statics, so those tests clear that state before they build a world. Start,
// destruction and a requested reload take effect only when a frame runs, hence the checks on both
// sides of run_frame. The curve, pool and random tests need no world.
TEST(Curve, EvaluatesHermiteAndClampsOutsideTheKeys) {
  const Curve ease = Curve::ease(0, 2, 1, 6);
  // At 2.5 the curve leaves the middle key with slope 0, its fourth field, and lands halfway from
  // 1 to 5, at 3. Using the third field, 1, as the leaving slope would add 0.125 and give 3.125.
  const Curve sloped{{0, 0, 0, 1}, {2, 1, 1, 0}, {3, 5, 0, 0}};
  struct Case {
    const Curve* c;
    float t, want;
  } cases[] = {
      {&ease, -1, 2},                                        // before the first key
      {&ease, 0, 2},     {&ease, 1, 6},                      // at the keys
      {&ease, 0.25f, 2 + 4 * (3 * 0.0625f - 2 * 0.015625f)}, // a + (b-a)(3t^2 - 2t^3)
      {&ease, 0.5f, 4},  {&ease, 7, 6},                      // after the last key
      {&sloped, 1, 0.5f + 0.125f * 2 * 1 + -0.125f * 2 * 1}, // tangents count (h10*dt*m0 + h11*dt*m1)
      {&sloped, 2, 1},   {&sloped, 2.5f, 3},  {&sloped, 9, 5},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.c->evaluate(c.t), c.want, 1e-5f) << "t=" << c.t;
  // Without keys there is no end value to hold, so the result is 0; a single key holds its value
  // at other times too.
  EXPECT_EQ(Curve{}.evaluate(3), 0);
  EXPECT_EQ((Curve{{1, 7, 0, 0}}).evaluate(-5), 7);
}

TEST(Curve, MoveKeyRewritesAndKeepsOrder) {
  Curve c = Curve::ease(0, 0.2f, 1, -0.15f);
  c.move_key(0, {0, 0.05f, 0, 0});
  c.move_key(1, {1, 0.2f, 0, 0});
  EXPECT_FLOAT_EQ(c.evaluate(0), 0.05f);
  EXPECT_FLOAT_EQ(c.evaluate(1), 0.2f);
  EXPECT_EQ(c.move_key(5, {}), -1);
  // The return value is the key's new index, so a caller that goes on editing the same key must
  // use it in place of the old one.
  EXPECT_EQ(c.move_key(0, {3, 1, 0, 0}), 1);  // moved past the other key
  EXPECT_FLOAT_EQ(c.key(0).time, 1);
}

TEST(Transform, ChildUnderRotatedScaledParent) {
  World w;
  GameObject* p = w.create("parent");
  p->transform.local_position = {1, 2, 3};
  p->transform.local_rotation = Quat::about_z_degrees(90);
  p->transform.local_scale = {2, 3, 1};
  GameObject* c = w.create("child", p);
  c->transform.local_position = {1, 0, 0};
  // (1,0) scaled to (2,0), turned 90 degrees to (0,2), moved by (1,2,3).
  const Vec3 wp = c->transform.position();
  EXPECT_NEAR(wp.x, 1, 1e-5);
  EXPECT_NEAR(wp.y, 4, 1e-5);
  EXPECT_NEAR(wp.z, 3, 1e-5);
  // The inverse undoes the steps in reverse: (1,4) less (1,2) is (0,2), turned back 90 degrees it
  // is (2,0), and divided by the scale it is (1,0).
  const Vec3 back = p->transform.inverse_transform_point(wp);
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);

  // A world position has to be turned into a local one under the parent: (-3,5) less (1,2) is
  // (-4,3), turned back it is (3,4), and divided by (2,3) it is (1.5, 1.333).
  c->transform.set_position({-3, 5, 0});
  EXPECT_NEAR(c->transform.position().x, -3, 1e-5);
  EXPECT_NEAR(c->transform.position().y, 5, 1e-5);
}

TEST(Transform, ReparentKeepingWorldPoseOrNot) {
  World w;
  GameObject* a = w.create("a");
  a->transform.local_position = {5, 0, 0};
  a->transform.local_rotation = Quat::about_z_degrees(30);
  GameObject* b = w.create("b");
  b->transform.local_position = {1, 1, 0};
  // With true the local pose is rewritten to hold the world pose: under a parent turned by 30
  // degrees the child needs a local turn of -30 to still read 0.
  b->transform.set_parent(&a->transform, true);
  EXPECT_NEAR(b->transform.position().x, 1, 1e-5);
  EXPECT_NEAR(b->transform.position().y, 1, 1e-5);
  EXPECT_NEAR(b->transform.rotation().z_angle(), 0, 1e-5);
  GameObject* c = w.create("c");
  c->transform.local_position = {1, 1, 0};
  // With false the local numbers stay and the object jumps in the world: x becomes 5 + cos 30 -
  // sin 30, about 5.366.
  c->transform.set_parent(&a->transform, false);
  EXPECT_EQ(c->transform.local_position, Vec3(1, 1, 0));
  EXPECT_NEAR(c->transform.position().x, 5 + std::cos(0.5236f) - std::sin(0.5236f), 1e-4);
}

TEST(Transform, RawZQuaternionIsATurnOfTwiceAtan) {
  for (float r : {0.f, 0.1f, -0.35f, 1.f}) {
    Transform t;
    // The argument is not an angle: 1 gives 2 * atan(1), a quarter turn, and -0.35 gives about
    // -0.673 radians.
    t.set_local_rotation_z(r);
    EXPECT_NEAR(t.local_rotation.z_angle(), 2 * std::atan(r), 1e-5) << r;
  }
}

// Records the order of lifecycle hooks across components.
struct Journal {
  static inline std::vector<std::string> lines;
};
struct Hooks : Cloneable<Hooks> {
  std::string id;
  explicit Hooks(std::string i = "") : id(std::move(i)) {}
  void awake() override { Journal::lines.push_back("awake " + id); }
  void on_enable() override { Journal::lines.push_back("enable " + id); }
  void on_disable() override { Journal::lines.push_back("disable " + id); }
  void start() override { Journal::lines.push_back("start " + id); }
  void on_destroy() override { Journal::lines.push_back("destroy " + id); }
};

// Gives the first match, or -1 when the line was never recorded. As -1 sorts before real
// positions, an order check means something only once the earlier line is known to exist.
static int index_of(const std::string& s) {
  auto& v = Journal::lines;
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TEST(Lifecycle, SceneLoadAwakesEverythingBeforeAnyStart) {
  Journal::lines.clear();
  World w;
  w.load_scene([](World& world) {
    for (int i = 0; i < 3; ++i) world.create("o" + std::to_string(i))->add<Hooks>(std::to_string(i));
  });
  EXPECT_EQ(index_of("start 0"), -1);  // start waits for the first frame
  w.run_frame(1 / 60.f);
  const int last_awake = std::max({index_of("awake 0"), index_of("awake 1"), index_of("awake 2")});
  const int first_start = std::min({index_of("start 0"), index_of("start 1"), index_of("start 2")});
  // A missing start would make the minimum -1, so this stops the test before the comparison below.
  ASSERT_GE(first_start, 0);
  EXPECT_LT(last_awake, first_start);
}

TEST(Lifecycle, EnableFollowsTheHierarchy) {
  Journal::lines.clear();
  World w;
  GameObject* parent = w.create("parent");
  parent->set_active(false);
  GameObject* child = w.create("child", parent);
  child->add<Hooks>("c");
  EXPECT_EQ(index_of("awake c"), -1);  // inactive: not loaded yet
  parent->set_active(true);
  EXPECT_GE(index_of("awake c"), 0);
  EXPECT_GT(index_of("enable c"), index_of("awake c"));
  parent->set_active(false);
  EXPECT_GE(index_of("disable c"), 0);
  Journal::lines.clear();
  child->set_active(false);  // already inactive through the parent: nothing fires
  // The child's own flag is now false, so raising the parent does not enable it. It runs only when
  // its own flag and its parent's are both set, and coming back fires enable without a second
  // awake.
  parent->set_active(true);
  EXPECT_TRUE(Journal::lines.empty());
  child->set_active(true);
  EXPECT_EQ(Journal::lines, std::vector<std::string>{"enable c"});
}

TEST(Refs, ReadNoneAfterDestroyAtTheEndOfTheFrame) {
  World w;
  GameObject* go = w.create("x");
  Hooks* h = go->add<Hooks>("x");
  Ref<Hooks> r(h);
  Ref<GameObject> g(go);
  // Destruction is deferred: the call only marks the object, and both the object and its component
  // go when the frame ends.
  go->destroy();
  go->destroy();  // twice is harmless
  EXPECT_TRUE(r);  // still there until the frame ends
  w.run_frame(1 / 60.f);
  EXPECT_FALSE(r);
  EXPECT_FALSE(g);
  GameObject* other = w.create("y");  // may reuse the slot: the old ref must stay none
  EXPECT_FALSE(g);
  EXPECT_TRUE(Ref<GameObject>(other));
}

struct Registry : Component {
  static inline Ref<Registry> instance;
  static inline int loads = 0;  // process-wide: survives reloads
  void awake() override {
    // Registration relies on the old ref reading none after a reload; if it still looked alive,
    // the new component would not take its place.
    if (!instance) instance = this;
    ++loads;
  }
};

TEST(Refs, StaticInstanceReadsNoneAfterReloadUntilTheNewOneRegisters) {
  Registry::instance.reset();
  Registry::loads = 0;
  World w;
  w.load_scene([](World& world) { world.create("reg")->add<Registry>(); });
  Registry* first = Registry::instance.get();
  ASSERT_NE(first, nullptr);
  bool none_seen = false;
  // The builder runs after every old object is gone: the handle must read none by then.
  w.load_scene([&](World& world) {
    none_seen = !Registry::instance;
    world.create("reg")->add<Registry>();
  });
  EXPECT_TRUE(none_seen);
  EXPECT_TRUE(Registry::instance);
  EXPECT_EQ(Registry::loads, 2);
  // This only asks for a reload; the builder given last runs again at the end of the next frame,
  // which makes three loads with the two made directly.
  w.request_reload();
  w.run_frame(1 / 60.f);  // the reload happens at the end of this frame
  EXPECT_EQ(Registry::loads, 3);
  EXPECT_EQ(w.scene_loads(), 3);
}

struct Counter : Cloneable<Counter> {
  int value = 0;
};

TEST(Objects, InstantiateCopiesTheTreeWithComponentValues) {
  World w;
  GameObject* t = w.create("tmpl");
  t->tag = "Nail";
  t->layer = 8;
  t->add<Counter>()->value = 7;
  GameObject* kid = w.create("kid", t);
  kid->transform.local_position = {1, 2, 3};
  kid->add<Counter>()->value = 9;
  GameObject* copy = w.instantiate(*t);
  ASSERT_NE(copy, t);
  EXPECT_EQ(copy->tag, "Nail");
  EXPECT_EQ(copy->layer, 8);
  EXPECT_EQ(copy->get<Counter>()->value, 7);
  GameObject* ck = copy->find_child("kid");
  ASSERT_NE(ck, nullptr);
  // Children are cloned along with the root, so changing the copy's kid leaves the template's
  // alone.
  EXPECT_NE(ck, kid);
  EXPECT_EQ(ck->get<Counter>()->value, 9);
  EXPECT_EQ(ck->transform.local_position, Vec3(1, 2, 3));
  // Four Counters exist now, two originals and two copies; the search gives the template root's,
  // the first one added.
  EXPECT_EQ(w.find_component<Counter>(), t->get<Counter>());
}

TEST(Pool, TakesReusesCapsIdleAndRefusesDuplicateReturns) {
  int created = 0, destroyed = 0, taken = 0, returned = 0;
  // The items are the creation numbers themselves, so a is 1 and b is 2, and a reused item can be
  // told from a new one.
  Pool<int> pool({.create = [&] { return ++created; },
                  .on_take = [&](int&) { ++taken; },
                  .on_return = [&](int&) { ++returned; },
                  .on_destroy = [&](int&) { ++destroyed; },
                  .max_idle = 1});
  int a = pool.take(), b = pool.take();
  EXPECT_EQ(created, 2);
  pool.give_back(a);
  EXPECT_THROW(pool.give_back(a), std::logic_error);
  // on_return runs even for an item that is then destroyed, while the refused second return of a
  // does not reach it: a and b make the count of 2 checked below.
  pool.give_back(b);  // over max_idle: destroyed
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(pool.idle_count(), 1u);
  EXPECT_EQ(pool.take(), a);  // reused, not created
  EXPECT_EQ(created, 2);
  // on_take runs for new items as well as reused ones: two created and one taken from the idle
  // list.
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(returned, 2);
}

TEST(Random, SeededRangesStayInBounds) {
  Random r(42), again(42);
  bool saw_lo = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(0, 3);
    EXPECT_EQ(v, again.range(0, 3));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    saw_lo |= v == 0;
    const float f = r.range(-1.f, 2.f);
    // The twin must make the same draws in the same order; without this one the two sequences
    // would drift apart and the integer comparison would fail.
    again.range(-1.f, 2.f);
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 2.f);
  }
  EXPECT_TRUE(saw_lo);
  // An empty integer range gives its lower bound, although the upper bound is otherwise excluded.
  EXPECT_EQ(r.range(5, 5), 5);
}
