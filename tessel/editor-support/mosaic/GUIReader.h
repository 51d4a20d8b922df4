// The widget-layout reader's shared state: the folder of the JSON layout being read (which the widget
// readers put in front of the image names of JSON layouts), the design size of each built file, and the
// tables of handlers for a game's own widget classes. Its construction registers the built-in widget
// classes with the object factory; their readers come from the layout loader's table
// (LytLoader::registerEngineReaders), which a program registers before it reads a document.
#pragma once

#include <map>
#include <string>

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"

namespace tessel::ui {
class Widget;
}

namespace mosaic {

class GUIReader : public tessel::Ref {
public:
    /// Applies the custom properties of a game's widget class: (class name, widget, parsed document).
    using CustomPropertyHandler = void (tessel::Ref::*)(const std::string& className,
                                                        tessel::ui::Widget* widget,
                                                        const rapidjson::Value& customOptions);

    /// The singleton, made on first use and never destroyed. Main thread only.
    static GUIReader* getInstance();

    const std::string& getFilePath() const { return _filePath; }
    /// Replaces the folder prefix (with its trailing '/', as the JSON loaders give it).
    void setFilePath(const std::string& filePath) { _filePath = filePath; }

    /// Stores the file's design size under the file name followed by "width" and "height".
    void storeDesignSize(const std::string& fileName, const tessel::Size& size);
    /// The stored design size of a built file, (0, 0) for one never built.
    tessel::Size getDesignSize(const std::string& fileName) const;

    /// The handler of a game's widget class, or false when none is registered (nothing registers one in
    /// the engine: lookups of any class find no handler).
    bool findCustomHandler(const std::string& className, tessel::Ref** outObject,
                           CustomPropertyHandler* outMethod) const;

private:
    GUIReader();

    std::string _filePath;
    tessel::ValueMap _designSizes;
    std::map<std::string, CustomPropertyHandler> _customHandlerMethods;
    std::map<std::string, tessel::Ref*> _customHandlerObjects;
};

} // namespace mosaic
