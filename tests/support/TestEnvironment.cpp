// The environment of every test program, however it is started (CTest or by hand): SDL without a
// display, OpenAL's silent driver, and the sanitizers' options. Compiled into each test program itself
// (not the support library), so the linker never drops it.
#include <cstdlib>

extern "C" {

// The leak checker's own tracking of dynamic TLS guesses a block's bounds from a header an old C
// library put in front of it; when a block from our allocator happens to start 16 bytes into a page,
// it reads garbage bounds and the checker crashes at exit (which depends on nothing but where the
// environment put the heap). The blocks stay reachable through the thread's vector anyway, so the
// leak check loses nothing without the interception.
const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}

// Mesa's software rasteriser is not instrumented: the synchronisation between its worker threads and the
// thread that draws is invisible to the tool, which then reports races inside the driver.
const char* __tsan_default_suppressions() {
    return "called_from_lib:swrast_dri.so\nrace:swrast_dri.so\n";
}

} // extern "C"

namespace {

// Before main, so that nothing has read them yet; a value set by the caller wins.
const bool s_environmentSet = [] {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

} // namespace
