// The UI actions of the older editor's layout documents, kept for the whole run under the name of the
// file they came from (the text after its last '/'); loading a file again replaces its list.
#pragma once

#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/RefVector.h"

namespace mosaic {

class ActionObject;
class BinaryJsonNode;
class BinaryJsonReader;

class ActionManagerEx : public tessel::Ref {
public:
    /// The one manager, made on first use. Main thread only.
    static ActionManagerEx* getInstance();

    /// Loads the "actionlist" of a JSON "animation" object, bound under the root widget.
    void loadFromJson(const std::string& fileName, const rapidjson::Value& animation, tessel::Ref* root);
    /// The same from the first "actionlist" child of the binary tree's animation node (none: an empty
    /// list replaces the file's).
    void loadFromBinary(const std::string& fileName, tessel::Ref* root, BinaryJsonReader* reader,
                        BinaryJsonNode* animation);

    /// The actions loaded for the file name (its text after the last '/'), or null. Their nodes point at
    /// their widgets without holding them: valid while that layout's widgets live.
    const tessel::RefVector<ActionObject*>* getActionObjects(const std::string& fileName) const;

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override;

    std::unordered_map<std::string, tessel::RefVector<ActionObject*>> _actionsByFile;
};

} // namespace mosaic
