// Readers are stateless singletons: made on first use without throwing, never destroyed, and handed out by
// their factory creation function instead of a new object each time.
#pragma once

#include <new>

namespace mosaic {

/// The reader's one instance; null only when the first allocation failed (a later call tries again).
template <class Reader> Reader* readerSingleton() {
    static Reader* s_instance = nullptr;
    if (!s_instance) {
        s_instance = new (std::nothrow) Reader();
    }
    return s_instance;
}

} // namespace mosaic
