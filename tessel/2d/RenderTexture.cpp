/*
 * Work is split between two moments. While the scene is visited, begin, end and the queued clears
 * add custom commands and push or pop matrices; when the renderer runs that queue, onBegin,
 * onClear, onClearDepth and onEnd do the GL work. Matrices and clear values pass from one moment
 * to the other in member fields, so they must stay unchanged until the render. An auto-draw pass
 * runs from visit through draw to holdsQueuedContent, which compares the queued commands with the
 * previous pass and lets draw drop them. Each begin needs its end, because the render queue and
 * both matrix stacks stay pushed until then.
 */
#include "2d/RenderTexture.h"

#include <new>
#include <vector>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tessel {

namespace {

// Doubles from 1 until the value is reached: 200 gives 256, 256 stays 256, and anything below 2
// gives 1.
int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value) {
        power <<= 1;
    }
    return power;
}

} // namespace

RenderTexture::RenderTexture() = default;

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, GLenum depthStencilFormat) {
    auto* node = new (std::nothrow) RenderTexture();
    if (node != nullptr && node->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        node->autorelease();
        return node;
    }
    // Reached with null when the allocation failed, which delete ignores, or with a partly built
    // node, which the destructor can take apart because it tests what exists.
    delete node;
    return nullptr;
}

// The drawn texture is not released here: this node holds no reference of its own to it, the
// sprite does. A GL name of 0 means init did not get as far as making that buffer.
RenderTexture::~RenderTexture() {
    TS_SAFE_RELEASE_NULL(_sprite);
    TS_SAFE_RELEASE_NULL(_textureCopy);
    if (_fbo != 0) {
        TS_GL_CHECK(glDeleteFramebuffers(1, &_fbo));
    }
    if (_depthRenderBuffer != 0) {
        TS_GL_CHECK(glDeleteRenderbuffers(1, &_depthRenderBuffer));
    }
}

// Checks the sizes, uploads zeroed storage, builds the frame buffer around it and finally makes
// the sprite that shows it. The frame and render buffer bindings found on entry are put back
// before completeness is tested, so an incomplete buffer does not stay bound.
bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format,
                                           GLenum depthStencilFormat) {
    TS_FAIL_IF(width <= 0 || height <= 0, false, "rendertexture: size %d x %d points is not positive", width,
               height);
    const float scale = _director->getContentScaleFactor();
    // Conversion truncates: 100 points at scale 2 are 200 pixels, stored as 256 without
    // non-power-of-two support, while 1 point at scale 0.5 is 0 pixels. That is why the pixel size
    // is checked again after the point size.
    const int pixelWidth = int(float(width) * scale);
    const int pixelHeight = int(float(height) * scale);
    Configuration* configuration = Configuration::getInstance();
    const int storageWidth = configuration->supportsNPOT() ? pixelWidth : nextPowerOfTwo(pixelWidth);
    const int storageHeight = configuration->supportsNPOT() ? pixelHeight : nextPowerOfTwo(pixelHeight);
    // A reported maximum of 0 or less switches the upper limit off; the storage size is what gets
    // compared with it, since that is what GL allocates.
    const int maxSize = configuration->getMaxTextureSize();
    TS_FAIL_IF(pixelWidth <= 0 || pixelHeight <= 0 ||
                   (maxSize > 0 && (storageWidth > maxSize || storageHeight > maxSize)),
               false,
               "rendertexture: %d x %d pixels (storage %d x %d) is outside 1 to GL_MAX_TEXTURE_SIZE %d",
               pixelWidth, pixelHeight, storageWidth, storageHeight, maxSize);

    _rtTextureRect = Rect(0, 0, float(width), float(height));
    _fullRect = _rtTextureRect;
    _fullViewport = Rect(0, 0, float(pixelWidth), float(pixelHeight));
    TS_GL_CHECK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO));

    std::vector<uint8_t> zeros;
    try {
        // Four bytes per pixel whatever the format. Widening to size_t first keeps the product out
        // of int: 16384 x 32768 x 4 is 2147483648, one more than a 32-bit int holds.
        zeros.assign(size_t(storageWidth) * size_t(storageHeight) * 4, 0);
    } catch (const std::bad_alloc&) {
        log("rendertexture: no memory for %d x %d pixels", storageWidth, storageHeight);
        return false;
    }
    _pixelFormat = format;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr ||
        !texture->initWithData(zeros.data(), int64_t(zeros.size()), format, storageWidth, storageHeight,
                               Size(float(pixelWidth), float(pixelHeight)))) {
        log("rendertexture: the %d x %d texture could not be made", storageWidth, storageHeight);
        delete texture;
        return false;
    }
    // The pointer kept in _texture owns nothing. The autorelease pool keeps the texture alive
    // until the sprite made below takes it over.
    texture->autorelease();
    _texture = texture;
    // Some Qualcomm drivers lose the attachment's contents without a second texture to attach around
    // the clear; no other GPU reports the extension.
    if (configuration->hasGLExtension("GL_QCOM")) {
        auto* copy = new (std::nothrow) Texture2D();
        // Failing to make the copy does not fail init: _textureCopy is left unset and onBegin then
        // omits the extra attach and clear.
        if (copy != nullptr &&
            copy->initWithData(zeros.data(), int64_t(zeros.size()), format, storageWidth, storageHeight,
                               Size(float(pixelWidth), float(pixelHeight)))) {
            _textureCopy = copy;
        } else {
            delete copy;
        }
    }

    GLint oldRenderBuffer = 0;
    TS_GL_CHECK(glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer));
    TS_GL_CHECK(glGenFramebuffers(1, &_fbo));
    TS_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _fbo));
    TS_GL_CHECK(
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0));
    if (depthStencilFormat != 0) {
        TS_GL_CHECK(glGenRenderbuffers(1, &_depthRenderBuffer));
        TS_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer));
        TS_GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, storageWidth, storageHeight));
        TS_GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                              _depthRenderBuffer));
        // This packed format holds depth and stencil together, so the same render buffer is
        // attached at both points.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            TS_GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                  _depthRenderBuffer));
        }
    }
    // Read while the new frame buffer is still bound, because GL reports on the current binding;
    // the result is judged after the old bindings are back.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    _texture->setAliasTexParameters();
    TS_GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRenderBuffer)));
    TS_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO)));
    TS_FAIL_IF(status != GL_FRAMEBUFFER_COMPLETE, false,
               "rendertexture: frame buffer of %d x %d pixels is incomplete (status 0x%04X)", storageWidth,
               storageHeight, status);

    // The rectangle covers the requested size, not the storage, so padding added by rounding up to
    // a power of two is not shown.
    Sprite* sprite = Sprite::createWithTextureRect(_texture, Rect(0, 0, float(width), float(height)));
    TS_FAIL_IF(sprite == nullptr, false, "rendertexture: no sprite for the texture");
    TS_SAFE_RELEASE(_sprite);
    _sprite = sprite;
    // This reference is the one the destructor releases; the child list below holds the sprite
    // separately.
    _sprite->retain();
    // GL rows run bottom-up; the rendered pixels are premultiplied by the blending that drew them.
    _sprite->setFlippedY(true);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _autoDraw = false;
    _heldSignature.clear();
    addChild(_sprite);
    return true;
}

void RenderTexture::setSkippingUnchangedContent(bool skips) {
    _skipsUnchangedContent = skips;
    // Forgetting the held signature makes the next auto-draw pass draw, whichever way the switch
    // went.
    _heldSignature.clear();
}

// Builds a scale out of an orthographic box. With a window 960 pixels wide and a texture of 240,
// widthRatio is 4, the box runs from -0.25 to 0.25, and x is multiplied by 4. The divisors cannot
// be 0 after a successful init, which refuses empty pixel sizes.
Mat4 RenderTexture::textureFit() const {
    const Size window = _director->getWinSizeInPixels();
    const float widthRatio = window.width / _fullViewport.size.width;
    const float heightRatio = window.height / _fullViewport.size.height;
    Mat4 orthographic;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1.0f, 1.0f, &orthographic);
    return orthographic;
}

void RenderTexture::begin() {
    // A pass begun by hand draws content that no signature describes, so the next auto-draw pass
    // must not be taken for a repeat.
    if (!_beginningAutoDraw) {
        _heldSignature.clear();
    }
    _director->pushMatrix(MatrixStackType::Projection);
    // Both matrices are captured before the fit is applied; onBegin loads them at render time and
    // repeats the fit itself.
    _projectionMatrix = _director->getMatrix(MatrixStackType::Projection);
    _director->pushMatrix(MatrixStackType::ModelView);
    _transformMatrix = _director->getMatrix(MatrixStackType::ModelView);
    if (!_keepMatrix) {
        _director->setProjection(_director->getProjection());
        _director->multiplyMatrix(MatrixStackType::Projection, textureFit());
    }
    Renderer* renderer = _director->getRenderer();
    _groupCommand.init(_globalZOrder);
    // The group goes into the current queue first, and only then does its own queue become the
    // target. From here to popGroup, added commands land in the group, with the begin command
    // ahead of them.
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());
    _beginCommand.init(_globalZOrder);
    // The callback holds a bare pointer to this node, so the node has to outlive the render that
    // runs it.
    _beginCommand.func = [this]() { onBegin(); };
    renderer->addCommand(&_beginCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginWithClear(r, g, b, a, depth, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginWithClear(r, g, b, a, depth, stencil,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil,
                                   GLbitfield flags) {
    // These are the same fields the setters write, so a later auto-draw pass clears with these
    // values and flags too. The shorter overloads store 0 for the depth or stencil they do not
    // take.
    _clearColor = ColorRGBAF(r, g, b, a);
    _clearDepth = depth;
    _clearStencil = stencil;
    _clearFlags = flags;
    begin();
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this]() { onClear(); };
    _director->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::end() {
    Renderer* renderer = _director->getRenderer();
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this]() { onEnd(); };
    // Has to be added before popGroup, or the restore would run in the outer queue rather than at
    // the end of this pass.
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    _director->popMatrix(MatrixStackType::Projection);
    _director->popMatrix(MatrixStackType::ModelView);
}

void RenderTexture::clearDepth(float depth) {
    // The stored depth is replaced for later passes as well, but the stored clear flags are left
    // alone; onClearDepth does not read them.
    _clearDepth = depth;
    begin();
    _clearDepthCommand.init(_globalZOrder);
    _clearDepthCommand.func = [this]() { onClearDepth(); };
    _director->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencil) {
    // The bound frame buffer may be this texture's, so its contents can no longer be assumed to
    // match the signature.
    _heldSignature.clear();
    GLint oldStencil = 0;
    TS_GL_CHECK(glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil));
    TS_GL_CHECK(glClearStencil(stencil));
    TS_GL_CHECK(glClear(GL_STENCIL_BUFFER_BIT));
    TS_GL_CHECK(glClearStencil(oldStencil));
}

// Runs at render time, when the director's stacks no longer hold what begin saw. It keeps the
// current matrices for onEnd, loads the captured ones and repeats begin's fit, so that drawing in
// the group uses the same matrices as the visit did.
void RenderTexture::onBegin() {
    _oldProjectionMatrix = _director->getMatrix(MatrixStackType::Projection);
    _director->loadMatrix(MatrixStackType::Projection, _projectionMatrix);
    _oldTransformMatrix = _director->getMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _transformMatrix);
    if (!_keepMatrix) {
        _director->setProjection(_director->getProjection());
        _director->multiplyMatrix(MatrixStackType::Projection, textureFit());
    }

    const float width = _fullViewport.size.width;
    const float height = _fullViewport.size.height;
    // Init gives both rectangles the same value, so the offset comes to 0 and the viewport covers
    // the full pixel size.
    const float x = (_fullRect.origin.x - _rtTextureRect.origin.x) * width / _fullRect.size.width;
    const float y = (_fullRect.origin.y - _rtTextureRect.origin.y) * height / _fullRect.size.height;
    TS_GL_CHECK(glViewport(GLint(x), GLint(y), GLsizei(width), GLsizei(height)));

    // Asked anew for each pass, since the pass may run inside another frame buffer than the one
    // bound during init; onEnd binds this one again.
    TS_GL_CHECK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO));
    TS_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _fbo));
    if (_textureCopy != nullptr) {
        // The clear hits the copy's colour, not the real texture's, which is attached again
        // straight afterwards with its pixels kept.
        TS_GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           _textureCopy->getName(), 0));
        TS_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        TS_GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           _texture->getName(), 0));
    }
}

void RenderTexture::onEnd() {
    // The number is stored for holdsQueuedContent: if the content generation has moved on by the
    // next pass, some texture changed after this one was drawn.
    _generationAfterDraw = Texture2D::noteContentChanged();
    TS_GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO)));
    _director->setViewport();
    const Rect& viewport = Camera::getDefaultViewport();
    TS_GL_CHECK(glViewport(GLint(viewport.origin.x), GLint(viewport.origin.y), GLsizei(viewport.size.width),
                           GLsizei(viewport.size.height)));
    _director->loadMatrix(MatrixStackType::Projection, _oldProjectionMatrix);
    _director->loadMatrix(MatrixStackType::ModelView, _oldTransformMatrix);
}

// Shared by beginWithClear and the auto-draw pass. Clear values are global GL state, so those
// about to be changed are saved and put back, and later clears elsewhere keep their own.
void RenderTexture::onClear() {
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    if ((_clearFlags & GL_COLOR_BUFFER_BIT) != 0) {
        TS_GL_CHECK(glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor));
        TS_GL_CHECK(glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a));
    }
    if ((_clearFlags & GL_DEPTH_BUFFER_BIT) != 0) {
        TS_GL_CHECK(glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth));
        TS_GL_CHECK(glClearDepthf(_clearDepth));
    }
    if ((_clearFlags & GL_STENCIL_BUFFER_BIT) != 0) {
        TS_GL_CHECK(glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil));
        TS_GL_CHECK(glClearStencil(_clearStencil));
    }
    TS_GL_CHECK(glClear(_clearFlags));
    if ((_clearFlags & GL_COLOR_BUFFER_BIT) != 0) {
        TS_GL_CHECK(glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]));
    }
    if ((_clearFlags & GL_DEPTH_BUFFER_BIT) != 0) {
        TS_GL_CHECK(glClearDepthf(oldDepth));
    }
    if ((_clearFlags & GL_STENCIL_BUFFER_BIT) != 0) {
        TS_GL_CHECK(glClearStencil(oldStencil));
    }
}

void RenderTexture::onClearDepth() {
    GLfloat oldDepth = 0;
    TS_GL_CHECK(glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth));
    TS_GL_CHECK(glClearDepthf(_clearDepth));
    TS_GL_CHECK(glClear(GL_DEPTH_BUFFER_BIT));
    TS_GL_CHECK(glClearDepthf(oldDepth));
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    // The texture pass is queued before the sprite, so the sprite shows this frame's drawing rather
    // than the last one's.
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    // The sprite is visited even when the camera test skipped the drawing. Other children are not
    // visited here; they reach the renderer through draw, in auto-draw mode.
    _sprite->visit(renderer, _modelViewTransform, flags);
    _director->popMatrix(MatrixStackType::ModelView);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_autoDraw) {
        return;
    }
    // Raised just around begin, so that begin keeps the held signature this pass is about to be
    // compared with.
    _beginningAutoDraw = true;
    begin();
    _beginningAutoDraw = false;
    _clearCommand.init(_globalZOrder);
    _clearCommand.func = [this]() { onClear(); };
    renderer->addCommand(&_clearCommand);
    sortAllChildren();
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        // The sprite samples the very texture being drawn into, so it stays out of the pass.
        if (child != _sprite) {
            child->visit(renderer, transform, flags);
        }
    }
    // The comparison needs the children's commands, so they are visited and queued even in a frame
    // that ends up drawing nothing.
    if (holdsQueuedContent(renderer)) {
        // end() without its command: nothing of the pass is drawn.
        renderer->discardRenderQueue(_groupCommand.getRenderQueueID());
        renderer->popGroup();
        _director->popMatrix(MatrixStackType::Projection);
        _director->popMatrix(MatrixStackType::ModelView);
        return;
    }
    end();
}

bool RenderTexture::holdsQueuedContent(Renderer* renderer) {
    // Only a pass that starts from a cleared texture draws the same pixels from the same commands;
    // without the clear it draws over what the last one left (and blends into it).
    const GLbitfield whole =
        GL_COLOR_BUFFER_BIT | (_depthRenderBuffer != 0 ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0);
    // With a depth buffer, the depth and stencil bits are required besides colour. The default
    // flags of 0 therefore make the pass draw every time. A queue that cannot be described also
    // counts as changed, and forgetting the old signature keeps a later pass from matching it.
    if (!_skipsUnchangedContent || (_clearFlags & whole) != whole ||
        !_queuedSignature.describe(*renderer, _groupCommand.getRenderQueueID(),
                                   {&_beginCommand, &_clearCommand})) {
        _heldSignature.clear();
        return false;
    }
    // The begin and clear commands are handed to describe by address, so what they depend on is
    // added here by value: a new clear colour alone makes the signatures differ.
    _queuedSignature.addValue(_projectionMatrix);
    _queuedSignature.addValue(_transformMatrix);
    _queuedSignature.addValue(_clearColor);
    _queuedSignature.addValue(_clearDepth);
    _queuedSignature.addValue(_clearStencil);
    _queuedSignature.addValue(_clearFlags);
    _queuedSignature.addValue(_fullViewport);
    _queuedSignature.addValue(_fullRect);
    _queuedSignature.addValue(_rtTextureRect);
    _queuedSignature.addValue(renderer->isDepthTestFor2D());
    // A texture whose pixels changed since the last pass may be one this pass draws from. (One changed
    // later in this frame, after this visit, is seen by the next frame's pass.)
    const bool held =
        _queuedSignature.sameAs(_heldSignature) && Texture2D::getContentGeneration() == _generationAfterDraw;
    // Swapped on a mismatch too, because draw then goes on to end and the texture will hold this
    // pass. The old signature becomes the scratch object for the next comparison.
    _heldSignature.swap(_queuedSignature);
    return held;
}

} // namespace tessel
