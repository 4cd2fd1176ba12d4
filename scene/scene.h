// The one scene of the game (menu, workshop and gallery), built in code. build_scene creates
// every object and wires the references; each subsystem adds its objects in its own build_*.cpp,
// called in the order below, and wires the references between its controllers and those built
// before it (the context carries them). A reload destroys everything and calls build_scene again.
#pragma once
#include "engine/core/world.h"

class C_Variable;
class C_GameMananger;
class C_UIController;
class C_ButtonNext;
class C_HandConstructor;
class C_SaundMananger;
class Character;

// What the parts of the builder share while the scene is being built.
struct SceneContext {
  eng::World& world;
  eng::GameObject* camera = nullptr;       // "Main Camera", orthographic size 1 at z = -10
  eng::GameObject* workshop = nullptr;     // mg_bgGame: root of the workshop stage (hidden at start)
  eng::GameObject* menu = nullptr;         // root of the main menu
  eng::GameObject* left_anchor = nullptr;  // top-left screen corner (placed by the step controller)
  eng::GameObject* right_anchor = nullptr; // top-right corner, 2 units in front of the camera
  eng::GameObject* down_anchor = nullptr;  // bottom edge centre
  C_Variable* variable = nullptr;
  C_GameMananger* manager = nullptr;
  C_UIController* ui = nullptr;
  C_SaundMananger* sound = nullptr;   // the sound manager
  C_ButtonNext* next = nullptr;       // the workshop's Next button
  C_HandConstructor* hand = nullptr;  // the hand stage
  Character* character = nullptr;  // the step-0 panel's entries choose its variants by index
};

void build_scene(eng::World& world);

// Parts, in build order.
void build_shell(SceneContext& ctx);    // camera, shared state, manager, step controller, fade, services
void build_buttons(SceneContext& ctx);  // sound manager and the workshop's navigation buttons
void build_menu(SceneContext& ctx);     // the main menu
void build_hand(SceneContext& ctx);     // nail library, the hand on its stage, backgrounds
void build_fingers(SceneContext& ctx);  // finger buttons, close-up fingers, finger controller
void build_character(SceneContext& ctx);  // the characters, their stage, sparkles and confetti
void build_panels(SceneContext& ctx);   // the tool panels of the workshop steps, on one UI canvas
void build_paint(SceneContext& ctx);    // instruments, swatches, patterns and ornaments on their panels
void build_adornments(SceneContext& ctx);  // henna and rings on the hand, bound to their panels
void build_photo(SceneContext& ctx);    // the photo capture: its camera, the photo frame
void build_gallery(SceneContext& ctx);  // the gallery: frames, its buttons; the menu's way in

// The step-3 panel's first henna item: the skin colours come before it.
inline constexpr int kHennaFirstItem = 4;

// Sorting layers, back to front.
namespace sorting {
inline constexpr int kBackground = 0;
inline constexpr int kStage = 10;
inline constexpr int kCloseUp = 20;
inline constexpr int kUi = 30;
inline constexpr int kMenu = 40;
inline constexpr int kFade = 100;
}  // namespace sorting
