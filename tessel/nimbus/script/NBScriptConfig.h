// Limits of the particle and material script front end, each with what it trades.
#pragma once

#include <cstddef>

namespace tessel {

/// Largest script file that is compiled, in bytes; a larger one is refused with a log line. Real scripts
/// are a few tens of kilobytes, while every two bytes of a hostile file can become a token with its
/// parse and syntax nodes (some 150 bytes together), so the cap bounds what one file can take.
inline constexpr size_t kNBScriptMaxFileBytes = 1024 * 1024;

/// Deepest nesting of brace blocks that is kept; a block opened deeper is skipped to its closing brace
/// with a log line. Scripts nest four or five levels (system, technique, emitter, attribute); the cap
/// bounds the recursion of conversion, cloning, destruction and translation over a hostile file.
inline constexpr int kNBScriptMaxBlockDepth = 64;

} // namespace tessel
