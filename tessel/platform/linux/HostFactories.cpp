// The table of GL surface hosts this build offers, looked up by name.
#include <iterator>

#include "base/Log.h"
#include "platform/GLSurfaceHost.h"
#include "platform/linux/EglHeadlessHost.h"
#include "platform/linux/SdlWindowHost.h"

namespace tessel {

namespace {

// make can be a plain function pointer because the lambdas in the table capture nothing.
struct HostFactory {
    HostKind kind;
    const char* name;
    std::unique_ptr<GLSurfaceHost> (*make)();
};

const HostFactory kHostFactories[] = {
    {HostKind::SdlWindow, "sdl-window", [] { return std::unique_ptr<GLSurfaceHost>(new SdlWindowHost()); }},
    {HostKind::EglHeadless, "egl-headless",
     [] { return std::unique_ptr<GLSurfaceHost>(new EglHeadlessHost()); }},
};
// This guards the number of rows alone; giving each row its own kind and name is up to whoever
// edits the table.
static_assert(std::size(kHostFactories) == size_t(HostKind::Count), "one factory per host kind");

} // namespace

// The name must match exactly, case included. The host is constructed but not yet set up:
// SdlWindowHost, for one, opens its window only in create.
std::unique_ptr<GLSurfaceHost> createGLSurfaceHost(const std::string& name) {
    for (const HostFactory& factory : kHostFactories) {
        if (name == factory.name) {
            return factory.make();
        }
    }
    log("host: no GL surface host named '%s' in this build", name.c_str());
    return nullptr;
}

const char* getGLSurfaceHostName(HostKind kind) {
    for (const HostFactory& factory : kHostFactories) {
        if (factory.kind == kind) {
            return factory.name;
        }
    }
    return "";
}

} // namespace tessel
