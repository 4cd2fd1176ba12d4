// Scene part: see scene.h. Its objects are added when this subsystem lands.
#include "scene/scene.h"

void build_buttons(SceneContext& /*ctx*/) {}
