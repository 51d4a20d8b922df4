// The folder of the JSON layout being read, which the widget readers put in front of the image names of
// JSON layouts.
#pragma once

#include <string>

#include "base/Ref.h"

namespace mosaic {

class GUIReader : public tessel::Ref {
public:
    /// The singleton, made on first use and never destroyed. Main thread only.
    static GUIReader* getInstance();

    const std::string& getFilePath() const { return _filePath; }
    /// Replaces the folder prefix (with its trailing '/', as the JSON loaders give it).
    void setFilePath(const std::string& filePath) { _filePath = filePath; }

private:
    GUIReader() = default;

    std::string _filePath;
};

} // namespace mosaic
