// One named UI action of the older editor: the action nodes of the widgets it animates, its unit time
// (seconds per frame-index step) handed to every node, and its length.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/RefVector.h"

namespace mosaic {

class ActionNode;
class BinaryJsonNode;
class BinaryJsonReader;

class ActionObject : public tessel::Ref {
public:
    ActionObject();
    ~ActionObject() override;

    /// "name", "loop", "unittime" (0 when absent) and the nodes of "actionnodelist", bound under root.
    void loadFromJson(const rapidjson::Value& actionObject, tessel::Ref* root);
    /// The same from the binary layout tree; a missing "unittime" keeps 0.1 here.
    void loadFromBinary(BinaryJsonReader* reader, BinaryJsonNode* actionObject, tessel::Ref* root);

    /// Sets the unit time of the action and of every node (which rebuild their actions).
    void setUnitTime(float seconds);
    float getUnitTime() const { return _unitTime; }
    const std::string& getName() const { return _name; }
    bool getLoop() const { return _loop; }
    /// The longest node span (last minus first frame index) times the unit time.
    float getTotalTime() const { return _totalTime; }
    const tessel::RefVector<ActionNode*>& getActionNodes() const { return _actionNodes; }

private:
    // Appends a loaded node, gives it the unit time and widens the total time.
    void takeNode(ActionNode* node, int* longestSpan);

    tessel::RefVector<ActionNode*> _actionNodes;
    std::string _name;
    bool _loop = false;
    float _unitTime = 0.1f;
    float _totalTime = 0.0f;
};

} // namespace mosaic
