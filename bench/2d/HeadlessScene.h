// The scene the 2D benchmarks draw into: the director's running scene on a 640 x 960 headless EGL
// surface, with the surface as the visible rectangle (the director has no GL view here).
#pragma once

#include <vector>

namespace tessel {
class Scene;
} // namespace tessel

namespace tessel::bench {

inline constexpr int kSurfaceWidth = 640;
inline constexpr int kSurfaceHeight = 960;

/// Made on the first call and kept for the program's life; null when no headless context can be made.
Scene* headlessScene();

/// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

} // namespace tessel::bench
