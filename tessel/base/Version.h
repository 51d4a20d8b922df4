#pragma once

namespace tessel {

/// The engine's version text, "tessel-3.9".
const char* tesselVersion();

} // namespace tessel
