/*
 * Takes an armature node from the layout XML to a live Armature by way of a FlatBuffers options
 * table. createOptionsWithFlatBuffers writes the table from the element's attributes, and
 * createNodeWithFlatBuffers builds the node from it, applying the armature's own options through
 * setPropsWithFlatBuffers and then the general node options. The readers cast the table without
 * checking it, so verifyOptions has to accept the data first.
 */
#include "editor-support/armature/ArmatureNodeReader.h"

#include <algorithm>
#include <cstring>

#include <tinyxml2.h>

#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"

namespace mosaic {

namespace {

// Only the exact text "True" counts; "true", "1" and a missing attribute all give false.
bool isTrue(const tinyxml2::XMLElement* element, const char* attribute) {
    const char* value = element->Attribute(attribute);
    return value != nullptr && std::strcmp(value, "True") == 0;
}

// The search paths hold folders with a closing '/'.
void addSearchPathOnce(const std::string& folder) {
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    // Compared in the stored form: "data/hero" is looked up as "data/hero/". Without the slash the
    // search would miss the entry and add the folder again on every load.
    const std::string stored = !folder.empty() && folder.back() != '/' ? folder + "/" : folder;
    const std::vector<std::string>& paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), stored) == paths.end()) {
        files->addSearchPath(folder);
    }
}

} // namespace

ArmatureNodeReader* ArmatureNodeReader::getInstance() {
    return readerSingleton<ArmatureNodeReader>();
}

tessel::Ref* ArmatureNodeReader::createInstance() {
    return getInstance();
}

// Cuts the folder and the last extension: "anim/hero.v2.json" gives "hero.v2". A dot before the
// last slash belongs to a folder, so "a.b/hero" gives "hero".
std::string ArmatureNodeReader::armatureNameFromPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    return path.substr(start, end - start);
}

flatbuffers::Offset<flatbuffers::Table>
ArmatureNodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                                 flatbuffers::FlatBufferBuilder* builder) {
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    // The editor writes these attributes only when true: a missing one is stored as false.
    bool isLoop = false;
    bool isAutoPlay = false;
    std::string currentAnimationName;
    std::string path;
    if (element != nullptr) {
        isLoop = isTrue(element, "IsLoop");
        isAutoPlay = isTrue(element, "IsAutoPlay");
        if (const char* name = element->Attribute("CurrentAnimationName")) {
            currentAnimationName = name;
        }
        // With several FileData children the last one that has a Path wins.
        for (const tinyxml2::XMLElement* c = element->FirstChildElement("FileData"); c;
             c = c->NextSiblingElement("FileData")) {
            if (const char* p = c->Attribute("Path")) {
                path = p;
            }
        }
    }
    // Strings and inner tables are finished before the options table is begun, because a
    // FlatBufferBuilder cannot build one object inside another.
    const auto fileData = lyt::CreateArmatureFileReference(*builder, 0, builder->CreateString(path));
    const auto nameOffset = builder->CreateString(currentAnimationName);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateArmatureNodeOptions(*builder, nodeOptions, fileData, isLoop, isAutoPlay, nameOffset).o);
}

// Each failed step returns early and leaves the armature as far as it got, so a missing data file
// costs the animation but not the node.
void ArmatureNodeReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* armature = dynamic_cast<Armature*>(node);
    if (armature == nullptr || options == nullptr) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::ArmatureNodeOptions*>(options);
    const lyt::ArmatureFileReference* fileData = table->fileData();
    if (fileData == nullptr || fileData->path() == nullptr) {
        return;
    }
    const std::string path = layoutFilePath(fileData->path()->str(), "armature file");
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) {
        return;
    }
    const std::string fullPath = files->fullPathForFilename(path);
    const size_t slash = fullPath.rfind('/');
    // The data file names its sheets relative to its own folder. Added once: layouts load many times.
    addSearchPathOnce(slash == std::string::npos ? fullPath : fullPath.substr(0, slash));
    // Registered under the full path, which is therefore the key removeArmatureFileInfo needs to
    // drop this file again.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(fullPath);
    if (!armature->init(armatureNameFromPath(path))) {
        return;
    }
    const std::string movement = table->currentAnimationName() ? table->currentAnimationName()->str() : "";
    ArmatureAnimation* animation = armature->getAnimation();
    // With auto-play the layout's flag overrides the movement's own: 1 loops, 0 plays once.
    // Otherwise -1 keeps the movement's flag, and the jump after play, which needs the movement to
    // be set, holds it at frame 0. A name that play does not accept still leaves the animation
    // paused.
    if (table->isAutoPlay()) {
        animation->play(movement, -1, table->isLoop() ? 1 : 0);
    } else {
        animation->play(movement, -1, -1);
        animation->gotoAndPause(0);
    }
}

tessel::Node* ArmatureNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    Armature* armature = Armature::create();
    if (armature == nullptr) {
        return nullptr;
    }
    // The armature is initialised first, so whatever that sets, the general node properties
    // applied below have the last word.
    setPropsWithFlatBuffers(armature, options);
    if (options != nullptr) {
        const auto* table = reinterpret_cast<const lyt::ArmatureNodeOptions*>(options);
        if (table->nodeOptions() != nullptr) {
            NodeReader::getInstance()->setPropsWithFlatBuffers(
                armature, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
        }
    }
    return armature;
}

// The order matters: each offset is checked before the field behind it is followed, and && stops
// at the first failure. Absent fields pass, which is why the readers test fileData, path and the
// name for null. EndTable closes what VerifyTableStart opened.
bool ArmatureNodeReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) {
    using Table = lyt::ArmatureNodeOptions;
    const auto* table = reinterpret_cast<const Table*>(options);
    return options->VerifyTableStart(verifier) && options->VerifyOffset(verifier, Table::VT_NODEOPTIONS) &&
           verifier.VerifyTable(table->nodeOptions()) &&
           options->VerifyOffset(verifier, Table::VT_FILEDATA) && verifier.VerifyTable(table->fileData()) &&
           options->VerifyField<uint8_t>(verifier, Table::VT_ISLOOP, 1) &&
           options->VerifyField<uint8_t>(verifier, Table::VT_ISAUTOPLAY, 1) &&
           options->VerifyOffset(verifier, Table::VT_CURRENTANIMATIONNAME) &&
           verifier.VerifyString(table->currentAnimationName()) && verifier.EndTable();
}

} // namespace mosaic
