// The JSON bundle's text and the document parsed in place in it: the document's strings point into the
// text, so both live and die together.
#pragma once

#include <vector>

#include <rapidjson/document.h>

#include "3d/Bundle3D.h"

namespace tessel {

struct Bundle3D::JsonState {
    std::vector<char> text; // the file's bytes and a terminating zero
    rapidjson::Document document;
};

} // namespace tessel
