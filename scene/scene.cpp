// Builds the scene by calling each part in order.
#include "scene/scene.h"

#include "engine/platform/memory.h"
#include "engine/render/resources.h"

void build_scene(eng::World& world) {
  // Every load starts from the files (a game paints into the nail textures), and the whole art set
  // is decoded at once on every core: the nail library asks for all of it anyway.
  eng::Resources::clear();
  eng::Resources::preload(eng::Resources::list("Sprite"));
  SceneContext ctx{world};
  build_shell(ctx);
  build_buttons(ctx);
  build_menu(ctx);
  build_hand(ctx);
  build_fingers(ctx);
  build_character(ctx);
  build_panels(ctx);
  build_paint(ctx);
  build_adornments(ctx);
  build_photo(ctx);
  build_gallery(ctx);
  // What the old scene freed and the new one did not take back goes back to the system.
  platform::release_free_memory();
}
