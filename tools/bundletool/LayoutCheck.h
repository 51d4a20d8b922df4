// The writer's self-check: the file passes the schema's verifier, each node's options table verifies as
// the table of its class (the schema cannot type it), and the file read back through the generated
// accessors says what the description says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LayoutModel.h"

namespace bundletool {

/// False, with a log line naming the source and the first difference, when the bytes do not say what the
/// description says.
bool checkLayout(const std::vector<uint8_t>& bytes, const LayoutSpec& spec, const std::string& source);

} // namespace bundletool
