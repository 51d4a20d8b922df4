/*
 * Pins the two keyword tables to their enums: a keyword's numeric value is its index in the table,
 * and the text stored there is compared exactly. The larger table has more slots than words, so
 * the tests also check where the words end and what a lookup gives beyond them.
 */
#include "nimbus/script/NBScriptKeywordTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "nimbus/script/NBMaterialKeywordTable.h"

namespace tessel::test {
namespace {

using K = NBScriptKeyword;

TEST(NBScriptKeywordTable, HoldsEachKeywordAtItsPosition) {
    struct Case {
        K keyword;
        size_t position;
        const char* text;
    };
    // Two keywords may share one text: 'point' stands at 40 and 245, 'start_texture_coords_range'
    // at 101 and 322. A text alone therefore does not identify a keyword, and an entry inserted in
    // the middle would move each position after it.
    const Case cases[] = {
        {K::GroupMask, 0, "group_mask"},
        {K::KeepLocal, 31, "keep_local"},
        {K::Point, 40, "point"},
        {K::Alias, 43, "alias"},
        {K::System, 46, "system"},
        {K::Scale, 54, "scale"},
        {K::Technique, 59, "technique"},
        {K::VisualParticleQuota, 60, "visual_particle_quota"},
        {K::Renderer, 74, "renderer"},
        {K::Emitter, 85, "emitter"},
        {K::StartTextureCoordsRange, 101, "start_texture_coords_range"},
        {K::EndTextureCoordsRange, 102, "end_texture_coords_range"},
        {K::Affector, 113, "affector"},
        {K::Observer, 120, "observer"},
        {K::Handler, 124, "handler"},
        {K::Behaviour, 125, "behaviour"},
        {K::DynCurvedSpline, 139, "dyn_curved_spline"},
        {K::CollisionPoint, 245, "point"},
        {K::Box, 246, "box"},
        {K::AnimationStartTextureCoordsRange, 322, "start_texture_coords_range"},
        {K::AnimationEndTextureCoordsRange, 323, "end_texture_coords_range"},
        {K::StVelocity, 365, "st_velocity"},
        {K::PhysxBox, 379, "Box"},
        {K::PhysxSphere, 380, "Sphere"},
        {K::PhysxCapsule, 381, "Capsule"},
        {K::SceneNodePosition, 422, "scene_node_position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(static_cast<size_t>(c.keyword), c.position);
        EXPECT_EQ(NBScriptKeywordTable[c.keyword], c.text);
        EXPECT_EQ(NBScriptKeywordTable.at(c.position), c.text);
    }
}

TEST(NBScriptKeywordTable, Has423WordsInAThousandSlotsWithCapitalsOnlyInThreeOfThem) {
    EXPECT_EQ(static_cast<size_t>(K::Count), 423u);
    EXPECT_EQ(NBScriptKeywordTable.size(), 1000u);
    int capitalised = 0;
    for (size_t i = 0; i < NBScriptKeywordTable.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string_view text = NBScriptKeywordTable.at(i);
        // Slots 423 to 999 are empty, and an empty text below 423 would mean a keyword without its
        // word.
        EXPECT_EQ(text.empty(), i >= 423);
        for (const char c : text) {
            // isupper takes a value of unsigned char; passing it a negative char would be
            // undefined behaviour.
            if (std::isupper(static_cast<unsigned char>(c))) {
                ++capitalised;
                // Leaving at the first capital counts words, not letters.
                break;
            }
        }
    }
    EXPECT_EQ(capitalised, 3);
    // 1000 is one past the last slot; at() answers with an empty text there instead of failing.
    EXPECT_EQ(NBScriptKeywordTable.at(1000), "");
    EXPECT_NE(NBScriptKeywordTable[K::Scale], "Scale") << "comparison is case-sensitive";
}

TEST(NBMaterialKeywordTable, Holds27WordsInOrder) {
    using M = NBMaterialKeyword;
    EXPECT_EQ(NBMaterialKeywordTable.size(), 27u);
    EXPECT_EQ(NBMaterialKeywordTable[M::Technique], "technique");
    EXPECT_EQ(NBMaterialKeywordTable[M::TextureUnit], "texture_unit");
    EXPECT_EQ(NBMaterialKeywordTable[M::TexAddressMode], "tex_address_mode");
    EXPECT_EQ(NBMaterialKeywordTable[M::SrcColour], "src_colour");
    // 26 is the last index of 27 words, and 27 already lies outside.
    EXPECT_EQ(NBMaterialKeywordTable.at(26), "mirror");
    EXPECT_EQ(NBMaterialKeywordTable.at(27), "");
}

} // namespace
} // namespace tessel::test
