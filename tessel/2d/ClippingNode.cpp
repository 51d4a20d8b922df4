/*
 * Clips in two phases. First, visit queues a group: an opening command, the stencil's draws, a
 * middle command, the node's own content and a closing command. When the renderer runs that queue,
 * onBeforeVisit takes a layer and prepares its bit, onAfterDrawStencil turns on the test for the
 * content, and onAfterVisit restores the stencil state and returns the layer. These three share
 * _layer and the saved GL state, so their order matters. The stencil is not a child, so enter,
 * exit and camera-mask calls are passed on to it explicitly.
 */
#include "2d/ClippingNode.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/SavedStencilState.h"
#include "renderer/StencilLayerAllocator.h"

namespace tessel {

namespace {

void setDepthWrite(GLboolean enabled) {
    TS_GL_CHECK(glDepthMask(enabled));
    // The default state block is told as well, so that its record of depth writing matches what GL
    // was just given.
    if (RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock()) {
        mirror->setDepthWrite(enabled != GL_FALSE);
    }
}

} // namespace

ClippingNode::ClippingNode() = default;

ClippingNode* ClippingNode::create() {
    return createWithStencil(nullptr);
}

ClippingNode* ClippingNode::createWithStencil(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node != nullptr && node->initWithStencil(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::~ClippingNode() {
    if (_stencil != nullptr) {
        _stencil->stopAllActions();
        _stencil->release();
        _stencil = nullptr;
    }
}

bool ClippingNode::init() {
    return initWithStencil(nullptr);
}

bool ClippingNode::initWithStencil(Node* stencil) {
    // Retained before the release, so that passing the stencil already held does not free it. A
    // repeated call also puts the threshold and the inversion back to their defaults.
    TS_SAFE_RETAIN(stencil);
    TS_SAFE_RELEASE(_stencil);
    _stencil = stencil;
    _alphaThreshold = 1.0f;
    _inverted = false;
    StencilLayerAllocator::getBitCount();
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) {
        return;
    }
    // Retained before the old stencil goes, since the new one may be held only by the old, for
    // example as its child.
    TS_SAFE_RETAIN(stencil);
    if (_stencil != nullptr && _running) {
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    TS_SAFE_RELEASE(_stencil);
    _stencil = stencil;
    // A stencil swapped on a running clipper would otherwise never run its actions.
    if (_stencil != nullptr && _running) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

bool ClippingNode::hasContent() const {
    return !_children.empty();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil != nullptr) {
        _stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil != nullptr) {
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart() {
    // The stencil leaves before the node itself, the reverse of the order in onEnter.
    if (_stencil != nullptr) {
        _stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil != nullptr) {
        _stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_stencil != nullptr) {
        _stencil->setCameraMask(mask, applyChildren);
    }
}

void ClippingNode::setProgramRecursively(Node* node, GLProgramState* state) {
    node->setGLProgramState(state);
    for (Node* child : node->getChildren()) {
        setProgramRecursively(child, state);
    }
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !hasContent()) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCommand.init(_globalZOrder);
    // The command objects are members and their functions capture this, because they run only when
    // the queue is drawn, after visit has returned. The node has to stay alive until then.
    _beforeVisitCommand.func = [this]() { onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCommand);

    if (_stencil != nullptr) {
        if (_alphaThreshold < 1.0f) {
            // The threshold itself is sent at draw time (onBeforeVisit): clippers with different
            // thresholds share the program, and every visit runs before any draw.
            GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
                GLProgram::kShaderNamePositionTextureColorAlphaTestNoMV);
            if (state != nullptr) {
                setProgramRecursively(_stencil, state);
            } else {
                log("clippingnode: no program '%s'; the alpha threshold is not applied",
                    GLProgram::kShaderNamePositionTextureColorAlphaTestNoMV);
            }
        }
        _stencil->visit(renderer, _modelViewTransform, flags);
    }

    _afterDrawStencilCommand.init(_globalZOrder);
    _afterDrawStencilCommand.func = [this]() { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCommand);

    // The camera test decides only about this node's own draw; the stencil and the children are
    // visited either way.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    sortAllChildren();
    // Sorting puts negative local Z first, and i carries over between the loops. With children at
    // -2, -1, 0 and 3, the first loop visits two and stops at index 2, the node draws itself, and
    // the second loop visits 0 and 3.
    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterVisitCommand.init(_globalZOrder);
    _afterVisitCommand.func = [this]() { onAfterVisit(); };
    renderer->addCommand(&_afterVisitCommand);

    renderer->popGroup();
    _director->popMatrix(MatrixStackType::ModelView);
}

void ClippingNode::onBeforeVisit() {
    _layer = StencilLayerAllocator::acquire("clipping node", &_overflowLogged);
    _savedDepthWriteMask = GL_TRUE;
    TS_GL_CHECK(glGetBooleanv(GL_DEPTH_WRITEMASK, &_savedDepthWriteMask));
    // Depth writing stays off while the stencil draws, so that its shape leaves no depth behind
    // that could hide the children.
    setDepthWrite(GL_FALSE);

    if (_layer == StencilLayerAllocator::kNoLayer) {
        // Past the stencil bits: the stencil still draws (its commands are queued), but into no buffer,
        // and the children draw unclipped.
        _layerMask = 0;
        TS_GL_CHECK(glGetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask));
        TS_GL_CHECK(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
        return;
    }
    // The single bit is for writing, the wider mask for testing: if this layer's bit is 4 (binary
    // 100), the layer mask is 7 (binary 111), which takes in the outer clippers' bits.
    const GLuint mask = StencilLayerAllocator::layerBit(_layer);
    _layerMask = StencilLayerAllocator::layerMask(_layer);

    _savedStencil = SavedStencilState::current();

    TS_GL_CHECK(glEnable(GL_STENCIL_TEST));
    TS_GL_CHECK(glStencilMask(mask));

    // The bit to 0 everywhere (1 when inverted): GL_NEVER fails every fragment, so only the stencil
    // operation runs and no colour is written.
    TS_GL_CHECK(glStencilFunc(GL_NEVER, GLint(mask), mask));
    TS_GL_CHECK(glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP));
    drawFullScreenQuadClearStencil();

    // The stencil's own draws, which follow in the queue, then set the bit (clear it when inverted).
    TS_GL_CHECK(glStencilFunc(GL_NEVER, GLint(mask), mask));
    // Only this node's bit is writable, so the outer clippers' bits survive. With bit 4 and 3
    // already in the buffer, the clear leaves 3 and pixels covered by the stencil become 7;
    // inverted, the fill gives 7 and covered pixels return to 3.
    TS_GL_CHECK(glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP));

    if (_alphaThreshold < 1.0f && _stencil != nullptr) {
        sendAlphaThreshold();
    }
}

void ClippingNode::sendAlphaThreshold() const {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorAlphaTestNoMV);
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::kUniformNameAlphaTestValue),
                                      _alphaThreshold);
}

void ClippingNode::onAfterDrawStencil() {
    // Put back before the children draw, so that they write depth as usual. Both paths need it,
    // because onBeforeVisit switches depth writing off before it looks at the layer.
    setDepthWrite(_savedDepthWriteMask);
    if (_layer == StencilLayerAllocator::kNoLayer) {
        TS_GL_CHECK(
            glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]));
        return;
    }
    // A pixel passes only if this bit and all lower ones are set: with mask 7, a value of 7
    // passes, while 5 fails because one outer clipper excludes that pixel. GL_KEEP leaves the bits
    // unchanged while the content draws.
    TS_GL_CHECK(glStencilFunc(GL_EQUAL, GLint(_layerMask), _layerMask));
    TS_GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
}

void ClippingNode::onAfterVisit() {
    // Without a layer, onBeforeVisit saved no stencil state, and a restore would bring back values
    // from some earlier pass.
    if (_layer != StencilLayerAllocator::kNoLayer) {
        _savedStencil.restore();
    }
    StencilLayerAllocator::release(_layer);
    _layer = StencilLayerAllocator::kNoLayer;
}

void ClippingNode::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::ModelView);
    // With both matrices set to identity, corners from -1 to 1 span the whole viewport, whatever
    // transform the node has.
    director->loadIdentityMatrix(MatrixStackType::ModelView);
    director->pushMatrix(MatrixStackType::Projection);
    director->loadIdentityMatrix(MatrixStackType::Projection);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionUColor);
    if (program != nullptr) {
        program->use();
        program->setUniformsForBuiltins();
        if (const Uniform* color = program->getUniform("u_color")) {
            program->setUniformLocationWith4f(color->location, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        static const GLfloat kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
        TS_GL_CHECK(
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kCorners));
        TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
        Renderer* renderer = director->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    } else {
        log("clippingnode: no program '%s'; the stencil bit is not cleared",
            GLProgram::kShaderNamePositionUColor);
    }

    // Reached with or without the program, so the pushes above are always balanced, in reverse
    // order.
    director->popMatrix(MatrixStackType::Projection);
    director->popMatrix(MatrixStackType::ModelView);
}

} // namespace tessel
