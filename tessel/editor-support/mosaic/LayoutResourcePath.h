// Files named by layout tables (models, sky boxes, pictures, fonts, maps, sounds, nested layouts and
// sheets): a layout comes from outside the program, so the names it carries are kept to files under the
// resource roots.
#pragma once

#include <string>

namespace mosaic {

namespace lyt {
struct ResourceReference;
}

/// The reference's path with "." and ".." applied, for the file utilities to find under their search
/// paths. Empty for a null reference or an empty path, and empty with a log line naming `what` for an
/// absolute path or one whose ".." climbs above the resource roots.
std::string layoutResourcePath(const lyt::ResourceReference* reference, const char* what);
/// The same for a name given as text.
std::string layoutFilePath(const std::string& path, const char* what);

/// layoutResourcePath when the file utilities find that file, else empty.
std::string existingLayoutResource(const lyt::ResourceReference* reference, const char* what);

} // namespace mosaic
