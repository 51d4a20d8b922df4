/*
 * Draws the running scene into a frame buffer of its own and reads it back as a Picture. draw()
 * makes the buffer on first use, fits the GL view to it, lends it to the cameras, renders and
 * reads, then gives the cameras, the binding and the view's sizes back. The buffer is kept for
 * later draws and released by the destructor. A current GL context is needed throughout.
 */
#include "layoutcheck/SceneCapture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLView.h"
#include "renderer/FrameBuffer.h"
#include "renderer/RenderTargetDepthStencil.h"
#include "renderer/RenderTargetRenderBuffer.h"

namespace tessel::layoutcheck {

SceneCapture::SceneCapture(const Size& viewInPoints, float pixelsPerPoint)
    : _view(viewInPoints), _pixelsPerPoint(pixelsPerPoint),
      _width(int(std::lround(viewInPoints.width * pixelsPerPoint))),
      _height(int(std::lround(viewInPoints.height * pixelsPerPoint))) {}

SceneCapture::~SceneCapture() {
    if (_frameBuffer) {
        _frameBuffer->release();
    }
}

// The buffer is stored only after it has passed each check, so after a failure the next draw()
// tries again.
bool SceneCapture::makeFrameBuffer() {
    if (_frameBuffer) {
        return true;
    }
    experimental::FrameBuffer* frameBuffer = experimental::FrameBuffer::create(_width, _height);
    if (!frameBuffer ||
        !frameBuffer->attachRenderTarget(experimental::RenderTargetRenderBuffer::create(_width, _height)) ||
        !frameBuffer->attachDepthStencilTarget(
            experimental::RenderTargetDepthStencil::create(_width, _height))) {
        log("layout check: no %d x %d frame buffer with colour and depth-stencil for the capture", _width,
            _height);
        return false;
    }
    // GL reports completeness for the bound buffer only, so this one is bound for the question and
    // the earlier binding put back.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    frameBuffer->applyFBO();
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("layout check: the capture's %d x %d frame buffer is not complete (status 0x%04X)", _width,
            _height, unsigned(status));
        return false;
    }
    // Keeps the buffer alive between draws; the destructor's release() is the counterpart.
    frameBuffer->retain();
    _frameBuffer = frameBuffer;
    return true;
}

Picture SceneCapture::draw() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    Scene* scene = director->getRunningScene();
    if (view == nullptr || scene == nullptr || _width <= 0 || _height <= 0) {
        log("layout check: nothing to capture (a GL view: %s, a running scene: %s, %d x %d pixels)",
            view ? "yes" : "no", scene ? "yes" : "no", _width, _height);
        return {};
    }
    if (!makeFrameBuffer()) {
        return {};
    }
    const Size frame = view->getFrameSize();
    const Size design = view->getDesignResolutionSize();
    const ResolutionPolicy policy = view->getResolutionPolicy();
    // The design size is set again after the frame size, here and at the end, so that the scale
    // from points to pixels follows the new frame.
    view->setFrameSize(float(_width), float(_height));
    view->setDesignResolutionSize(design.width, design.height, policy);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glDisable(GL_SCISSOR_TEST);
    // Opaque black, depth 1, stencil 0.
    _frameBuffer->clearFBO();
    // A camera binds its frame buffer as it draws, the window's when it has none of its own.
    std::vector<Camera*> lent;
    for (Camera* camera : scene->getCameras()) {
        // A camera with a buffer of its own keeps it. The others are noted in lent, because one
        // left with this buffer would go on drawing into it instead of the window.
        if (camera->getFrameBufferObject() == nullptr) {
            camera->setFrameBufferObject(_frameBuffer);
            lent.push_back(camera);
        }
    }
    director->pushMatrix(MatrixStackType::ModelView);
    scene->render(director->getRenderer());
    director->popMatrix(MatrixStackType::ModelView);
    for (Camera* camera : lent) {
        camera->setFrameBufferObject(nullptr);
    }
    // glReadPixels reads the bound buffer, and rendering may have left another one bound.
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer->getFBO());

    Picture picture(_width, _height, _pixelsPerPoint);
    std::vector<uint8_t> rows(size_t(_width) * size_t(_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom-up.
    const size_t stride = size_t(_width) * 4;
    for (int y = 0; y < _height; ++y) {
        // With 480 rows, the picture's row 0 takes GL's row 479.
        std::copy_n(&rows[size_t(_height - 1 - y) * stride], stride, picture.at(0, y));
    }
    // What blending left in the alpha channel is not what a screen shows: the frame is opaque.
    for (size_t i = 3; i < picture.bytes().size(); i += 4) {
        picture.bytes()[i] = 255;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));

    view->setFrameSize(frame.width, frame.height);
    view->setDesignResolutionSize(design.width, design.height, policy);
    return picture;
}

} // namespace tessel::layoutcheck
