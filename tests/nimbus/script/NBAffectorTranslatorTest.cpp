/*
 * Checks how affector sections of a script turn into affector objects. Most tests wrap section
 * text in a system "S" with one technique "T", load it, collect the technique's affectors and
 * compare their class, name and fields with a table. Tables pair a script fragment with a check
 * that runs on the single affector it produced. One test asks the manager directly which type
 * words it knows, and another sends a long list of type words through a script and then through a
 * clone of the technique.
 */
#include "nimbus/script/NBAffectorTranslator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/affectors/NBAlignAffector.h"
#include "nimbus/affectors/NBBoxCollider.h"
#include "nimbus/affectors/NBCollisionAvoidanceAffector.h"
#include "nimbus/affectors/NBColorAffector.h"
#include "nimbus/affectors/NBFlockCenteringAffector.h"
#include "nimbus/affectors/NBForceFieldAffector.h"
#include "nimbus/affectors/NBGeometryRotator.h"
#include "nimbus/affectors/NBGravityAffector.h"
#include "nimbus/affectors/NBJetAffector.h"
#include "nimbus/affectors/NBLineAffector.h"
#include "nimbus/affectors/NBLinearForceAffector.h"
#include "nimbus/affectors/NBParticle3DInterParticleCollider.h"
#include "nimbus/affectors/NBParticleFollower.h"
#include "nimbus/affectors/NBPathFollower.h"
#include "nimbus/affectors/NBPlaneCollider.h"
#include "nimbus/affectors/NBRandomiser.h"
#include "nimbus/affectors/NBScaleAffector.h"
#include "nimbus/affectors/NBScaleVelocityAffector.h"
#include "nimbus/affectors/NBSineForceAffector.h"
#include "nimbus/affectors/NBSphereCollider.h"
#include "nimbus/affectors/NBTextureAnimator.h"
#include "nimbus/affectors/NBTextureRotator.h"
#include "nimbus/affectors/NBVelocityMatchingAffector.h"
#include "nimbus/affectors/NBVortexAffector.h"
#include "nimbus/core/NBAffectorManager.h"
#include "nimbus/core/NBDynamicAttribute.h"

namespace tessel::test {
namespace {

// The names are fixed because the tests look the technique up as "T". The text passed in must
// close its own braces, since only those of the technique and the system are added here.
std::string techniqueWith(const std::string& sections) {
    return tessel::joinText("system S\n{\n technique T\n {\n", sections, "\n }\n}\n");
}

// Extends the script fixture with a way to reach the affectors of the wrapped technique.
class NBAffectorTranslatorTest : public NimbusScriptTest {
protected:
    /// The affectors of technique "T", in order.
    static std::vector<NBAffector*> affectorsOf(NBParticleSystem3D* system) {
        std::vector<NBAffector*> affectors;
        // A null system or a failed lookup gives an empty list, so a caller that expects a count
        // fails on its size check and never dereferences null.
        NBParticleSystem3D* technique = system ? techniqueOf(system, "T") : nullptr;
        if (technique == nullptr) {
            return affectors;
        }
        for (Particle3DAffector* affector : technique->getAffectors()) {
            // The cast has no run-time check. It relies on every affector in a scripted technique
            // deriving from NBAffector.
            affectors.push_back(static_cast<NBAffector*>(affector));
        }
        return affectors;
    }
};

TEST_F(NBAffectorTranslatorTest, MakesNothingForATypeWordWithoutAType) {
    // The sections cover different ways to get no object: words the manager recognises but has no
    // class for (Dummy01, Dummy02), an unknown word, a known word in the wrong case, and a section
    // without a type word.
    for (const char* section :
         {"affector Dummy01 D\n {\n force_vector 1 2 3\n }", "affector Dummy02 D\n {\n }",
          "affector Teleporter X\n {\n emitter Point P\n {\n }\n }", "affector gravity G\n {\n }",
          "affector\n {\n gravity 5\n }"}) {
        SCOPED_TRACE(section);
        NBParticleSystem3D* system = loadText(techniqueWith(section));
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(affectorsOf(system).empty());
        // The Teleporter section nests a Point emitter. If the body of a rejected affector were
        // still translated, that emitter could end up in the technique.
        EXPECT_TRUE(techniqueOf(system, "T")->getEmitters().empty()) << "the body is not read";
    }
}

TEST_F(NBAffectorTranslatorTest, MakesTheAffectorOfTheTypeWordNamedByItsFirstValueInScriptOrder) {
    // Gravity appears first and last, so the test covers both script order and the reuse of one
    // type word.
    NBParticleSystem3D* system = loadText(techniqueWith(
        " affector Gravity Pull\n {\n }\n affector Jet\n {\n }\n affector LinearForce Wind\n {\n }\n"
        " affector SineForce Waves\n {\n }\n affector Vortex Swirl\n {\n }\n"
        " affector Gravity Second\n {\n }"));
    const std::vector<NBAffector*> affectors = affectorsOf(system);
    // This must stop the test on a mismatch, because the loop indexes three tables of six entries
    // by the same position.
    ASSERT_EQ(affectors.size(), 6u);

    const std::type_info* types[] = {&typeid(NBGravityAffector),     &typeid(NBJetAffector),
                                     &typeid(NBLinearForceAffector), &typeid(NBSineForceAffector),
                                     &typeid(NBVortexAffector),      &typeid(NBGravityAffector)};
    const char* words[] = {"Gravity", "Jet", "LinearForce", "SineForce", "Vortex", "Gravity"};
    // The Jet section has no value after its type word, so its name is empty and the affector is
    // still made.
    const char* names[] = {"Pull", "", "Wind", "Waves", "Swirl", "Second"};
    for (size_t i = 0; i < affectors.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const NBAffector& affector = *affectors[i];
        // Applied to a reference to a polymorphic object, typeid gives the dynamic type. The match
        // is therefore exact: a class derived from the expected one would fail.
        EXPECT_EQ(typeid(affector), *types[i]);
        EXPECT_EQ(affector.getAffectorType(), words[i]);
        EXPECT_EQ(affector.getName(), names[i]);
        EXPECT_EQ(affector.getTechnique(), techniqueOf(system, "T"));
    }
    // Two sections with the same type word must give two objects, not one shared instance.
    EXPECT_NE(affectors[0], affectors[5]);
}

TEST_F(NBAffectorTranslatorTest, AppliesTheCommonPropertiesAndSkipsBadValues) {
    // The properties become the body of a Gravity affector, which is why a check may cast its
    // argument to NBGravityAffector.
    struct Row {
        const char* name;
        const char* properties;
        std::function<void(NBAffector*)> check;
    };
    // Rejected values leave a field as it was. A position of two or four numbers stays at zero, an
    // unreadable mass stays at 1, and gravity with no value, two values or nan stays at 1. The
    // enabled flag differs: a word other than true, such as yes, switches it off.
    const Row rows[] = {
        {"enabled false", "enabled false", [](NBAffector* a) { EXPECT_FALSE(a->isEnabled()); }},
        {"enabled by any word but true", "enabled yes", [](NBAffector* a) { EXPECT_FALSE(a->isEnabled()); }},
        {"enabled true", "enabled true", [](NBAffector* a) { EXPECT_TRUE(a->isEnabled()); }},
        {"position of three", "position 1 2 3",
         [](NBAffector* a) { EXPECT_EQ(a->getPosition(), Vec3(1, 2, 3)); }},
        {"position of two or four", "position 1 2\n position 1 2 3 4",
         [](NBAffector* a) { EXPECT_EQ(a->getPosition(), Vec3(0, 0, 0)); }},
        {"mass", "mass_affector 4.5", [](NBAffector* a) { EXPECT_FLOAT_EQ(a->getMass(), 4.5f); }},
        {"mass that does not read", "mass_affector heavy",
         [](NBAffector* a) { EXPECT_FLOAT_EQ(a->getMass(), 1.0f); }},
        {"specialisation, then an unknown word",
         "affect_specialisation special_ttl_increase\n affect_specialisation special_sometimes",
         [](NBAffector* a) {
             // The second line holds an unknown word, which must not reset what the first line
             // set.
             EXPECT_EQ(a->getAffectSpecialisation(), NBAffector::AffectSpecialisation::TtlIncrease);
         }},
        {"specialisation decrease", "affect_specialisation special_ttl_decrease",
         [](NBAffector* a) {
             EXPECT_EQ(a->getAffectSpecialisation(), NBAffector::AffectSpecialisation::TtlDecrease);
         }},
        {"excluded emitters stay unique", "exclude_emitter A B A\n exclude_emitter\n exclude_emitter C",
         [](NBAffector* a) {
             // Names add up across lines. "A B A" gives A and B, the line without names adds
             // nothing, and the last line appends C.
             EXPECT_EQ(a->getEmittersToExclude(), (std::vector<std::string>{"A", "B", "C"}));
         }},
        {"a common word goes before the type's own", "mass_affector 3\n gravity 7",
         [](NBAffector* a) {
             // Both values must arrive: handling a common property may not stop the type's own
             // properties in the same body from being read.
             EXPECT_FLOAT_EQ(a->getMass(), 3.0f);
             EXPECT_FLOAT_EQ(static_cast<NBGravityAffector*>(a)->getGravity(), 7.0f);
         }},
        {"unknown words and bad counts keep the defaults", "gravitee 3\n gravity\n gravity 1 2\n gravity nan",
         [](NBAffector* a) { EXPECT_FLOAT_EQ(static_cast<NBGravityAffector*>(a)->getGravity(), 1.0f); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system =
            loadText(techniqueWith(tessel::joinText(" affector Gravity G\n {\n ", row.properties, "\n }")));
        const std::vector<NBAffector*> affectors = affectorsOf(system);
        // An assertion here returns from the whole test, so the rows after a failing one are not
        // run. An assertion inside a check only leaves that check.
        ASSERT_EQ(affectors.size(), 1u);
        row.check(affectors[0]);
    }
}

TEST_F(NBAffectorTranslatorTest, AnAffectorOutsideATechniqueIsNotKept) {
    // The affector sits directly under the system, with no technique around it to own it. It must
    // not show up among the system's children either.
    NBParticleSystem3D* system = loadText("system S\n{\n affector Gravity G\n {\n gravity 3\n }\n}\n");
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->getChildren().empty());
}

TEST_F(NBAffectorTranslatorTest, ReadsTheForceAffectorsOwnProperties) {
    // Here the section starts with the type word and includes the opening brace; the loop adds
    // only the keyword and the closing brace. The cast in each check has to match the type word of
    // its own row, as nothing verifies it before the call.
    struct Row {
        const char* name;
        const char* section;
        std::function<void(NBAffector*)> check;
    };
    const Row rows[] = {
        {"linear force", "LinearForce L\n {\n force_vector 1 2 3\n force_application average",
         [](NBAffector* a) {
             auto* force = static_cast<NBLinearForceAffector*>(a);
             EXPECT_EQ(force->getForceVector(), Vec3(1, 2, 3));
             EXPECT_EQ(force->getForceApplication(), NBBaseForceAffector::ForceApplication::Average);
         }},
        {"linear force, other spellings and a bad application",
         "LinearForce L\n {\n force_aff_vector 0 -1 0\n force_aff_application average\n"
         " force_application sideways\n force_vector 1 2",
         [](NBAffector* a) {
             // Both spellings set the same fields. The unknown application and the two-number
             // vector come after the good lines, so this also shows that a bad line does not undo
             // an earlier good one.
             auto* force = static_cast<NBLinearForceAffector*>(a);
             EXPECT_EQ(force->getForceVector(), Vec3(0, -1, 0));
             EXPECT_EQ(force->getForceApplication(), NBBaseForceAffector::ForceApplication::Average);
         }},
        {"sine force: min 3 then max 2 uses 2",
         "SineForce S\n {\n min_frequency 3\n max_frequency 2\n"
         " force_vector 0 1 0",
         [](NBAffector* a) {
             auto* sine = static_cast<NBSineForceAffector*>(a);
             // The bounds are stored as written, even with the minimum above the maximum. Nothing
             // swaps or clamps them, and the frequency in use is the maximum, 2.
             EXPECT_FLOAT_EQ(sine->getFrequencyMin(), 3);
             EXPECT_FLOAT_EQ(sine->getFrequencyMax(), 2);
             EXPECT_FLOAT_EQ(sine->getFrequency(), 2);
             EXPECT_EQ(sine->getForceVector(), Vec3(0, 1, 0));
         }},
        {"sine force, long words", "SineForce S\n {\n sinef_aff_frequency_max 5\n sinef_aff_frequency_min 4",
         [](NBAffector* a) {
             auto* sine = static_cast<NBSineForceAffector*>(a);
             // The maximum is read first this time, and the frequency still ends at 5 and not at
             // the later 4. The order of the two lines does not decide it.
             EXPECT_FLOAT_EQ(sine->getFrequencyMin(), 4);
             EXPECT_FLOAT_EQ(sine->getFrequency(), 5);
         }},
        {"jet, a real", "Jet J\n {\n acceleration 2.5",
         [](NBAffector* a) {
             NBDynamicAttribute* value = static_cast<NBJetAffector*>(a)->getDynAcceleration();
             ASSERT_NE(value, nullptr);
             // A plain number is wrapped in an attribute object, so it is read back through
             // getValue like the dynamic kinds.
             EXPECT_FLOAT_EQ(value->getValue(0.5f), 2.5f);
         }},
        {"jet, a dynamic section", "Jet J\n {\n jet_aff_accel dyn_random\n {\n min 1\n max 2\n }",
         [](NBAffector* a) {
             NBDynamicAttribute* value = static_cast<NBJetAffector*>(a)->getDynAcceleration();
             ASSERT_NE(value, nullptr);
             // The nested section closes its own brace; the one the loop adds closes the Jet
             // section. Only the kind is checked, since a random value has no fixed result to
             // compare.
             EXPECT_EQ(value->getType(), NBDynamicAttribute::Type::Random);
         }},
        {"jet, a value that does not read", "Jet J\n {\n acceleration fast",
         [](NBAffector* a) {
             // An unreadable word leaves the default attribute in place, which gives 1.
             EXPECT_FLOAT_EQ(static_cast<NBJetAffector*>(a)->getDynAcceleration()->getValue(0), 1);
         }},
        {"vortex", "Vortex V\n {\n rotation_axis 0 1 0\n rotation_speed 3",
         [](NBAffector* a) {
             auto* vortex = static_cast<NBVortexAffector*>(a);
             // The axis has two spellings as well, rotation_axis here and vortex_aff_vector in the
             // next row, and both end in the same rotation vector.
             EXPECT_EQ(vortex->getRotationVector(), Vec3(0, 1, 0));
             EXPECT_FLOAT_EQ(vortex->getRotationSpeed()->getValue(0), 3);
         }},
        {"vortex, long words and a section",
         "Vortex V\n {\n vortex_aff_vector 1 0 0\n"
         " vortex_aff_speed dyn_random\n {\n min 1\n max 2\n }",
         [](NBAffector* a) {
             auto* vortex = static_cast<NBVortexAffector*>(a);
             EXPECT_EQ(vortex->getRotationVector(), Vec3(1, 0, 0));
             EXPECT_EQ(vortex->getRotationSpeed()->getType(), NBDynamicAttribute::Type::Random);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system =
            loadText(techniqueWith(tessel::joinText(" affector ", row.section, "\n }")));
        const std::vector<NBAffector*> affectors = affectorsOf(system);
        ASSERT_EQ(affectors.size(), 1u);
        row.check(affectors[0]);
    }
}

TEST_F(NBAffectorTranslatorTest, TheManagerKnowsTheForceWordsExactly) {
    // The manager is reached through its shared instance, so this test needs no script.
    NBAffectorManager* manager = NBAffectorManager::Instance();
    for (const char* word : {"Gravity", "Jet", "LinearForce", "SineForce", "Vortex"}) {
        SCOPED_TRACE(word);
        EXPECT_NE(manager->getTranslator(word), nullptr);
        NBAffector* first = manager->createAffector(word);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(manager->createAffector(word), first) << "each call makes a new affector";
    }
    // A recognised word need not have a class: Dummy01 has a translator but creates nothing. Code
    // that finds a translator must still expect a null affector.
    EXPECT_NE(manager->getTranslator("Dummy01"), nullptr);
    EXPECT_EQ(manager->createAffector("Dummy01"), nullptr);
    EXPECT_EQ(manager->getTranslator("gravity"), nullptr);
    // Lookup is by the exact word, so neither a change of case nor a trailing blank is forgiven.
    EXPECT_EQ(manager->getTranslator("Gravity "), nullptr);
}

TEST_F(NBAffectorTranslatorTest, EveryTypeWordMakesItsClassThroughAScriptAndACopy) {
    // The type word also serves as the affector's name, so each object can be matched to its row
    // by position and by name.
    struct Row {
        const char* word;
        const std::type_info* type;
    };
    const Row rows[] = {
        {"Align", &typeid(NBAlignAffector)},
        {"BoxCollider", &typeid(NBBoxCollider)},
        {"CollisionAvoidance", &typeid(NBCollisionAvoidanceAffector)},
        {"Colour", &typeid(NBColorAffector)},
        {"FlockCentering", &typeid(NBFlockCenteringAffector)},
        {"ForceField", &typeid(NBForceFieldAffector)},
        {"GeometryRotator", &typeid(NBGeometryRotator)},
        {"Gravity", &typeid(NBGravityAffector)},
        {"InterParticleCollider", &typeid(NBParticle3DInterParticleCollider)},
        {"Jet", &typeid(NBJetAffector)},
        {"Line", &typeid(NBLineAffector)},
        {"LinearForce", &typeid(NBLinearForceAffector)},
        {"ParticleFollower", &typeid(NBParticleFollower)},
        {"PathFollower", &typeid(NBPathFollower)},
        {"PlaneCollider", &typeid(NBPlaneCollider)},
        {"Randomiser", &typeid(NBRandomiser)},
        {"Scale", &typeid(NBScaleAffector)},
        {"ScaleVelocity", &typeid(NBScaleVelocityAffector)},
        {"SineForce", &typeid(NBSineForceAffector)},
        {"SphereCollider", &typeid(NBSphereCollider)},
        {"TextureAnimator", &typeid(NBTextureAnimator)},
        {"TextureRotator", &typeid(NBTextureRotator)},
        {"VelocityMatching", &typeid(NBVelocityMatchingAffector)},
        {"Vortex", &typeid(NBVortexAffector)},
    };
    std::string sections;
    for (const Row& row : rows) {
        EXPECT_NE(NBAffectorManager::Instance()->getTranslator(row.word), nullptr) << row.word;
        // The mass of 2 differs from the default of 1, so the later mass check proves that the
        // body of each type was read.
        sections += tessel::joinText(" affector ", row.word, " ", row.word, "\n {\n mass_affector 2\n }\n");
    }
    // The two dummy sections must add nothing, which keeps the expected count equal to the number
    // of rows.
    sections += " affector Dummy01 D1\n {\n }\n affector Dummy02 D2\n {\n }\n";
    NBParticleSystem3D* system = loadText(techniqueWith(sections));
    const std::vector<NBAffector*> affectors = affectorsOf(system);
    // The loop below indexes the rows by affector position, so the counts must agree first.
    ASSERT_EQ(affectors.size(), std::size(rows));
    // Only the technique is cloned, not the system around it. The copy is compared by class, order
    // and name.
    NBParticleSystem3D* copy = techniqueOf(system, "T")->clone();
    ASSERT_EQ(copy->getAffectors().size(), std::size(rows)) << "a copy carries every affector";
    for (size_t i = 0; i < affectors.size(); ++i) {
        SCOPED_TRACE(rows[i].word);
        const NBAffector& affector = *affectors[i];
        EXPECT_EQ(typeid(affector), *rows[i].type);
        EXPECT_EQ(affector.getName(), rows[i].word);
        EXPECT_FLOAT_EQ(affector.getMass(), 2);
        const NBAffector& copied = *static_cast<NBAffector*>(copy->getAffectors()[i]);
        EXPECT_EQ(typeid(copied), *rows[i].type);
        EXPECT_EQ(copied.getName(), rows[i].word);
    }
}

} // namespace
} // namespace tessel::test
