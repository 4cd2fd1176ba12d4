// Tool panels: slide and sweep frame counts at 60 fps, sounds and task stopping per panel kind,
// the colour rows' shown/parked rules, the panel mover, and the cycling shape/background/skin
// button with its gate, its wrap and its effect on the hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_NailForm.h"
#include "nailart/C_MenyPanelButton.h"
#include "nailart/C_PanelCanvas.h"
#include "nailart/C_PanelCanvasColor.h"
#include "nailart/C_PanelMuver.h"
#include "nailart/C_SpriteNail.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

constexpr const char* kSlide = "Saund/Other/PanelMuve_0";
constexpr const char* kRowUp = "Saund/Other/PanelMuve_1";
constexpr const char* kItemClick = "Saund/UI/Item";

void shell_sound_hand(World& w) {
  SceneContext ctx{w};
  build_shell(ctx);
  build_buttons(ctx);
  build_hand(ctx);
}

struct Panels : ::testing::Test {
  test::SceneHarness h{shell_sound_hand};
  void SetUp() override {
    h.load();
    h.step();  // the game manager initialises everything and opens the gate
    ASSERT_TRUE(game_state().m_activButton);
    h.run_seconds(2);  // the menu music settles; no effect is playing
    Audio::test_backend()->clear_records();
  }
  int started(const char* clip) const { return Audio::test_backend()->started_count(clip); }

  // A UI panel on a canvas of its own, with a list whose row is wider than its viewport, wired to
  // the sound manager.
  template <class P>
  P* panel(const char* name) {
    if (!canvas_) {
      canvas_ = h.world.create("TestCanvas");
      canvas_->add<ui::Canvas>();
    }
    GameObject* go = ui::create_rect(name, canvas_, {.size = {600, 200}});
    GameObject* view = ui::create_rect("List", go, {.size = {560, 180}});
    ui::create_rect("Row", view, {.size = {1800, 160}});
    P* p = go->add<P>();
    p->mt_trans = go->get<ui::RectTransform>();
    p->ms_scroll = view->add<ui::ScrollList>();
    p->c_sound = C_SaundMananger::mc_this.get();
    return p;
  }
  template <class P>
  P* slide_panel(const char* name) {
    P* p = panel<P>(name);
    p->ac_muve = Curve::ease(0, -900, 1, -500);
    p->mt_trans->position = {0, -900};
    return p;
  }
  template <class P>
  static float height(const P* p) { return p->mt_trans->position.y; }
  template <class P>
  static float list(const P* p) { return p->ms_scroll->position(); }
  // Frames stepped until `task` stops running on `c`.
  int frames_until_done(Component& c, const char* task) {
    int n = 0;
    while (c.running_count(task) > 0 && n < 1000) {
      h.step();
      ++n;
    }
    return n;
  }
  GameObject* canvas_ = nullptr;
};

// ---- the slide family -------------------------------------------------------------------------

struct FamilyCase {
  const char* what;
  C_PanelCanvas* (*make)(Panels&);
  bool resets_list;
  bool sweeps;
  int show_sounds;  // effect 0 starts heard from showing
  int hide_sounds;  // and from hiding
};

template <class P>
C_PanelCanvas* make(Panels& t) {
  return t.slide_panel<P>("Panel");
}

TEST_F(Panels, EachKindSlidesInFortyOneFramesAndSweepsSoundsAsItsRowSays) {
  // At 60 fps a step is 1.5 / 60 = 0.025 of curve time. The starting call takes the first step;
  // forty steps sum to just under 1 in float, so the 41st is taken on the 40th frame and the 41st
  // frame finds the panel arrived (1 / 0.025 + 1). A sweep starts on that frame at 1 - 0.025 and
  // likewise needs 41 frames down to 0, as does a hide, which starts at 1 - 0.025 in its call.
  const FamilyCase cases[] = {
      {"Decor", make<C_PanelCanvasDecor>, true, true, 1, 0},
      {"Ornament", make<C_PanelCanvasOrnament>, true, true, 1, 0},
      {"OrnamentNext", make<C_PanelCanvasOrnamentNext>, true, true, 1, 0},
      {"Lack", make<C_PanelCanvasLack>, false, false, 1, 1},
      {"Abstract", make<C_PanelCanvasAbstract>, false, false, 0, 0},
      {"Drawing", make<C_PanelCanvasDrawing>, false, false, 0, 0},
  };
  for (const FamilyCase& c : cases) {
    SCOPED_TRACE(c.what);
    C_PanelCanvas* p = c.make(*this);
    p->ms_scroll->set_position(0.5f);
    Audio::test_backend()->clear_records();
    p->f_ActivPanel();
    EXPECT_EQ(list(p), c.resets_list ? 1.f : 0.5f);
    EXPECT_EQ(started(kSlide), c.show_sounds);
    EXPECT_EQ(frames_until_done(*p, "IEActivPanel"), c.sweeps ? 82 : 41);
    EXPECT_FLOAT_EQ(height(p), -500);
    EXPECT_EQ(list(p) <= 0, c.sweeps) << "swept to the left end";

    h.run_seconds(1.5f);  // the show sound has ended
    Audio::test_backend()->clear_records();
    p->f_DiactivPanel();
    EXPECT_EQ(started(kSlide), c.hide_sounds);
    EXPECT_EQ(frames_until_done(*p, "IEDiactivPanel"), 41);
    EXPECT_FLOAT_EQ(height(p), -900);
    p->game_object().destroy();
    h.step();
  }
}

TEST_F(Panels, HidingStopsTheShowAndItsSweepButShowingStopsNothing) {
  auto* p = slide_panel<C_PanelCanvasDecor>("Decor");
  p->f_ActivPanel();
  h.step(10);
  p->f_ActivPanel();  // a second show runs beside the first
  EXPECT_EQ(p->running_count("IEActivPanel"), 2);
  h.step(60);  // both arrived; their sweeps run
  p->f_DiactivPanel();
  EXPECT_EQ(p->running_count("IEActivPanel"), 0);
  EXPECT_EQ(p->running_count("IEDiactivPanel"), 1);
  const float swept = list(p);
  h.step(5);
  EXPECT_EQ(list(p), swept) << "the sweep stopped with the show";
  EXPECT_LT(height(p), -500);
}

// ---- colour rows ------------------------------------------------------------------------------

struct ColourRow : Panels {
  C_PanelCanvasColor* row = nullptr;
  void SetUp() override {
    Panels::SetUp();
    row = panel<C_PanelCanvasColor>("Row");
    row->mt_trans->position = {0, C_PanelCanvasColor::kHidden};
  }
};

TEST_F(ColourRow, ShowingAShownRowDoesNothing) {
  row->f_ActivPanel();
  EXPECT_EQ(started(kRowUp), 1);
  h.step(20);
  row->f_ActivPanel();  // on its way up
  EXPECT_EQ(started(kRowUp), 1) << "no second sound";
  EXPECT_EQ(row->running_count("IEActivPanel"), 1) << "the slide was not restarted";
  h.step(120);  // arrived and swept
  ASSERT_FLOAT_EQ(height(row), C_PanelCanvasColor::kShown);
  ASSERT_LE(list(row), 0);
  h.run_seconds(1.5f);
  Audio::test_backend()->clear_records();
  row->f_ActivPanel();  // at rest, shown
  EXPECT_EQ(started(kRowUp), 0);
  EXPECT_EQ(row->running_count(), 0) << "no move, no sweep";
  EXPECT_LE(list(row), 0) << "the list was not put back to its right end";
}

TEST_F(ColourRow, SentAwayWhileSweepingKeepsSweepingButStartsNoNewSweep) {
  row->f_ActivPanel();
  ASSERT_TRUE(h.run_until([&] { return row->running_count("IEScrolMuve") > 0; }, 2));
  h.step(5);
  const float sweeping = list(row);
  row->f_TargetPanel();
  EXPECT_FALSE(row->_activ);
  h.step();
  EXPECT_LT(list(row), sweeping) << "the sweep goes on";
  EXPECT_LT(height(row), C_PanelCanvasColor::kShown) << "and the row is on its way down";
  ASSERT_TRUE(h.run_until([&] { return row->running_count("IEActivPanel") == 0; }, 3));
  EXPECT_FLOAT_EQ(height(row), C_PanelCanvasColor::kHidden);
  EXPECT_EQ(row->running_count("IEScrolMuve"), 0) << "arriving below started no sweep";
  EXPECT_LE(list(row), 0) << "the first sweep had reached the left end";
}

TEST_F(ColourRow, HidingStopsTheSweepAndEveryMoveStartsWhereTheRowIs) {
  row->f_ActivPanel();
  h.step(20);
  const float mid = height(row);
  row->f_DiactivPanel();
  EXPECT_EQ(row->ac_muve.key(0).value, mid);
  EXPECT_EQ(row->ac_muve.key(1).value, C_PanelCanvasColor::kHidden);
  h.step();
  EXPECT_LT(height(row), mid) << "down from where it was, no jump";
  // Shown again before it is down: up from where it is, and it sweeps once it arrives.
  h.step(10);
  row->f_ActivPanel();
  EXPECT_EQ(list(row), 1);
  ASSERT_TRUE(h.run_until([&] { return row->running_count("IEScrolMuve") > 0; }, 2));
  EXPECT_FLOAT_EQ(height(row), C_PanelCanvasColor::kShown);
  row->f_DiactivPanel();
  EXPECT_EQ(row->running_count("IEScrolMuve"), 0);
}

// ---- the panel mover ----------------------------------------------------------------------------

TEST_F(Panels, MoverRisesFromBelowAndSinksFromWhereItIsWithoutStopping) {
  GameObject* go = h.world.create("Mover");
  auto* m = go->add<C_PanelMuver>();
  m->mt_trans = go;
  m->c_sound = C_SaundMananger::mc_this.get();
  m->mt_trans->transform.local_position = {0.3f, 0.1f, 0};
  m->f_ActivPanel();
  EXPECT_EQ(started(kSlide), 1);
  EXPECT_EQ(m->mt_trans->transform.local_position.z, C_PanelMuver::kDepth);
  EXPECT_EQ(m->mt_trans->transform.local_position.x, 0);
  EXPECT_EQ(frames_until_done(*m, "IEActivPanel"), 41);
  EXPECT_FLOAT_EQ(m->mt_trans->transform.local_position.y, C_PanelMuver::kHigh);
  m->f_ActivPanel();
  h.step(10);
  const float y = m->mt_trans->transform.local_position.y;
  m->f_DiactivPanel();  // the rise goes on beside the sinking
  EXPECT_EQ(m->running_count("IEActivPanel"), 2);
  EXPECT_EQ(m->ac_muve.key(0).value, y);
  ASSERT_TRUE(h.run_until([&] { return m->running_count() == 0; }, 2));
  EXPECT_FLOAT_EQ(m->mt_trans->transform.local_position.y, C_PanelMuver::kLow);
}

// ---- the cycling button -------------------------------------------------------------------------

struct Cycling : Panels {
  C_MenyPanelButton* button(int32_t id) {
    GameObject* go = h.world.create("Cycle");
    auto* b = go->add<C_MenyPanelButton>();
    b->_idButton = id;
    b->c_sound = C_SaundMananger::mc_this.get();
    b->c_nailForm = C_NailForm::mc_this.get();
    b->c_bg = C_BG::mc_this.get();
    b->c_handColor = C_HandColor::mc_this.get();
    return b;
  }
  void press(C_MenyPanelButton* b) {
    b->f_Click();
    h.run_seconds(1.2f);  // the click has ended, so the next one is heard
  }
};

TEST_F(Cycling, PressesStepThroughEachChoiceFromOneAndWrap) {
  struct Case {
    int32_t id;
    std::vector<int32_t> expect;
  };
  const Case cases[] = {
      {C_MenyPanelButton::kNailShape, {1, 2, 3, 4, 0}},
      {C_MenyPanelButton::kBackground, {1, 2, 3, 4, 0, 1}},
      {C_MenyPanelButton::kSkinColour, {1, 2, 3, 0}},
  };
  C_NailForm& form = *C_NailForm::mc_this;
  C_BG& bg = *C_BG::mc_this;
  C_HandColor& skin = *C_HandColor::mc_this;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    C_MenyPanelButton* b = button(c.id);
    std::vector<int32_t> seen;
    b->on_option = [&seen](int32_t o) { seen.push_back(o); };
    Audio::test_backend()->clear_records();
    for (size_t i = 0; i < c.expect.size(); ++i) {
      press(b);
      const int32_t o = c.expect[i];
      EXPECT_EQ(b->_countClick, o);
      switch (c.id) {
        case C_MenyPanelButton::kNailShape:
          EXPECT_EQ(game_state().m_idNail, o);
          for (int k = 0; k < 5; ++k) {
            const auto& tri = C_SpriteNail::mc_this->f_SpriteColor(k);
            EXPECT_EQ(form.ms_fingerNail[k]->sprite, tri[1]) << "finger " << k;
            EXPECT_EQ(form.ms_fingerGlare[k]->sprite, tri[2]) << "finger " << k;
            EXPECT_EQ(form.ms_fingerColor[k]->sprite, tri[0]) << "finger " << k;
            EXPECT_FALSE(form.ms_fingerColor[k]->enabled()) << "no lacquer shows before a finger is chosen";
          }
          break;
        case C_MenyPanelButton::kBackground:
          EXPECT_EQ(bg.ms_bgSpriteRenderer->sprite, bg.ms_bgSprite[static_cast<size_t>(o)]);
          break;
        case C_MenyPanelButton::kSkinColour:
          EXPECT_EQ(skin.ms_handSpriteRenderer->color, skin.mc_handColor[static_cast<size_t>(o)]);
          EXPECT_EQ(game_state().mc_handColor, skin.mc_handColor[static_cast<size_t>(o)]);
          break;
      }
    }
    EXPECT_EQ(seen, c.expect);
    EXPECT_EQ(started(kItemClick), static_cast<int>(c.expect.size())) << "click 6 on every press";
  }
}

TEST_F(Cycling, WithTheGateClosedAPressNeitherClicksNorChanges) {
  C_MenyPanelButton* shape = button(C_MenyPanelButton::kNailShape);
  C_MenyPanelButton* skin = button(C_MenyPanelButton::kSkinColour);
  press(shape);
  const Color tint = C_HandColor::mc_this->ms_handSpriteRenderer->color;
  Audio::test_backend()->clear_records();
  game_state().m_activButton = false;
  for (C_MenyPanelButton* b : {shape, skin}) {
    b->f_Click();
    b->f_Select(3);
  }
  h.step();
  EXPECT_EQ(started(kItemClick), 0);
  EXPECT_EQ(shape->_countClick, 1);
  EXPECT_EQ(game_state().m_idNail, 1);
  EXPECT_EQ(skin->_countClick, 0);
  EXPECT_EQ(C_HandColor::mc_this->ms_handSpriteRenderer->color, tint);
}

TEST_F(Cycling, AnItemPicksItsOptionAndThePressGoesOnFromThere) {
  C_MenyPanelButton* b = button(C_MenyPanelButton::kBackground);
  b->f_Select(3);
  EXPECT_EQ(C_BG::mc_this->ms_bgSpriteRenderer->sprite, C_BG::mc_this->ms_bgSprite[3]);
  h.run_seconds(1.2f);
  press(b);
  EXPECT_EQ(b->_countClick, 4);
  press(b);
  EXPECT_EQ(b->_countClick, 0);
  // A value that cycles nothing only clicks.
  C_MenyPanelButton* other = button(7);
  Audio::test_backend()->clear_records();
  press(other);
  EXPECT_EQ(other->_countClick, 0);
  EXPECT_EQ(started(kItemClick), 1);
}

}  // namespace
