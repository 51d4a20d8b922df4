/*
 * Carries a callable as a render command and runs it when execute is called.
 */
#include "renderer/CustomCommand.h"

namespace tessel {

CustomCommand::CustomCommand() {
    _type = Type::Custom;
}

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalOrder, const Mat4& modelView, uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
}

void CustomCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
}

void CustomCommand::execute() {
    // Calling an empty std::function would throw.
    if (func) {
        func();
    }
}

} // namespace tessel
