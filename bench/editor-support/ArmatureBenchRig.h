// The rig of the armature benchmark: one armature of 20 bones (a tree of fan-out three), one skin per
// bone from one sheet of 20 solid frames, and one looping movement of 60 frames whose key frames move,
// turn, scale and recolour every bone. The armature case loads it as a data file; the floor reads the
// same values from it, so both do the same work.
#pragma once

#include <string>

#include "ArmatureRig.h"
#include "base/TextJoin.h"

namespace tessel::bench {

inline constexpr int kRigBones = 20;
inline constexpr int kRigFrames = 60;
inline constexpr int kRigPartSide = 6;
inline constexpr const char* kRigName = "walker";
inline constexpr const char* kRigMovement = "walk";

/// Parent of bone i (i > 0); parents come before their children.
inline int rigParentOf(int bone) {
    return (bone - 1) / 3;
}

inline std::string rigBoneName(int bone) {
    return tessel::joinText("b", bone);
}

inline test::rig::SolidSheet rigSheet() {
    test::rig::SolidSheet sheet;
    for (int i = 0; i < kRigBones; ++i) {
        const uint32_t r = uint32_t(40 + 10 * i);
        const uint32_t g = uint32_t(250 - 11 * i);
        const uint32_t b = uint32_t(90 + 7 * i);
        sheet.frames.push_back({tessel::joinText("part", i, ".png"), kRigPartSide, kRigPartSide,
                                r << 24 | g << 16 | b << 8 | 0xFFu});
    }
    return sheet;
}

inline test::rig::File rigFile() {
    using namespace test::rig;
    File file;
    file.sheets = {"parts.png"};
    Armature armature;
    armature.name = kRigName;
    Movement walk;
    walk.name = kRigMovement;
    walk.duration = kRigFrames;
    walk.durationTo = 0;
    walk.loop = true;
    const SolidSheet sheet = rigSheet();
    for (int i = 0; i < kRigBones; ++i) {
        Bone bone;
        bone.name = rigBoneName(i);
        bone.parent = i == 0 ? std::string() : rigBoneName(rigParentOf(i));
        bone.transform.at(i == 0 ? 0.0f : 7.0f, float(i % 3) * 3.0f - 3.0f);
        bone.displays.push_back(Display::sprite(sheet.frames[size_t(i)].name, Transform{}.at(1.0f, 0.5f)));
        armature.bones.push_back(bone);
        file.textures.push_back(SolidSheet::texture(sheet.frames[size_t(i)]));

        MovementBone keys;
        keys.name = bone.name;
        const float phase = float(i) * 0.1f;
        for (int k = 0; k <= 3; ++k) {
            Frame f;
            f.frameIndex = k * kRigFrames / 3;
            const int at = k % 3; // the closing key frame repeats the first: a seamless loop
            f.transform.at(float(at) * 1.5f, float(at) * -1.0f)
                .rotated(phase + float(at) * 0.4f)
                .scaled(1.0f + float(at) * 0.1f, 1.0f - float(at) * 0.05f);
            f.transform.colour = Colour{255, 255 - at * 60, 255, 200 + at * 20};
            keys.frames.push_back(f);
        }
        walk.bones.push_back(keys);
    }
    armature.movements.push_back(walk);
    file.armatures.push_back(armature);
    return file;
}

} // namespace tessel::bench
