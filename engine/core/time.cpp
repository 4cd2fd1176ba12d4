// The application clock: real time since start, advanced by the frame loop.
#include "engine/core/time.h"

namespace eng {
namespace {
double g_real_time = 0;
}
double real_time_since_startup() { return g_real_time; }
void advance_real_time(double seconds) { g_real_time += seconds; }
}  // namespace eng
