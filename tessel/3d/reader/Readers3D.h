// The layout readers of 3D nodes as one table for the layout loader. A program that reads 3D layouts
// registers them once, before its first load; the 2D engine knows nothing of them.
#pragma once

namespace mosaic {

/// Registers the 3D node readers with the object factory and their options checks with the layout
/// verifier; a second call changes nothing. Main thread.
void registerReaders3D();

} // namespace mosaic
