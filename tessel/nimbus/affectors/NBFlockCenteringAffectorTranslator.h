// The "FlockCentering" affector has only the properties every affector has.
#pragma once

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBFlockCenteringAffectorTranslator : public NBScriptTranslator {
public:
    ~NBFlockCenteringAffectorTranslator() override;
};

} // namespace tessel
