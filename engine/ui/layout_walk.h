// Inside the UI module: one step of the layout walk, shared by rect transforms and the canvas.
#pragma once
#include "engine/ui/rect_transform.h"

namespace eng::ui::detail {

// The placement of `child` inside its parent placed at `parent`: by its RectTransform, shifted
// to where its list puts it when it is a scrolling list's row; without one, the parent's own.
Placement place_object(const GameObject& child, const Placement& parent);

}  // namespace eng::ui::detail
