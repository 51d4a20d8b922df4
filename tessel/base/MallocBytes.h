// Bytes that a decoder (base64, inflate) allocated with malloc, owned until free() returns them.
#pragma once

#include <cstdlib>
#include <memory>

namespace tessel {

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

} // namespace tessel
