/*
 * Builds what most particle tests start from: constant dynamic values, and a technique whose
 * single emitter has a fixed rate, life, speed and angle, so that expected counts and positions
 * can be worked out by hand.
 */
#include "NimbusTestSupport.h"

#include "nimbus/core/NBDynamicAttributeFixed.h"

namespace tessel::test {

NBDynamicAttribute* fixedValue(float value) {
    auto* fixed = new NBDynamicAttributeFixed();
    fixed->setValue(value);
    return fixed;
}

NBParticleSystem3D* NimbusTest::makeEmittingTechnique(float rate, float life, float speed,
                                                      TestPointEmitter** outEmitter,
                                                      const std::string& name) {
    // Already entered on the test's scheduler, but not started: that is left to the caller.
    NBParticleSystem3D* technique = makeTechnique(name);
    TestPointEmitter* emitter = TestPointEmitter::create("emitter");
    emitter->setDynEmissionRate(fixedValue(rate));
    emitter->setDynTotalTimeToLive(fixedValue(life));
    emitter->setDynVelocity(fixedValue(speed));
    emitter->setDynAngle(fixedValue(0.0f));
    technique->addEmitter(emitter);
    if (outEmitter) {
        *outEmitter = emitter;
    }
    return technique;
}

} // namespace tessel::test
