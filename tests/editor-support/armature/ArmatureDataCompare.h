// Field-by-field comparison of armature data objects, so one rig read from two forms can be shown to
// load to the same data.
#pragma once

#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/TextureData.h"

namespace mosaic::test {

void expectSameArmature(const ArmatureData* expected, const ArmatureData* actual);
void expectSameAnimation(const AnimationData* expected, const AnimationData* actual);
void expectSameTexture(const TextureData* expected, const TextureData* actual);

} // namespace mosaic::test
