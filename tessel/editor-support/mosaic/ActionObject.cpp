/*
 * Loads one UI action and holds the nodes that animate its widgets. Each loader reads the name,
 * loop flag and unit time, then builds the nodes one at a time and passes them to takeNode, which
 * sets their unit time and tracks the longest span. The unit time has to be known before the first
 * node is taken, since it fixes the durations of the node's steps.
 */
#include "editor-support/mosaic/ActionObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Utils.h"
#include "editor-support/mosaic/ActionNode.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/DictionaryHelper.h"

namespace mosaic {

ActionObject::ActionObject() = default;

ActionObject::~ActionObject() = default;

void ActionObject::setUnitTime(float seconds) {
    _unitTime = seconds;
    for (ActionNode* node : _actionNodes) {
        node->setUnitTime(seconds);
    }
}

void ActionObject::takeNode(ActionNode* node, int* longestSpan) {
    // Comes after the node has loaded its frames and bound its widget, because setting the unit
    // time builds the node's action.
    node->setUnitTime(_unitTime);
    _actionNodes.pushBack(node);
    *longestSpan = std::max(*longestSpan, node->getLastFrameIndex() - node->getFirstFrameIndex());
}

void ActionObject::loadFromJson(const rapidjson::Value& actionObject, tessel::Ref* root) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const char* name = dic->getStringValue(actionObject, "name");
    _name = name ? name : "";
    _loop = dic->getBooleanValue(actionObject, "loop");
    setUnitTime(dic->getFloatValue(actionObject, "unittime"));
    int longestSpan = 0;
    const int nodeCount = dic->getArrayCount(actionObject, "actionnodelist");
    for (int i = 0; i < nodeCount; ++i) {
        const rapidjson::Value& nodeObject =
            dic->getSubDictionaryFromArray(actionObject, "actionnodelist", i);
        auto* node = new ActionNode();
        node->autorelease();
        node->loadFromJson(nodeObject, root);
        takeNode(node, &longestSpan);
    }
    // A span counts from its node's own first frame: frames 5 to 30 make 25, or 2.5 seconds at a
    // unit time of 0.1.
    _totalTime = float(longestSpan) * _unitTime;
}

void ActionObject::loadFromBinary(BinaryJsonReader* reader, BinaryJsonNode* actionObject, tessel::Ref* root) {
    BinaryJsonNode* nodeList = nullptr;
    const int childCount = actionObject ? actionObject->getChildNum(reader) : 0;
    BinaryJsonNode* children = actionObject ? actionObject->getChildArray(reader) : nullptr;
    for (int i = 0; children && i < childCount; ++i) {
        const char* key = children[i].getName(reader);
        const char* value = children[i].getValue(reader);
        if (std::strcmp(key, "name") == 0) {
            _name = value;
        } else if (std::strcmp(key, "loop") == 0) {
            // Only a text that atoi reads as 1 turns looping on.
            _loop = std::atoi(value) == 1;
        } else if (std::strcmp(key, "unittime") == 0) {
            setUnitTime(static_cast<float>(tessel::truncatedAtof(value)));
        } else if (std::strcmp(key, "actionnodelist") == 0) {
            // Kept until the loop ends, so "unittime" applies to the nodes even when it is stored
            // after the list.
            nodeList = &children[i];
        }
    }
    if (nodeList == nullptr) {
        // The total time keeps its earlier value here, 0 for a new object.
        return;
    }
    int longestSpan = 0;
    const int nodeCount = nodeList->getChildNum(reader);
    BinaryJsonNode* nodes = nodeList->getChildArray(reader);
    for (int i = 0; nodes && i < nodeCount; ++i) {
        auto* node = new ActionNode();
        node->autorelease();
        node->loadFromBinary(reader, &nodes[i], root);
        takeNode(node, &longestSpan);
    }
    _totalTime = float(longestSpan) * _unitTime;
}

} // namespace mosaic
