// Assert, failure and format-check macros shared by the whole engine.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "base/Log.h"

// Programmer errors only: aborts with the caller's message. Compiled away when TESSEL_NO_ASSERTS is set,
// so the condition must have no side effects.
#if defined(TESSEL_NO_ASSERTS)
#define TS_ASSERT(cond, ...) ((void)0)
#else
// Prints the condition's own text with the file and line, then the caller's message, to stderr and
// not through the log. The condition is passed as an argument to %s, so a percent sign in it, as
// in a remainder test, is not taken for a format. At least a format string must follow the
// condition. The do/while (0) wrapper makes the macro one statement, so it can stand unbraced
// before an else.
#define TS_ASSERT(cond, ...)                                                                                 \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "assert: %s (%s:%d): ", #cond, __FILE__, __LINE__);                         \
            std::fprintf(stderr, __VA_ARGS__);                                                               \
            std::fputc('\n', stderr);                                                                        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
#endif

// Bad input and runtime failures: log once where the cause is known and return a harmless value.
#define TS_FAIL_IF(cond, ret, ...)                                                                           \
    do {                                                                                                     \
        if (cond) {                                                                                          \
            ::tessel::log(__VA_ARGS__);                                                                      \
            return ret;                                                                                      \
        }                                                                                                    \
    } while (0)

// Leaves the pointer's value as it was, so it suits a pointer that is overwritten or goes out of
// scope next. The argument is evaluated twice when it is not null, so it must not be a call or an
// increment.
#define TS_SAFE_RELEASE(p)                                                                                   \
    do {                                                                                                     \
        if (p) {                                                                                             \
            (p)->release();                                                                                  \
        }                                                                                                    \
    } while (0)

// For pointers that live on after the release: a second use finds null and does nothing. The
// argument has to be assignable, and it is cleared only after release() returns, so code run by
// that call still sees the old value.
#define TS_SAFE_RELEASE_NULL(p)                                                                              \
    do {                                                                                                     \
        if (p) {                                                                                             \
            (p)->release();                                                                                  \
            (p) = nullptr;                                                                                   \
        }                                                                                                    \
    } while (0)

// Does nothing for null, so an optional reference needs no test of its own. When one reference
// replaces another, retain the new object before releasing the old one; if both are the same
// object, its count then cannot reach zero in between.
#define TS_SAFE_RETAIN(p)                                                                                    \
    do {                                                                                                     \
        if (p) {                                                                                             \
            (p)->retain();                                                                                   \
        }                                                                                                    \
    } while (0)
