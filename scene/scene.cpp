// Builds the scene by calling each part in order.
#include "scene/scene.h"

void build_scene(eng::World& world) {
  SceneContext ctx{world};
  build_shell(ctx);
  build_buttons(ctx);
  build_menu(ctx);
  build_hand(ctx);
  build_fingers(ctx);
}
