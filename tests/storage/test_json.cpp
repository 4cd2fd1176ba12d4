// JSON records: written in declaration order, read tolerantly (missing, unknown and
// mistyped members), nested lists of records, and hostile text that must parse to none.
#include <gtest/gtest.h>

#include "engine/storage/json.h"

namespace game {
struct SaveObject {
  int selectContentUniqueCount = 0;
  int showInterUniqueCount = 0;
};
NAIL_JSON_FIELDS(SaveObject, selectContentUniqueCount, showInterUniqueCount);

struct SavedScreenshot {
  std::string filePath;
  std::string sortingTag;
};
NAIL_JSON_FIELDS(SavedScreenshot, filePath, sortingTag);

struct SavedScreenshotsWrapper {
  std::vector<SavedScreenshot> savedScreenshots;
};
NAIL_JSON_FIELDS(SavedScreenshotsWrapper, savedScreenshots);

struct Mixed {
  bool flag = true;
  uint8_t small = 7;
  int64_t wide = -1;
  float ratio = 0.5f;
  std::string name = "default";
};
// Listed out of declaration order on purpose: the listed order is the written order.
NAIL_JSON_FIELDS(Mixed, name, flag, small, wide, ratio);
}  // namespace game

using namespace eng;
using game::Mixed;
using game::SaveObject;

TEST(Json, WritesMembersInListedOrderCompactly) {
  EXPECT_EQ(json::to_text(SaveObject{2, 0}), R"({"selectContentUniqueCount":2,"showInterUniqueCount":0})");
  game::SavedScreenshotsWrapper w{{{"/data/varnelle_screenshot_3_5_2024_7_8_9_45.png", "Girl_1"}, {"/data/b.png", "Boy"}}};
  EXPECT_EQ(json::to_text(w),
            R"({"savedScreenshots":[{"filePath":"/data/varnelle_screenshot_3_5_2024_7_8_9_45.png","sortingTag":"Girl_1"},)"
            R"({"filePath":"/data/b.png","sortingTag":"Boy"}]})");
  EXPECT_EQ(json::to_text(Mixed{}), R"({"name":"default","flag":true,"small":7,"wide":-1,"ratio":0.5})");
  // nlohmann's own conversions use the same members.
  json::Json j = SaveObject{4, 1};
  EXPECT_EQ(j.get<SaveObject>().selectContentUniqueCount, 4);

  game::SavedScreenshotsWrapper back;
  ASSERT_TRUE(json::from_text(json::to_text(w), back));
  ASSERT_EQ(back.savedScreenshots.size(), 2u);
  EXPECT_EQ(back.savedScreenshots[1].sortingTag, "Boy");
}

TEST(Json, ReadsTolerantlyMemberByMember) {
  struct Case {
    const char* text;
    Mixed want;
  } cases[] = {
      {R"({})", {}},
      {R"({"wide":5,"unknown":[1,2,{"x":null}],"name":"n"})", {.wide = 5, .name = "n"}},
      {R"({"flag":0,"small":"3","wide":2.5,"ratio":"x","name":7})", {}},   // wrong kinds keep defaults
      {R"({"small":256,"wide":9223372036854775807})", {.wide = INT64_MAX}}, // 256 does not fit uint8
      {R"({"small":-1,"wide":18446744073709551615})", {}},                  // neither fits
      {R"({"flag":false,"small":255,"ratio":2})", {.flag = false, .small = 255, .ratio = 2}},
      {R"({"name":null,"flag":null})", {}},
      {R"({"name":"first","name":"second"})", {.name = "second"}},
  };
  for (const auto& c : cases) {
    Mixed m;
    ASSERT_TRUE(json::from_text(c.text, m)) << c.text;
    EXPECT_EQ(m.flag, c.want.flag) << c.text;
    EXPECT_EQ(m.small, c.want.small) << c.text;
    EXPECT_EQ(m.wide, c.want.wide) << c.text;
    EXPECT_EQ(m.ratio, c.want.ratio) << c.text;
    EXPECT_EQ(m.name, c.want.name) << c.text;
  }
  // An older record without the second counter reads it as 0.
  SaveObject old{9, 9};
  ASSERT_TRUE(json::from_text(R"({"selectContentUniqueCount":2})", old));
  EXPECT_EQ(old.selectContentUniqueCount, 2);
  EXPECT_EQ(old.showInterUniqueCount, 9);  // keeps what the caller set as its default
}

TEST(Json, SkipsListElementsOfTheWrongKind) {
  game::SavedScreenshotsWrapper w;
  ASSERT_TRUE(json::from_text(
      R"({"savedScreenshots":[{"filePath":"a","sortingTag":"A"},5,"x",null,{"filePath":3,"sortingTag":"B"},[]]})", w));
  ASSERT_EQ(w.savedScreenshots.size(), 2u);
  EXPECT_EQ(w.savedScreenshots[0].filePath, "a");
  EXPECT_EQ(w.savedScreenshots[1].filePath, "");  // mistyped member kept its default
  EXPECT_EQ(w.savedScreenshots[1].sortingTag, "B");

  game::SavedScreenshotsWrapper kept{{{"p", "t"}}};
  ASSERT_TRUE(json::from_text(R"({"savedScreenshots":{"not":"a list"}})", kept));
  EXPECT_EQ(kept.savedScreenshots.size(), 1u);
}

TEST(Json, MalformedOrWrongKindOfTextIsNone) {
  const std::string cases[] = {
      "",
      "{",
      "nul",
      R"({"a":1,})",
      R"({"a":1} trailing)",
      "[1,2",
      R"({"a":"unterminated})",
      R"({"a":"\ud800"})",  // a lone surrogate
      std::string(100000, '['),
      std::string("{\"a\":\0}", 7),
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(json::parse(text)) << text.substr(0, 30);
    SaveObject s{5, 6};
    EXPECT_FALSE(json::from_text(text, s)) << text.substr(0, 30);
    EXPECT_EQ(s.selectContentUniqueCount, 5);
  }
  // Well-formed, but not an object: a record cannot be read from it.
  for (const char* text : {"[1]", "3", "\"Save\"", "null", "true"}) {
    SaveObject s{5, 6};
    EXPECT_TRUE(json::parse(text)) << text;
    EXPECT_FALSE(json::from_text(text, s)) << text;
    EXPECT_EQ(s.showInterUniqueCount, 6) << text;
  }
  std::string deep = std::string(20000, '[') + std::string(20000, ']');
  EXPECT_TRUE(json::parse(deep));
}

TEST(Json, BadUtf8IsReplacedWhenWritingNotThrown) {
  game::SavedScreenshot s{"photo\xff\xfe.png", "tag"};
  std::string text;
  ASSERT_NO_THROW(text = json::to_text(s));
  EXPECT_TRUE(json::parse(text));
  EXPECT_NE(text.find("\"sortingTag\":\"tag\""), std::string::npos);
}
