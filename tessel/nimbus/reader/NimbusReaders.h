// The layout reader of scripted-particle nodes as a table for the layout loader. A program that reads
// such layouts registers it once, before its first load; the engine knows nothing of it.
#pragma once

namespace mosaic {

/// Registers the scripted-particle node reader with the object factory and its options check with the
/// layout verifier; a second call changes nothing. Main thread.
void registerNimbusReaders();

} // namespace mosaic
