// The file-reading constructors of the legacy dictionary. They live here, not beside the class in base/,
// because base/ may not reach up to the file utilities.
#include "base/__Dictionary.h"
#include "platform/FileUtils.h"

namespace tessel {

__Dictionary* __Dictionary::newWithContentsOfFile(const std::string& path) {
    FileUtils* fileUtils = FileUtils::getInstance();
    return newWithValueMap(fileUtils ? fileUtils->getValueMapFromFile(path) : ValueMap());
}

} // namespace tessel
