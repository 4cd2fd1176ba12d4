// Inside the UI module: the press the UI holds. Canvases claim presses through Input's UI press
// filter and follow them frame by frame; buttons read whether they are held.
#pragma once
#include "engine/core/math.h"

namespace eng::ui {
class Canvas;
class Button;
}

namespace eng::ui::press {

// Canvases that can take presses register while enabled.
void add_canvas(Canvas& canvas);
void remove_canvas(Canvas& canvas);
// The filter handed to Input: true if an element of a live canvas is under the screen point; the
// press is then remembered for follow().
bool claim(Vec2 screen);
// One frame of the held press, on the canvas that claimed it.
void follow(Canvas& canvas);
bool holds(const Button& button);

}  // namespace eng::ui::press
