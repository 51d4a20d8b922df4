// Every animated figure of the game (characters, monsters, skill and buff effects, the dart, hit
// sparks, the board's effects) is an editor armature wrapped in a GameArmtr: loaded by folder and
// armature name, scaled by its kind, with one call to play a movement. Also the movement and
// frame-event names the characters and monsters share.
#pragma once

#include <string>

#include "2d/Node.h"

namespace mosaic {
class Armature;
}
struct RoleRes;

// Shared movement names, and the frame events that characters and monsters fire alike. Built at
// start-up: not for use in the initialisers of other globals.
extern const std::string ANI_WALK;
extern const std::string ANI_STAND;
extern const std::string ANI_WIN;
extern const std::string ANI_ATTACK;
extern const std::string ANI_ATTACK2; ///< the second attack of role id 1
extern const std::string ANI_BUFF_DEF;
extern const std::string ANI_BUFF_HP;
extern const std::string ANI_BUFF_ATT;
extern const std::string ANI_MONSTER_STAND;
extern const std::string ANI_MONSTER_ATTACK;
extern const std::string ANI_MONSTER_ATTACK_FAR;
extern const std::string EVT_ACT;        ///< the moment an attack lands
extern const std::string EVT_SKILL_ACT;  ///< the moment a skill effect is to be shown
extern const std::string EVT_SKILL_HURT; ///< the moment a skill effect deals its damage or heal

class GameArmtr : public tessel::Node {
public:
    // The kinds of figure; the sprite pool uses the same numbers as pool types for 3 to 8, 11 and 12.
    static constexpr int kKindRole = 0;
    static constexpr int kKindMonster = 1;
    static constexpr int kKindSkill = 2;
    static constexpr int kKindBuff = 3;
    static constexpr int kKindDart = 4;
    static constexpr int kKindHit = 5;
    static constexpr int kKindCrushIcon = 6;
    static constexpr int kKindCrushEffect = 7;
    static constexpr int kKindCreateEffect = 8;
    static constexpr int kKindIconSkillEffect = 9;
    static constexpr int kKindItemEffect = 10;
    static constexpr int kKindSpecialIcon = 11;
    static constexpr int kKindSpecialIconEx = 12;

    /// The data file a figure loads: "<folder>/<armature>.ExportJson".
    static std::string dataFilePath(const std::string& folder, const std::string& armature);

    /// A wrapper of the armature named `armature` from "<folder>/<armature>.ExportJson", scaled for its
    /// kind; `file` takes no part. Never null but for a failed allocation: when the file is missing,
    /// does not load or lacks the armature, the miss is logged once (FigureMisses) and the wrapper holds
    /// no armature.
    static GameArmtr* create(const std::string& folder, const std::string& file, const std::string& armature,
                             int kind);
    /// Kind 0 from a character's record {folder, armature, copy of the armature name}.
    static GameArmtr* createWithRes(const RoleRes& record);
    /// Kind 1, "monsters/<name>", mirrored to face left.
    static GameArmtr* createMonster(const std::string& name);
    /// Kind 2, "skills/<name>".
    static GameArmtr* createSkill(const std::string& name);
    static GameArmtr* createBuff();
    static GameArmtr* createDart();
    static GameArmtr* createHit();
    static GameArmtr* createCrushIcon();
    static GameArmtr* createCrushEffect();
    static GameArmtr* createCreateEffect();
    static GameArmtr* createIconSkillEffect();
    static GameArmtr* createItemEffect();
    static GameArmtr* createSpecialIcon();
    static GameArmtr* createSpecialIconEx();

    using tessel::Node::init;
    /// Loads the data file, adds the armature as the only child at the origin and applies the kind's
    /// scale. True also when the armature is missing (see create).
    virtual bool init(const std::string& folder, const std::string& file, const std::string& armature,
                      int kind);

    /// Plays the movement (-1: the movement's own blend-in or loop setting). A movement the armature
    /// lacks is logged once per armature and movement and plays nothing; without an armature, nothing.
    void playAnimation(const std::string& name, int durationTo = -1, int loop = -1);

    /// The wrapped armature, for movement and frame-event listeners and bone displays; null when the
    /// figure is missing.
    virtual mosaic::Armature* getArmature() const { return _armature; }
    int getKind() const { return _kind; }

protected:
    GameArmtr() = default;

private:
    mosaic::Armature* _armature = nullptr; // a child: the scene graph keeps it alive
    int _kind = 0;
};
