// Platform services the game asks for: open an address, quit, which platform this is, the
// application id, and the application's pause/resume/quit events from SDL handed to the world.
// Window and screen live elsewhere in this folder. Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

union SDL_Event;

namespace eng {
class World;
}

namespace platform {

// Opens an address in the system's browser or store app. Logged as "Open URL: <url>". On the
// desktop it starts `xdg-open` with the address as its one argument (no shell), without waiting for
// it; on Android SDL hands it to the system. Failures are logged; nothing is shown to the player.
void open_url(std::string_view url);
// Tests: replace what open_url starts (the program, given the url as its only argument), or
// restore xdg-open with an empty string. The log line is written either way.
void set_url_program_for_tests(std::string program);

// Asks the application to end after the current frame; the main loop reads quit_requested().
void quit();
bool quit_requested();
void clear_quit_request();

// True on Android; tests may force either answer, std::nullopt restores the real one.
bool is_android();
void set_is_android_for_tests(std::optional<bool> value);

// The application identifier of this build (settings::kAppId).
const char* app_id();

// What an SDL event meant for the application.
enum class AppEvent { None, Paused, Resumed, Quit };

// Turns SDL's application events into the world's: minimised or sent to the background pauses
// (World::send_app_pause(true)) once, restored or back in the foreground resumes once; a quit
// request or termination sends World::send_app_quit() and sets quit_requested(). Other events
// give AppEvent::None and change nothing. The caller also silences audio on Paused if it wishes.
AppEvent handle_app_event(const SDL_Event& event, eng::World& world);
// Whether the application is paused by those events now.
bool app_paused();
// Tests: forget the pause and quit state.
void reset_app_state_for_tests();

}  // namespace platform
