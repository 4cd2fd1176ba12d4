// The saved record: its stored form from the first frame on, every change stored at once, old and
// damaged records, reloads, and the application's pause and quit.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/storage/kv_store.h"
#include "services/Save.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
// Compared as text, so the order of the keys and the absence of spaces are part of what the tests
// fix.
constexpr const char* kFresh = R"({"selectContentUniqueCount":0,"showInterUniqueCount":0})";

void build_save_only(World& w) { w.create("Services")->add<Save>(); }

// The world is built here but not loaded, so a test can first put a record into the store for Save
// to find.
struct SaveTest : ::testing::Test {
  test::SceneHarness h{build_save_only};
  Save& save() { return *Save::Instance; }
};
}  // namespace

TEST_F(SaveTest, AFreshInstallStoresTheZeroRecordAtOnce) {
  // Makes sure that the record found below was written by loading and was not there before.
  ASSERT_FALSE(KeyValueStore::has("Save"));
  h.load();  // no frame has run yet
  EXPECT_EQ(KeyValueStore::get("Save"), kFresh);
  EXPECT_FALSE(KeyValueStore::has(Save::kUnreadableKey));
}

TEST_F(SaveTest, StoredRecordsReadTheirCountersOrAreKeptAsideWhenUnreadable) {
  const struct {
    const char* stored;
    // One bad field makes the whole record unreadable: 4294967296 is 2 to the power of 32 and does
    // not fit in 32 bits, so the valid 1 beside it is dropped too and both counters read 0. A
    // field that is merely absent reads 0 and leaves the other intact.
    int32_t unique, inter;
    bool readable;
  } cases[] = {
      {R"({"selectContentUniqueCount":2,"showInterUniqueCount":7})", 2, 7, true},
      {R"({"selectContentUniqueCount":3})", 3, 0, true},  // an older version's record
      {R"({"showInterUniqueCount":4,"other":[1],"selectContentUniqueCount":1})", 1, 4, true},
      {R"({})", 0, 0, true},
      {"not json {", 0, 0, false},
      {"", 0, 0, false},
      {R"([1,2])", 0, 0, false},
      {R"({"selectContentUniqueCount":"2"})", 0, 0, false},
      {R"({"selectContentUniqueCount":1.5})", 0, 0, false},
      {R"({"selectContentUniqueCount":1,"showInterUniqueCount":4294967296})", 0, 0, false},
      {R"({"selectContentUniqueCount":null})", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A copy kept by the previous case would send this one's to the numbered key instead, and the
    // check below would read the wrong record.
    KeyValueStore::remove(Save::kUnreadableKey);
    ASSERT_TRUE(KeyValueStore::set("Save", c.stored));
    // The store is read on loading, so each case loads again. A registration left from the last
    // case could make the new Save take itself for a duplicate.
    Save::Instance.reset();
    log_clear();
    h.load();
    EXPECT_EQ(save().SelectContentUniqueCount(), c.unique);
    EXPECT_EQ(save().saveObject.showInterUniqueCount, c.inter);
    if (c.readable) {
      EXPECT_EQ(KeyValueStore::get("Save"), c.stored) << "a readable record is not rewritten on load";
      EXPECT_FALSE(KeyValueStore::has(Save::kUnreadableKey));
    } else {
      EXPECT_EQ(KeyValueStore::get("Save"), kFresh);
      // The fallback text keeps an absent key from being mistaken for a stored record.
      EXPECT_EQ(KeyValueStore::get(Save::kUnreadableKey, "missing"), c.stored);
      EXPECT_TRUE(log_has("Save: the unreadable record is kept under \"Save.unreadable\""));
    }
  }
}

// The first copy is the one kept under the plain key; the later one goes under a numbered key, so
// neither damaged record is lost.
TEST_F(SaveTest, ASecondUnreadableRecordDoesNotReplaceTheFirstOnesCopy) {
  ASSERT_TRUE(KeyValueStore::set(Save::kUnreadableKey, "first damage"));
  ASSERT_TRUE(KeyValueStore::set("Save", "second damage"));
  h.load();
  EXPECT_EQ(KeyValueStore::get(Save::kUnreadableKey), "first damage");
  EXPECT_EQ(KeyValueStore::get("Save.unreadable.2"), "second damage");
  EXPECT_EQ(KeyValueStore::get("Save"), kFresh);
}

TEST_F(SaveTest, ChangesAreStoredAtOnceAndOutliveAReload) {
  ASSERT_TRUE(KeyValueStore::set("Save", R"({"selectContentUniqueCount":1,"showInterUniqueCount":3})"));
  h.load();
  h.step();
  // No frame runs between this call and the check, so the write has to happen inside the call.
  save().SelectedContentUnique();
  EXPECT_EQ(KeyValueStore::get("Save"), R"({"selectContentUniqueCount":2,"showInterUniqueCount":3})");
  const ObjectId before = Save::Instance->object_id();
  h.world.request_reload();
  h.step();
  ASSERT_TRUE(Save::Instance);
  // A different id proves that this is a new object, so its counters came from the store and not
  // from memory.
  EXPECT_NE(Save::Instance->object_id(), before);
  EXPECT_EQ(save().SelectContentUniqueCount(), 2);
  EXPECT_EQ(save().saveObject.showInterUniqueCount, 3);
}

// The field is changed directly, past the operations that store it, so only the hook itself can
// bring the new value into the store.
TEST_F(SaveTest, PauseResumeAndQuitEachWriteTheRecord) {
  h.load();
  h.step();
  const std::function<void()> hooks[] = {[&] { h.world.send_app_pause(true); },
                                         [&] { h.world.send_app_pause(false); },
                                         [&] { h.world.send_app_quit(); }};
  // The hooks see 11, 12 and 13. As each value is new, a hook that wrote nothing would leave the
  // previous number behind and fail.
  int32_t n = 10;
  for (const auto& hook : hooks) {
    save().saveObject.selectContentUniqueCount = ++n;  // a change that no operation stored yet
    hook();
    EXPECT_EQ(KeyValueStore::get("Save"),
              R"({"selectContentUniqueCount":)" + std::to_string(n) + R"(,"showInterUniqueCount":0})");
  }
}

// The newcomer gives way, so references to the first instance stay valid. Its whole object goes,
// not only the component.
TEST_F(SaveTest, ASecondSaveInTheSceneDestroysItselfAndLeavesTheFirstRegistered) {
  h.load();
  Save* first = Save::Instance.get();
  GameObject* second = h.world.create("Services2");
  second->add<Save>();
  const ObjectId second_id = second->id();  // `second` is gone after the step
  h.step();
  EXPECT_EQ(Save::Instance.get(), first);
  EXPECT_FALSE(h.world.alive(second_id));
}
