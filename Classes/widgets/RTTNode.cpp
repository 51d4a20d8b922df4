/*
 * Owns a self-drawing render texture and the look of the sprite that shows it. init makes the
 * texture and then listens for the renderer's re-creation; rebuild runs the same makeTexture again
 * and puts back what lived on the old sprite, its position and program state. The size and mode
 * are kept in the node because they must outlive that sprite.
 */
#include "widgets/RTTNode.h"

#include <new>

#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "widgets/QxProgramMgr.h"

using tessel::GLProgramState;

RTTNode* RTTNode::create(int width, int height) {
    auto* node = new (std::nothrow) RTTNode();
    if (node == nullptr || !node->init(width, height)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

RTTNode::~RTTNode() {
    if (_rendererListener != nullptr) {
        // The listener's callback captures this, so it must be unregistered before the node is
        // gone; the release then balances the retain in init.
        _eventDispatcher->removeEventListener(_rendererListener);
        _rendererListener->release();
    }
}

bool RTTNode::makeTexture() {
    // This must come first, as it makes the sprite and texture that the last setting touches. The
    // settings sit here rather than in init so that a rebuild applies them again.
    if (!initWithWidthAndHeight(_widthPoints, _heightPoints, tessel::PixelFormat::RGBA8888, 0)) {
        return false;
    }
    setAutoDraw(true);
    setClearColor(tessel::ColorRGBAF(0, 0, 0, 0));
    // Only colour is cleared, since the texture is made without a depth or stencil buffer.
    setClearFlags(0x4000); // GL_COLOR_BUFFER_BIT
    getSprite()->getTexture()->setAntiAliasTexParameters();
    return true;
}

bool RTTNode::init(int width, int height) {
    // Stored before makeTexture, which reads them now and again at each rebuild.
    _widthPoints = width;
    _heightPoints = height;
    if (!makeTexture()) {
        return false;
    }
    _rendererListener = tessel::EventListenerCustom::create("event_renderer_recreated",
                                                            [this](tessel::EventCustom*) { rebuild(); });
    if (_rendererListener != nullptr) {
        _rendererListener->retain();
        _eventDispatcher->addEventListenerWithFixedPriority(_rendererListener, -1);
    }
    return true;
}

void RTTNode::rebuild() {
    tessel::Sprite* old = getSprite();
    // Read before the removal, which may destroy the old sprite.
    const tessel::Vec2 position = old != nullptr ? old->getPosition() : tessel::Vec2::ZERO;
    // The new sprite takes the old one's place among the children.
    if (old != nullptr) {
        old->removeFromParent();
    }
    // Returning on failure keeps the lines below from using a sprite that may not exist.
    TS_FAIL_IF(!makeTexture(), , "rttnode: the %d x %d texture could not be made again", _widthPoints,
               _heightPoints);
    getSprite()->setPositionVec(position);
    // The mode equals the stored one, so without force the call would return at once and the new
    // sprite would lack the chosen look.
    setShaderMode(_shaderMode, true);
}

void RTTNode::setShaderMode(int mode, bool force) {
    if (mode == _shaderMode && !force) {
        return;
    }
    // Stored before the sprite is looked up, so a mode set while there is none is still applied by
    // a later rebuild.
    _shaderMode = mode;
    tessel::Sprite* sprite = getSprite();
    if (sprite == nullptr) {
        return;
    }
    QxProgramMgr* programs = QxProgramMgr::getInstance();
    GLProgramState* state = nullptr;
    switch (mode) {
    case 0:
        state = programs->getDefaultProgramState();
        break;
    case 1:
        state = programs->getProgramState(kShaderBlur);
        break;
    case 2:
        state = programs->getProgramState(kShaderGradualAlpha);
        if (state != nullptr) {
            state->setUniformFloat("time", 0.0f);
        }
        break;
    default:
        break;
    }
    // A null state, from an unknown mode or a program that could not be had, leaves the sprite's
    // present look in place while the new mode stays stored.
    if (state != nullptr) {
        sprite->setGLProgramState(state);
    }
}

void RTTNode::setPositionXY(float x, float y) {
    if (tessel::Sprite* sprite = getSprite()) {
        sprite->setPositionXY(x, y);
    }
}

tessel::Action* RTTNode::runAction(tessel::Action* action) {
    tessel::Sprite* sprite = getSprite();
    // With no sprite the action is handed back without being run.
    return sprite != nullptr ? sprite->runAction(action) : action;
}
