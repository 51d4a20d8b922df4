/*
 * Exercises the classes that change a value over time. An interpolator maps a progress t to a
 * value between a start and an end; the faders, the panner and the pitch bender write that value
 * into a sound source or the engine when modify(t) is called. The tests pass t by hand, so no
 * clock is involved, and read the result back from the target. The last test covers a group that
 * passes mute and enable on to its targets.
 */
#include "audio/RSPropertyModifier.h"

#include <AL/al.h>
#include <sndfile.h>

#include "AudioTestFixture.h"
#include "audio/RSAudioInterruptTargetGroup.h"
#include "audio/RSFloatInterpolator.h"
#include "audio/RSSoundEngine.h"
#include "audio/RSSoundEngineFader.h"
#include "audio/RSSoundSource.h"
#include "audio/RSSoundSourceFader.h"
#include "audio/RSSoundSourcePanner.h"
#include "audio/RSSoundSourcePitchBender.h"

namespace tessel::test {
namespace {

using Resonar::RSFloatInterpolator;

TEST(FloatInterpolator, FollowsEachCurve) {
    struct Row {
        const char* name;
        int type;
        float start;
        float end;
        float t;
        float expected;
    };
    // The s-curve is 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625. Exponential up at
    // 0.5 gives 2^-5 - 0.001 = 0.03025; exponential down has no such offset and gives 0.03125. At
    // t = 0 the offset would miss the start value slightly, hence the row expecting 0.2. From t =
    // 1 on the end value is returned: the bare s-curve formula would give 0 at 1.5. An unknown
    // type gives 0 before the end.
    const Row rows[] = {
        {"linear", RSFloatInterpolator::kLinear, 0.0f, 1.0f, 0.5f, 0.5f},
        {"linear down", RSFloatInterpolator::kLinear, 2.0f, 1.0f, 0.25f, 1.75f},
        {"s-curve", RSFloatInterpolator::kSCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {"s-curve early", RSFloatInterpolator::kSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {"exponential up", RSFloatInterpolator::kExponential, 0.0f, 1.0f, 0.5f, 0.03025f},
        {"exponential up at 0", RSFloatInterpolator::kExponential, 0.2f, 1.0f, 0.0f, 0.2f},
        {"exponential down", RSFloatInterpolator::kExponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {"unknown type", 9, 1.0f, 5.0f, 0.5f, 0.0f},
        {"linear at the end", RSFloatInterpolator::kLinear, 0.0f, 3.0f, 1.0f, 3.0f},
        {"s-curve past the end", RSFloatInterpolator::kSCurve, 0.0f, 3.0f, 1.5f, 3.0f},
        {"exponential at the end", RSFloatInterpolator::kExponential, 0.0f, 3.0f, 1.0f, 3.0f},
        {"unknown type at the end", 9, 0.0f, 3.0f, 1.0f, 3.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(RSFloatInterpolator(row.type, row.start, row.end).interpolate(row.t), row.expected, 1e-6);
    }
}

class PropertyModifier : public AudioTest {};

TEST_F(PropertyModifier, DrivesTheHandlesGainPanAndPitchAndStopsAtTheEnd) {
    Resonar::RSSoundEngine* engine = Resonar::RSSoundEngine::create();
    ASSERT_TRUE(engine->loadBuffer(0, writeTone("tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate})));
    Resonar::RSSoundSource* handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);

    auto* fader = Resonar::RSSoundSourceFader::create(handle, RSFloatInterpolator::kLinear, 1.0f, 0.0f);
    auto* panner = Resonar::RSSoundSourcePanner::create(handle, RSFloatInterpolator::kLinear, -1.0f, 1.0f);
    auto* bender =
        Resonar::RSSoundSourcePitchBender::create(handle, RSFloatInterpolator::kLinear, 1.0f, 2.0f);
    ASSERT_TRUE(fader && panner && bender);
    // A quarter of the way, 1 to 0 gives 0.75, -1 to 1 gives -0.5 and 1 to 2 gives 1.25.
    fader->modify(0.25f);
    panner->modify(0.25f);
    bender->modify(0.25f);
    EXPECT_FLOAT_EQ(handle->getGain(), 0.75f);
    EXPECT_FLOAT_EQ(handle->getPan(), -0.5f);
    EXPECT_FLOAT_EQ(handle->getPitch(), 1.25f);

    // Looping keeps the sound from ending by itself, so the stop below can come only from the
    // fader. Reaching the end leaves the sound playing until setStopTargetWhenComplete is set.
    handle->setLooping(true);
    ASSERT_TRUE(handle->play());
    fader->modify(1.0f);
    EXPECT_TRUE(handle->isPlaying());
    fader->setStopTargetWhenComplete(true);
    fader->setEndValue(0.1f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(handle->getGain(), 0.1f);
    EXPECT_FALSE(handle->isPlaying());
    // The fader stays usable after its end: halfway from 0.5 to 0.1 is 0.3.
    fader->setStartValue(0.5f);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(handle->getGain(), 0.3f);
}

TEST_F(PropertyModifier, FadesTheEngineAndRefusesATargetOfTheWrongClass) {
    Resonar::RSSoundEngine* engine = Resonar::RSSoundEngine::create();
    auto* fader = Resonar::RSSoundEngineFader::create(engine, RSFloatInterpolator::kSCurve, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 0.5f);
    EXPECT_EQ(fader->getInterpolationType(), RSFloatInterpolator::kSCurve);
    // The new curve counts from the next modify: linear gives 0.75 at 0.25, where the s-curve
    // would give 0.84375.
    fader->setInterpolationType(RSFloatInterpolator::kLinear);
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 0.75f);

    EXPECT_EQ(Resonar::RSSoundSourceFader::create(engine, RSFloatInterpolator::kLinear, 0.0f, 1.0f), nullptr);
    EXPECT_TRUE(
        _log.sawLineContaining("audio: property modifier refused its target: it needs a RSSoundSource"));
    EXPECT_EQ(Resonar::RSSoundEngineFader::create(nullptr, RSFloatInterpolator::kLinear, 0.0f, 1.0f),
              nullptr);
}

TEST_F(PropertyModifier, InterruptTargetGroupPassesMuteAndEnableToEveryMember) {
    Resonar::RSSoundEngine* engine = Resonar::RSSoundEngine::create();
    ASSERT_TRUE(engine->loadBuffer(0, writeTone("tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1})));
    Resonar::RSSoundSource* handle = engine->soundSourceForSound(0, 0);
    auto* group = Resonar::RSAudioInterruptTargetGroup::create();
    // Muted while it has no members, so each addition must hand the group's current mute to the
    // newcomer.
    group->setMute(true);
    group->addAudioInterruptTarget(engine);
    EXPECT_TRUE(engine->isMute());
    group->addAudioInterruptTarget(handle);
    EXPECT_TRUE(handle->isMute());
    group->setEnabled(false);
    EXPECT_FALSE(engine->isEnabled());
    EXPECT_FALSE(handle->isEnabled());
    // A removed target keeps its last state, so the handle stays muted when the group unmutes.
    group->removeAudioInterruptTarget(handle);
    group->setMute(false);
    EXPECT_FALSE(engine->isMute());
    EXPECT_TRUE(handle->isMute());
    EXPECT_EQ(group->getTargets().size(), 1u);
}

} // namespace
} // namespace tessel::test
