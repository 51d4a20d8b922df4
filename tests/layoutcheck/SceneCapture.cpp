#include "layoutcheck/SceneCapture.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLView.h"

namespace tessel::layoutcheck {

SceneCapture::SceneCapture(const Size& viewInPoints, float pixelsPerPoint)
    : _view(viewInPoints), _pixelsPerPoint(pixelsPerPoint),
      _width(int(std::lround(viewInPoints.width * pixelsPerPoint))),
      _height(int(std::lround(viewInPoints.height * pixelsPerPoint))) {}

SceneCapture::~SceneCapture() {
    if (_frameBuffer != 0) {
        glDeleteFramebuffers(1, &_frameBuffer);
        glDeleteRenderbuffers(1, &_colour);
        glDeleteRenderbuffers(1, &_depthStencil);
    }
}

bool SceneCapture::makeFrameBuffer() {
    if (_frameBuffer != 0) {
        return true;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &_frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glGenRenderbuffers(1, &_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, _colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
    // Clipping nodes draw their stencils.
    glGenRenderbuffers(1, &_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("layout check: the capture's %d x %d frame buffer is not complete (status 0x%04X)", _width,
            _height, unsigned(status));
        return false;
    }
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
    view->setFrameSize(float(_width), float(_height));
    view->setDesignResolutionSize(design.width, design.height, policy);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glViewport(0, 0, _width, _height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    director->pushMatrix(MatrixStackType::ModelView);
    scene->render(director->getRenderer());
    director->popMatrix(MatrixStackType::ModelView);

    Picture picture(_width, _height, _pixelsPerPoint);
    std::vector<uint8_t> rows(size_t(_width) * size_t(_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom-up.
    const size_t stride = size_t(_width) * 4;
    for (int y = 0; y < _height; ++y) {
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
