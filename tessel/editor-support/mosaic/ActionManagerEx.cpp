/*
 * Keeps a list of UI actions for each layout file over the whole run. Both loaders fill a fresh
 * list, in which an action reads its own part of the document and binds to widgets under the given
 * root, and then store it in one map under the file's bare name. getActionObjects reduces its
 * argument by the same rule, so a full path and a bare name find the same list.
 */
#include "editor-support/mosaic/ActionManagerEx.h"

#include <cstring>

#include "editor-support/mosaic/ActionObject.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/DictionaryHelper.h"

namespace mosaic {

namespace {

// "ui/menu.json" gives "menu.json", so files of the same name in different directories share one
// entry.
std::string keyOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

ActionManagerEx* ActionManagerEx::getInstance() {
    static ActionManagerEx* s_instance = new ActionManagerEx();
    return s_instance;
}

ActionManagerEx::~ActionManagerEx() = default;

void ActionManagerEx::loadFromJson(const std::string& fileName, const rapidjson::Value& animation,
                                   tessel::Ref* root) {
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    tessel::RefVector<ActionObject*> actions;
    const int count = dic->getArrayCount(animation, "actionlist");
    for (int i = 0; i < count; ++i) {
        auto* action = new ActionObject();
        // The pool takes over the creation reference; the list holds its own.
        action->autorelease();
        action->loadFromJson(dic->getSubDictionaryFromArray(animation, "actionlist", i), root);
        actions.pushBack(action);
    }
    _actionsByFile[keyOf(fileName)] = std::move(actions);
}

void ActionManagerEx::loadFromBinary(const std::string& fileName, tessel::Ref* root, BinaryJsonReader* reader,
                                     BinaryJsonNode* animation) {
    tessel::RefVector<ActionObject*> actions;
    const int childCount = animation ? animation->getChildNum(reader) : 0;
    BinaryJsonNode* children = animation ? animation->getChildArray(reader) : nullptr;
    for (int i = 0; children && i < childCount; ++i) {
        if (std::strcmp(children[i].getName(reader), "actionlist") != 0) {
            continue;
        }
        const int count = children[i].getChildNum(reader);
        BinaryJsonNode* objects = children[i].getChildArray(reader);
        for (int j = 0; objects && j < count; ++j) {
            auto* action = new ActionObject();
            action->autorelease();
            action->loadFromBinary(reader, &objects[j], root);
            actions.pushBack(action);
        }
        break;
    }
    _actionsByFile[keyOf(fileName)] = std::move(actions);
}

const tessel::RefVector<ActionObject*>* ActionManagerEx::getActionObjects(const std::string& fileName) const {
    const auto it = _actionsByFile.find(keyOf(fileName));
    // Points into the map, so a later load of the same file changes the list behind the pointer.
    return it == _actionsByFile.end() ? nullptr : &it->second;
}

} // namespace mosaic
