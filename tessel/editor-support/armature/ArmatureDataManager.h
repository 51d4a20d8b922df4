// The process-wide store of loaded armature data: skeletons, animations and image rectangles by name,
// and per data file a record of what it added, so that everything a file brought can be dropped again.
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefMap.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/TextureData.h"

namespace mosaic {

/// What one data file registered, in the order of registration (a name may repeat).
struct RelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class ArmatureDataManager : public tessel::Ref {
public:
    /// The manager, made and initialised on first use; never destroyed.
    static ArmatureDataManager* getInstance();

    ~ArmatureDataManager() override;

    /// Releases everything in the three data maps. Returns true.
    virtual bool init();

    /// Reads the data file now, on the calling thread, and registers its objects under its path, with
    /// the sprite sheets it names. A path that loaded already reads nothing. A file that cannot be read
    /// or parsed is logged, registers nothing and may be tried again. Returns whether the file's data
    /// is loaded.
    bool addArmatureFileInfo(const std::string& configFilePath);
    /// Drops what the file registered (a name another file registered since stays), its sheets and its
    /// record, so the file can be loaded again. A path never loaded changes nothing.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    /// Stores the object under the name (replacing one of that name) and records it for the file.
    void addArmatureData(const std::string& name, ArmatureData* data, const std::string& configFilePath = "");
    void addAnimationData(const std::string& name, AnimationData* data,
                          const std::string& configFilePath = "");
    void addTextureData(const std::string& name, TextureData* data, const std::string& configFilePath = "");

    /// The object of that name, or null.
    ArmatureData* getArmatureData(const std::string& name) const;
    AnimationData* getAnimationData(const std::string& name) const;
    TextureData* getTextureData(const std::string& name) const;

    /// Releases and erases the object of that name; nothing when absent.
    void removeArmatureData(const std::string& name);
    void removeAnimationData(const std::string& name);
    void removeTextureData(const std::string& name);

    /// Makes an empty record for the file when it has none.
    void addRelativeData(const std::string& configFilePath);
    /// The file's record, made empty when missing. Valid until the record is erased.
    RelativeData* getRelativeData(const std::string& configFilePath);
    /// Whether the manager holds a record for the file (without making one).
    bool hasRelativeData(const std::string& configFilePath) const;

    /// Records the sheet for the file, then loads it and holds its frames.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    /// Whether data files load the sheets they name; true from the first addArmatureFileInfo on.
    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    const tessel::RefMap<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const tessel::RefMap<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const tessel::RefMap<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

private:
    ArmatureDataManager() = default;

    // One table of objects by name, with the file whose object each name holds now: removing a file
    // erases a name only while the object there is still the one that file registered.
    template <class T> struct Table {
        tessel::RefMap<std::string, T*>& objects;
        std::unordered_map<std::string, std::string>& owners;
    };
    template <class T>
    void addToTable(Table<T> table, std::vector<std::string> RelativeData::*list, const std::string& name,
                    T* data, const std::string& configFilePath);
    template <class T>
    static void removeOwned(Table<T> table, const std::vector<std::string>& names, const std::string& owner);

    Table<ArmatureData> armatures() { return {_armatureDatas, _armatureOwners}; }
    Table<AnimationData> animations() { return {_animationDatas, _animationOwners}; }
    Table<TextureData> textures() { return {_textureDatas, _textureOwners}; }

    tessel::RefMap<std::string, ArmatureData*> _armatureDatas;
    tessel::RefMap<std::string, AnimationData*> _animationDatas;
    tessel::RefMap<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, RelativeData> _relativeDatas;
    std::unordered_map<std::string, std::string> _armatureOwners;
    std::unordered_map<std::string, std::string> _animationOwners;
    std::unordered_map<std::string, std::string> _textureOwners;
};

} // namespace mosaic
