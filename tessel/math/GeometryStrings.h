// Points, sizes and rectangles read from the text form property lists use: {x,y}, {w,h} and
// {{x,y},{w,h}}. Malformed text gives the zero value, never an error.
#pragma once

#include <string>
#include <vector>

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

/// True when the text holds one braced pair "{a,b}" with two non-empty parts and no brace between the
/// first "{" and the first "}"; *outParts then holds the two parts. Otherwise false, *outParts emptied.
bool splitBracedPair(const std::string& text, std::vector<std::string>* outParts);

/// "{x,y}" as a point; (0, 0) when malformed. Numbers are read with truncatedAtof.
Vec2 PointFromString(const std::string& text);

/// "{w,h}" as a size; (0, 0) when malformed.
Size SizeFromString(const std::string& text);

/// "{{x,y},{w,h}}" as a rectangle; the zero rectangle when malformed.
Rect RectFromString(const std::string& text);

} // namespace tessel
