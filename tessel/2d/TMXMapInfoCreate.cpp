// The creators of TMXMapInfo that place objects at the director's content scale factor; kept apart from
// the parser so that the parser builds (and is fuzzed) without the director.
#include <new>

#include "2d/TMXMapInfo.h"
#include "base/Director.h"

namespace tessel {

namespace {

float directorScale() {
    return Director::getInstance()->getContentScaleFactor();
}

} // namespace

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info != nullptr && info->initWithTMXFile(tmxFile, directorScale())) {
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxText, const std::string& resourcePath) {
    return createWithXML(tmxText, resourcePath, directorScale());
}

} // namespace tessel
