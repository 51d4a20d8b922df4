/*
 * Configures an audio component from an editor description and tracks which component started the
 * engine's single background music. serialize picks the JSON or the binary-tree reader; both fill
 * the same Description, from which it takes the name, the file and the choice between music and
 * effect. A static owner pointer, shared by all instances, is set when a component starts music
 * and cleared when that component leaves, is removed or is destroyed. A component whose music
 * another one has replaced no longer matches the pointer, so its exit leaves the newer music
 * playing.
 */
#include "editor-support/mosaic/ComAudio.h"

#include <cstdlib>
#include <new>
#include <string>

#include "audio/SimpleAudioEngine.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/ComponentSerialData.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "platform/FileUtils.h"

namespace mosaic {

namespace {

const tessel::ObjectFactory::TypeEntry s_comAudioType("ComAudio", &ComAudio::createInstance);

// The component whose music the shared engine plays: the engine has one background music, and only its
// starter may stop it.
const ComAudio* s_musicOwner = nullptr;

struct Description {
    std::string className;
    std::string name;
    std::string file;
    int resourceType = -1;
    bool loop = false;
};

// Fills the class and component names before it checks the file, so serialize can still name the
// component when this returns false. A missing resourceType reads as -1, not 0: a fileData holding
// only a path is copied but rejected by the last test.
bool readJson(const rapidjson::Value& json, Description* out) {
    DictionaryHelper* helper = DictionaryHelper::getInstance();
    const char* className = helper->getStringValue(json, "classname");
    if (!className) {
        return false;
    }
    out->className = className;
    if (const char* name = helper->getStringValue(json, "name")) {
        out->name = name;
    }
    const rapidjson::Value& fileData = helper->getSubDictionary(json, "fileData");
    if (!fileData.IsObject()) {
        return false;
    }
    const char* path = helper->getStringValue(fileData, "path");
    if (!path) {
        return false;
    }
    out->file = path;
    out->resourceType = helper->getIntValue(fileData, "resourceType", -1);
    out->loop = helper->getIntValue(json, "loop") != 0;
    return out->resourceType == 0;
}

// Entries by position: 1 the class name, 2 the component name, 4 the file data (its children: 0 the
// file, 2 the resource type), 5 the loop flag.
bool readBinary(BinaryJsonReader* reader, BinaryJsonNode* node, Description* out) {
    BinaryJsonNode* entries = node->getChildArray(reader);
    const int count = entries ? node->getChildNum(reader) : 0;
    // Children are read by position, so the count is checked before each access; the class name at
    // 1 needs at least two entries.
    if (count < 2 || !*entries[1].getValue(reader)) {
        return false;
    }
    out->className = entries[1].getValue(reader);
    if (count > 2) {
        out->name = entries[2].getValue(reader);
    }
    if (count > 5) {
        out->loop = std::atoi(entries[5].getValue(reader)) != 0;
    }
    // The names are already stored here, so a node with 2 to 4 entries still names its component
    // though it has no file data.
    if (count < 5) {
        return false;
    }
    BinaryJsonNode* fileEntries = entries[4].getChildArray(reader);
    const int fileCount = fileEntries ? entries[4].getChildNum(reader) : 0;
    if (fileCount < 3) {
        return false;
    }
    out->file = fileEntries[0].getValue(reader);
    out->resourceType = std::atoi(fileEntries[2].getValue(reader));
    return out->resourceType == 0;
}

} // namespace

ComAudio::ComAudio() {
    _name = kComponentName;
}

ComAudio::~ComAudio() {
    // Without this the pointer would outlive the component, and a later one allocated at the same
    // address would pass for the owner. The music itself is not stopped here.
    if (s_musicOwner == this) {
        s_musicOwner = nullptr;
    }
}

ComAudio* ComAudio::create() {
    auto* audio = new (std::nothrow) ComAudio();
    if (audio && audio->init()) {
        audio->autorelease();
        return audio;
    }
    delete audio;
    return nullptr;
}

tessel::Ref* ComAudio::createInstance() {
    return create();
}

bool ComAudio::isPlayingOwnMusic() const {
    return s_musicOwner == this;
}

void ComAudio::stopOwnMusic() {
    if (s_musicOwner == this) {
        // Once the owner is cleared a second call does nothing, as when onExit is followed by
        // onRemove.
        s_musicOwner = nullptr;
        Resonar::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    }
}

void ComAudio::onExit() {
    stopOwnMusic();
}

void ComAudio::onRemove() {
    stopOwnMusic();
}

bool ComAudio::serialize(void* data) {
    const auto* record = static_cast<const ComponentSerialData*>(data);
    if (!record) {
        return false;
    }
    Description description;
    bool complete = false;
    if (record->json) {
        complete = record->json->IsObject() && readJson(*record->json, &description);
    } else if (record->binaryNode && record->binaryReader) {
        complete = readBinary(record->binaryReader, record->binaryNode, &description);
    } else {
        return false;
    }
    if (description.className.empty()) {
        return false;
    }
    // Replaces the constructor's name: an unnamed TSBackgroundAudio component is called
    // TSBackgroundAudio and no longer carries kComponentName.
    setName(description.name.empty() ? description.className : description.name);
    if (!complete || description.file.empty()) {
        return false;
    }
    const std::string filePath = tessel::FileUtils::getInstance()->fullPathForFilename(description.file);
    Resonar::SimpleAudioEngine* engine = Resonar::SimpleAudioEngine::getInstance();
    if (description.className == "TSBackgroundAudio") {
        engine->preloadBackgroundMusic(filePath);
        _filePath = filePath;
        _loop = description.loop;
        engine->playBackgroundMusic(filePath, _loop);
        s_musicOwner = this;
        return true;
    }
    if (description.className == "TSComAudio") {
        engine->preloadEffect(filePath);
        _filePath = filePath;
        // An effect drops the described loop flag; only music keeps it.
        _loop = false;
        return true;
    }
    return false;
}

} // namespace mosaic
