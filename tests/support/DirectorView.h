// The director with a GL view on a new 64 x 96 surface of the named host (RGBA8, depth 24 with stencil
// 8), as the shell installs it.
#pragma once

namespace tessel {
class GLViewImpl;
}

namespace tessel::test {

/// The view the director now draws into (it holds the view), or null when the surface cannot be made.
GLViewImpl* installDirectorView(const char* hostName);

} // namespace tessel::test
