/*
 * Keeps armature, animation and texture data in three tables by name and notes which file supplied
 * each entry. addArmatureFileInfo opens a record for a file and hands the path to the data reader;
 * the add methods write the name into the file's record, store the object and mark the file as its
 * owner. removeArmatureFileInfo works back through that record. A recorded name may belong to a
 * later file by then, so the owner tables decide what is erased.
 */
#include "editor-support/armature/ArmatureDataManager.h"

#include <new>

#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/SpriteFrameCacheHelper.h"

namespace mosaic {

ArmatureDataManager* ArmatureDataManager::getInstance() {
    // The lambda runs on the first call only; if it ends with null, every later call returns null
    // as well.
    static ArmatureDataManager* s_instance = [] {
        auto* manager = new (std::nothrow) ArmatureDataManager();
        if (manager && !manager->init()) {
            delete manager;
            manager = nullptr;
        }
        return manager;
    }();
    return s_instance;
}

ArmatureDataManager::~ArmatureDataManager() = default;

bool ArmatureDataManager::init() {
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    _armatureOwners.clear();
    _animationOwners.clear();
    _textureOwners.clear();
    return true;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    addRelativeData(configFilePath);
    // Raised before the read so that the sheets of this first file load too.
    _autoLoadSpriteFile = true;
    return DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

// If files A and B both registered "hero" in that order, the owner is B: removing A leaves the
// object, removing B erases it. A name repeated in the record finds no owner the second time and
// is skipped. The table is passed by value but holds references, so the manager's own maps change.
template <class T>
void ArmatureDataManager::removeOwned(Table<T> table, const std::vector<std::string>& names,
                                      const std::string& owner) {
    for (const std::string& name : names) {
        auto it = table.owners.find(name);
        if (it != table.owners.end() && it->second == owner) {
            table.owners.erase(it);
            table.objects.erase(name);
        }
    }
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    auto it = _relativeDatas.find(configFilePath);
    if (it != _relativeDatas.end()) {
        // Moved out first: removing a sheet must not see a half-erased record.
        const RelativeData record = std::move(it->second);
        _relativeDatas.erase(it);
        removeOwned(armatures(), record.armatures, configFilePath);
        removeOwned(animations(), record.animations, configFilePath);
        removeOwned(textures(), record.textures, configFilePath);
        for (const std::string& plist : record.plistFiles) {
            SpriteFrameCacheHelper::getInstance()->removeSheet(plist);
        }
    }
    // The reader must forget the path as well, or loading the file again would read nothing. This
    // runs even without a record.
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

// The member pointer picks the list of the record to extend. Object and owner are replaced
// together, so the last file to register a name owns it, while earlier records still list the
// name.
template <class T>
void ArmatureDataManager::addToTable(Table<T> table, std::vector<std::string> RelativeData::*list,
                                     const std::string& name, T* data, const std::string& configFilePath) {
    (getRelativeData(configFilePath)->*list).push_back(name);
    table.objects.insert(name, data);
    table.owners[name] = configFilePath;
}

void ArmatureDataManager::addArmatureData(const std::string& name, ArmatureData* data,
                                          const std::string& configFilePath) {
    addToTable(armatures(), &RelativeData::armatures, name, data, configFilePath);
}

void ArmatureDataManager::addAnimationData(const std::string& name, AnimationData* data,
                                           const std::string& configFilePath) {
    addToTable(animations(), &RelativeData::animations, name, data, configFilePath);
}

void ArmatureDataManager::addTextureData(const std::string& name, TextureData* data,
                                         const std::string& configFilePath) {
    addToTable(textures(), &RelativeData::textures, name, data, configFilePath);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    return _armatureDatas.at(name);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const {
    return _animationDatas.at(name);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& name) const {
    return _textureDatas.at(name);
}

// The owner goes with the object. The file's record keeps the name, which removeOwned later skips
// for lack of an owner.
void ArmatureDataManager::removeArmatureData(const std::string& name) {
    _armatureOwners.erase(name);
    _armatureDatas.erase(name);
}

void ArmatureDataManager::removeAnimationData(const std::string& name) {
    _animationOwners.erase(name);
    _animationDatas.erase(name);
}

void ArmatureDataManager::removeTextureData(const std::string& name) {
    _textureOwners.erase(name);
    _textureDatas.erase(name);
}

// try_emplace leaves an existing record alone, so opening a file again keeps its lists.
void ArmatureDataManager::addRelativeData(const std::string& configFilePath) {
    _relativeDatas.try_emplace(configFilePath);
}

// The pointer survives later insertions, since an unordered_map does not move its elements when it
// grows.
RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath) {
    return &_relativeDatas[configFilePath];
}

bool ArmatureDataManager::hasRelativeData(const std::string& configFilePath) const {
    return _relativeDatas.count(configFilePath) != 0;
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    // One entry per addSheet call, repeats included, so removal makes a matching number of
    // removeSheet calls.
    getRelativeData(configFilePath)->plistFiles.push_back(plistPath);
    SpriteFrameCacheHelper::getInstance()->addSheet(plistPath, imagePath);
}

} // namespace mosaic
