// The primary touch: the first finger of SDL touch events, or the left mouse button, or touches
// injected by tests and the autoplay. Events are queued and turned into one phase per frame by
// the Phase::Input hook, which then delivers press/drag/release (pointer_handler.h).
// Leans on SDL2 for events, the main camera for picking and Screen for the pixel size.
#pragma once
#include <functional>

#include "engine/core/math.h"

union SDL_Event;

namespace eng {

class World;
class GameObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  Vec2 position;        // screen pixels, origin at the bottom-left corner
  TouchPhase phase = TouchPhase::Began;
  int finger_id = 0;    // always 0: only the primary touch is tracked
  Vec2 delta_position;  // pixels moved since the previous frame (zero on Began)
};

// All state is process-wide and main-thread only. A frame sees at most one phase change: a
// press and a release that both arrive between two frames give a Began frame and then an Ended
// frame, and nothing queued is dropped.
class Input {
 public:
  // 1 on every frame from the press up to and including the release (or cancel) frame, else 0.
  static int touch_count();
  // The primary touch of this frame; i must be 0 and touch_count() 1 (asserted). Without a
  // touch, release builds get the last position with phase Ended.
  static Touch touch(int i = 0);

  // Button 0 (left, or the primary finger) is held: true from the press frame up to the frame
  // before the release frame. Other buttons are never reported.
  static bool mouse_button(int button);
  static bool mouse_button_down(int button);  // the press frame only
  static bool mouse_button_up(int button);    // the release or cancel frame only
  // Last known pointer position in screen pixels (origin bottom-left), held or not.
  static Vec2 mouse_position();

  // Queue a press, a move or a release at a screen position (pixels, origin bottom-left) as the
  // primary touch. A press while one is held and a release with none held are ignored.
  static void inject_press(Vec2 screen);
  static void inject_move(Vec2 screen);
  static void inject_release(Vec2 screen);
  // Ends a held touch without a release position (the application lost focus, say). The pressed
  // object still gets on_release.
  static void inject_cancel();

  // Feeds one SDL event: left mouse button and motion, the first finger of touch events, and
  // focus loss / going to the background as a cancel. Mouse events that SDL makes up from
  // touches (and touches it makes up from the mouse) are skipped so nothing counts twice.
  static void handle_sdl_event(const SDL_Event& event);

  // Registers the Phase::Input hook on `world` and clears the touch state and queue. Only the
  // latest install is live: hooks left on other worlds do nothing. Each frame the hook first
  // tells the world when Screen changed size since the last frame (World::send_screen_resize),
  // then delivers the touch, so a press meets the layout of the screen it was made on.
  static void install(World& world);

  // The UI layer sees each press first: if the filter returns true for the press position, the
  // touch belongs to the UI and no world collider gets its press, drags or release. The touch
  // itself stays visible through touch(). Kept until replaced; an empty function removes it.
  static void set_ui_press_filter(std::function<bool(Vec2 screen)> filter);

  // The object that took the current press, or none (no touch, nothing hit, or taken by the UI).
  static GameObject* pressed_object();

  // Turns the queued events into this frame's touch and delivers pointer events. The installed
  // hook calls it; call it yourself only when driving input without a World hook.
  static void process_frame();
};

}  // namespace eng
