// The script front end's own log lines: a file that yields nothing, a string cut off by the end of its
// file, a block nested too deep.
#pragma once

#include "base/Log.h"

namespace tessel {

/// Formats one line and hands it to the log console (the debug console, the tests' capture) and to
/// standard error. Standard output is kept for the lexer's and the parser's own texts, which callers
/// of the scripts read there.
void logScriptNote(const char* format, ...) TS_PRINTF_FORMAT(1, 2);

} // namespace tessel
