// Frame buffers on the headless context: off-screen ones with colour and depth-stencil targets cleared
// and read back, the default one wrapping the view's framebuffer, clearing every live frame buffer, and
// the director's part in both.
#include "renderer/FrameBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "DrawTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/RenderTargetDepthStencil.h"
#include "renderer/RenderTargetRenderBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/Viewport.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

using experimental::FrameBuffer;
using experimental::RenderTarget;
using experimental::RenderTargetBase;
using experimental::RenderTargetDepthStencil;
using experimental::RenderTargetRenderBuffer;

constexpr int kSize = 16;

// A view with a context (the test's own) and nothing else.
class ContextView : public GLView {
public:
    // The view comes back autoreleased, so it goes with the pool unless something retains it. The
    // frame size matches the test surface.
    static ContextView* create() {
        auto* view = new ContextView();
        view->setFrameSize(float(GlTestContext::kWidthInPixels), float(GlTestContext::kHeightInPixels));
        view->autorelease();
        return view;
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    // Presents nothing, so the pixels of a frame stay where readPixels() can reach them.
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A director of its own, released by the test.
class OwnDirector : public Director {
public:
    // Running init() here makes a director from plain `new` ready for getRenderer() and
    // setOpenGLView(). The test owns that first reference and gives it up with release().
    OwnDirector() { init(); }
};

// Asks GL itself and not a cache, so a mask changed by a direct glDepthMask() call is seen too.
bool depthWritesOn() {
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
    return on == GL_TRUE;
}

GLuint boundFramebuffer() {
    return GLuint(glInteger(GL_FRAMEBUFFER_BINDING));
}

// The frame buffer's pixels, read with it bound; the binding is put back.
RgbaPixels readFrameBuffer(FrameBuffer* frameBuffer) {
    const GLuint previous = boundFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFBO());
    RgbaPixels pixels = readPixels(0, 0, frameBuffer->getWidth(), frameBuffer->getHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return pixels;
}

// Whether a square at depth 0.5 (window space) passes GL_LESS against the bound frame buffer's depth.
bool squareAtHalfDepthPasses(int width, int height) {
    GLProgram* program = buildProgram(kPlainVertexSource, kPlainFragmentSource, "white");
    EXPECT_NE(program, nullptr);
    if (program == nullptr) {
        return false;
    }
    GLStateCache::useProgram(program->getProgram());
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Clip-space z 0 becomes (0 + 1) / 2 = 0.5 in window space, which is less than a cleared depth
    // of 1 but not less than 0. The four corners fill the viewport, so the middle pixel tells the
    // result.
    const GLfloat square[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    // The pointer is to client memory, so no buffer may be bound to GL_ARRAY_BUFFER at this point,
    // or GL would take the address as an offset into it.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, square);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // White counts as passed, so the target must hold another colour beforehand. The callers clear
    // to green, red, black, magenta or blue.
    const bool passed = readPixels(width / 2, height / 2, 1, 1).at(0, 0) == 0xFFFFFFFFu;
    // The attribute still points at the local array, which dies on return, so it is switched off
    // before any other draw could read it. The depth test, in contrast, stays enabled for the
    // caller.
    GLStateCache::enableVertexAttribs(0);
    GLStateCache::useProgram(0);
    program->release();
    glViewport(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    return passed;
}

} // namespace

// DrawTest: textures take their program from the program cache, which the suite makes once.
class FrameBufferTest : public DrawTest {
protected:
    // Framebuffer 0 is bound first, since a test that stopped at a failed assertion may have left
    // another one bound. The checks follow the base teardown, so that whatever it releases is
    // already gone. With a null view getOrCreateDefaultFBO() makes nothing, which turns it into a
    // plain query here.
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawTest::TearDown();
        EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr)
            << "no default frame buffer left behind";
        EXPECT_TRUE(FrameBuffer::getLiveFrameBuffers().empty());
    }
};

TEST_F(FrameBufferTest, ClearsAnOffScreenColourTargetToItsColourAndReadsItBack) {
    struct Row {
        const char* name;
        bool texture;
        uint32_t rgba;
    };
    const Row rows[] = {{"colour render buffer", false, 0x00FF00FF}, {"texture", true, 0xFF0000FF}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FrameBuffer* frameBuffer = FrameBuffer::create(kSize, kSize);
        ASSERT_NE(frameBuffer, nullptr);
        EXPECT_FALSE(frameBuffer->isDefaultFBO());
        // The two create() calls return different pointer types, so one branch is cast to the
        // common base to give the conditional a single type.
        RenderTargetBase* colour = row.texture
                                       ? static_cast<RenderTargetBase*>(RenderTarget::create(kSize, kSize))
                                       : RenderTargetRenderBuffer::create(kSize, kSize);
        ASSERT_NE(colour, nullptr);
        RenderTargetDepthStencil* depthStencil = RenderTargetDepthStencil::create(kSize, kSize);
        ASSERT_NE(depthStencil, nullptr);
        ASSERT_TRUE(frameBuffer->attachRenderTarget(colour));
        ASSERT_TRUE(frameBuffer->attachDepthStencilTarget(depthStencil));
        // One reference is still waiting for the autorelease pool and the other is the frame
        // buffer's own.
        EXPECT_EQ(colour->getReferenceCount(), 2u) << "the frame buffer holds its targets";

        // Unpacks the row's colour: 0x00FF00FF gives (0, 1, 0, 1). Alpha is fixed at 1, so every
        // row's value has to end in FF. Channels of 0 and 255 convert without rounding, which lets
        // the pixels be compared exactly.
        frameBuffer->setClearColor(ColorRGBAF(float(row.rgba >> 24) / 255,
                                              float((row.rgba >> 16) & 0xFF) / 255,
                                              float((row.rgba >> 8) & 0xFF) / 255, 1.0f));
        frameBuffer->clearFBO();
        // Binding again after the clear makes the status check address this frame buffer, whatever
        // binding clearFBO() left.
        frameBuffer->applyFBO();
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_TRUE(pixelsMatch(readFrameBuffer(frameBuffer), RgbaPixels::filled(kSize, kSize, row.rgba), 0));
        if (row.texture) {
            ASSERT_NE(colour->getTexture(), nullptr);
            EXPECT_NE(colour->getTexture()->getName(), 0u);
            EXPECT_EQ(colour->getTexture()->getPixelsWide(), kSize);
        }

        // The depth is cleared too, though the renderer leaves depth writes off between frames.
        glDepthMask(GL_FALSE);
        // With the mask off a bare glClear() would leave the depth as it was, so clearFBO() has to
        // open the mask and then put it back. A far value could already be there from the first
        // clear; 0 shows that this one took effect.
        frameBuffer->setClearDepth(0.0f);
        frameBuffer->clearFBO();
        EXPECT_FALSE(depthWritesOn()) << "depth writes stay as they were";
        frameBuffer->applyFBO();
        EXPECT_FALSE(squareAtHalfDepthPasses(kSize, kSize)) << "depth cleared to 0 hides it";
        // Going from 0 back to 1 shows that the square was hidden by the depth value and not by a
        // broken draw. The same clear also resets the colour that the white square is judged
        // against.
        frameBuffer->setClearDepth(1.0f);
        frameBuffer->clearFBO();
        frameBuffer->applyFBO();
        EXPECT_TRUE(squareAtHalfDepthPasses(kSize, kSize)) << "depth cleared to 1 shows it";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Releases this row's autoreleased frame buffer and targets before the next row makes its
        // own.
        endFrame();
    }
}

TEST_F(FrameBufferTest, RefusesTargetsOfAnotherSizeAndSizesGLCannotMake) {
    LogCapture logs;
    EXPECT_EQ(FrameBuffer::create(0, kSize), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("framebuffer: size 0 x 16 refused"));
    EXPECT_EQ(RenderTargetRenderBuffer::create(kSize, -1), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("framebuffer: colour render buffer of 16 x -1 refused"));
    // The log prints the enum's number, 5 for A8, so reordering PixelFormat would change the
    // expected text.
    EXPECT_EQ(RenderTarget::create(kSize, kSize, PixelFormat::A8), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("framebuffer: texture target of pixel format 5 refused"));

    FrameBuffer* frameBuffer = FrameBuffer::create(kSize, kSize);
    ASSERT_NE(frameBuffer, nullptr);
    // Each mismatch is in one dimension only, the height here and the width for the depth-stencil
    // target below, so a check that compared just one side would fail one of them.
    EXPECT_FALSE(frameBuffer->attachRenderTarget(RenderTargetRenderBuffer::create(kSize, kSize * 2)));
    EXPECT_TRUE(
        logs.sawLineContaining("framebuffer: render target of 16 x 32 for a frame buffer of 16 x 16"));
    EXPECT_FALSE(frameBuffer->attachDepthStencilTarget(RenderTargetDepthStencil::create(kSize * 2, kSize)));
    EXPECT_TRUE(
        logs.sawLineContaining("framebuffer: depth-stencil target of 32 x 16 for a frame buffer of 16 x 16"));
    // A refused target must not be kept: both slots are still empty after the two failed calls.
    EXPECT_EQ(frameBuffer->getRenderTarget(), nullptr);
    EXPECT_EQ(frameBuffer->getDepthStencilTarget(), nullptr);
    endFrame();

    const experimental::Viewport fallback;
    // A viewport made without arguments starts at the origin and has an extent of 1 each way, not
    // an empty one.
    EXPECT_EQ(fallback._left, 0.0f);
    EXPECT_EQ(fallback._bottom, 0.0f);
    EXPECT_EQ(fallback._width, 1.0f);
    EXPECT_EQ(fallback._height, 1.0f);
}

TEST_F(FrameBufferTest, TheDefaultFrameBufferWrapsTheBindingOfItsFirstCall) {
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr) << "no view: nothing made";

    // The view's framebuffer stands in for the one a window system would have bound.
    GLuint viewFramebuffer = 0;
    // This only reserves a name; the bind that follows creates the object, which the
    // glIsFramebuffer() check at the end depends on. That bind also has to come before the first
    // getOrCreateDefaultFBO() call, which takes over the current binding.
    glGenFramebuffers(1, &viewFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer);
    ContextView* view = ContextView::create();
    FrameBuffer* defaultFBO = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(defaultFBO, nullptr);
    EXPECT_TRUE(defaultFBO->isDefaultFBO());
    EXPECT_EQ(defaultFBO->getFBO(), viewFramebuffer);
    EXPECT_EQ(defaultFBO->getClearColor(), ColorRGBAF(0, 0, 0, 1));
    EXPECT_EQ(defaultFBO->getClearDepth(), 1.0f);
    EXPECT_EQ(defaultFBO->getClearStencil(), 0);

    // Later calls give the same one and read no GL state.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Framebuffer 0 is bound now, so a call that read the binding again would show up as getFBO()
    // answering 0. The view no longer matters either: null gives the same object once it exists.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(view), defaultFBO);
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), defaultFBO);
    EXPECT_EQ(defaultFBO->getFBO(), viewFramebuffer);
    FrameBuffer::applyDefaultFBO();
    EXPECT_EQ(boundFramebuffer(), viewFramebuffer);

    LogCapture logs;
    // Null is enough to provoke the refusal, because the log line blames the default frame buffer
    // and not the target.
    EXPECT_FALSE(defaultFBO->attachRenderTarget(nullptr));
    EXPECT_TRUE(logs.sawLineContaining("framebuffer: the default frame buffer takes no render target"));

    // Freed with its last reference: it leaves the live set, and the view's framebuffer is left alone.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    endFrame();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    EXPECT_TRUE(FrameBuffer::getLiveFrameBuffers().empty());
    EXPECT_EQ(glIsFramebuffer(viewFramebuffer), GL_TRUE);
    // The test generated this name and deletes it itself, since the wrapper leaves it alone when
    // it goes.
    glDeleteFramebuffers(1, &viewFramebuffer);
}

TEST_F(FrameBufferTest, ClearingAllClearsEveryLiveFrameBufferAndEndsOnTheDefaultOne) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Framebuffer 0 was bound just before, so that is what the default frame buffer wraps, and
    // plain reads of the surface see its pixels.
    FrameBuffer* defaultFBO = FrameBuffer::getOrCreateDefaultFBO(ContextView::create());
    ASSERT_NE(defaultFBO, nullptr);
    ASSERT_EQ(defaultFBO->getFBO(), 0u) << "the pbuffer's framebuffer";
    struct Target {
        ColorRGBAF colour;
        uint32_t rgba;
        FrameBuffer* frameBuffer;
    };
    Target targets[] = {{ColorRGBAF(1, 0, 0, 1), 0xFF0000FF, nullptr},
                        {ColorRGBAF(0, 0, 1, 1), 0x0000FFFF, nullptr}};
    for (Target& target : targets) {
        target.frameBuffer = FrameBuffer::create(kSize, kSize);
        ASSERT_NE(target.frameBuffer, nullptr);
        // The new render buffer is autoreleased and kept by no variable here; the frame buffer's
        // reference holds it.
        ASSERT_TRUE(target.frameBuffer->attachRenderTarget(RenderTargetRenderBuffer::create(kSize, kSize)));
        target.frameBuffer->setClearColor(target.colour);
    }
    // The two off-screen ones and the default one.
    EXPECT_EQ(FrameBuffer::getLiveFrameBuffers().size(), 3u);
    // White differs from every clear colour in this test, so the black found on the surface later
    // can only come from clearAllFBOs().
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(boundFramebuffer(), 0u) << "the default frame buffer is bound at the end";
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, 4, 4), RgbaPixels::filled(4, 4, 0x000000FF), 0))
        << "the default one is cleared to opaque black";
    for (const Target& target : targets) {
        EXPECT_TRUE(pixelsMatch(readFrameBuffer(target.frameBuffer),
                                RgbaPixels::filled(kSize, kSize, target.rgba), 0));
    }
    endFrame();
}

TEST_F(FrameBufferTest, TheDirectorClearsEveryFrameBufferEachFrameAndHoldsTheDefaultOne) {
    // An off-screen frame buffer painted white is red again after one frame of the director.
    FrameBuffer* frameBuffer = FrameBuffer::create(kSize, kSize);
    ASSERT_NE(frameBuffer, nullptr);
    ASSERT_TRUE(frameBuffer->attachRenderTarget(RenderTargetRenderBuffer::create(kSize, kSize)));
    frameBuffer->setClearColor(ColorRGBAF(1, 0, 0, 1));
    // Keeps the frame buffer past the endFrame() below, which would otherwise free it with the
    // pool. The release() after the pixel check balances this.
    frameBuffer->retain();
    endFrame();
    frameBuffer->applyFBO();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The white frame buffer is not bound at this point, so clearing only the current binding
    // would leave it white.
    Director::getInstance()->drawScene();
    EXPECT_TRUE(pixelsMatch(readFrameBuffer(frameBuffer), RgbaPixels::filled(kSize, kSize, 0xFF0000FF), 0));
    frameBuffer->release();

    // A director with a view holds the only reference to the default frame buffer until it goes. Its
    // destructor takes the configuration and the render state with it: both are made again after.
    RenderState::finalize();
    auto* director = new OwnDirector();
    director->setOpenGLView(ContextView::create());
    // Drops the pool's reference to the default frame buffer, so that the count of 1 checked below
    // is the director's alone.
    endFrame();
    FrameBuffer* defaultFBO = FrameBuffer::getOrCreateDefaultFBO(nullptr);
    ASSERT_NE(defaultFBO, nullptr);
    EXPECT_EQ(defaultFBO->getReferenceCount(), 1u);
    // Replacing the view must not take a second reference: a count of 2 would keep the default
    // frame buffer alive after the director is released.
    director->setOpenGLView(ContextView::create());
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), defaultFBO) << "a new view keeps the default one";
    EXPECT_EQ(defaultFBO->getReferenceCount(), 1u);
    director->release();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    // The tests that follow need the extension survey and the render state again. The state cache
    // is invalidated last, so that later calls are not judged against what it remembered from
    // before the director went.
    Configuration::getInstance()->gatherGPUInfo();
    RenderState::initialize();
    GLStateCache::invalidateStateCache();
}

TEST_F(FrameBufferTest, TheDirectorsFrameClearsTheScreenWithTheOneColourACallerSetsOnce) {
    // Where a row sets its colour. Before the view there is no default frame buffer to hold it, so
    // the renderer has to keep the colour and pass it on once the view arrives.
    enum class SetOn { Nothing, RendererBeforeTheView, RendererAfterTheView, DefaultFrameBuffer };
    struct Row {
        const char* name;
        SetOn setOn;
        ColorRGBAF colour;
        uint32_t rgba;
    };
    // Each packed value is the row's float colour, as (1, 0, 1, 1) is 0xFF00FFFF. None is white,
    // because both the stale screen and the depth square are.
    const Row rows[] = {
        {"unset: the default frame buffer's opaque black", SetOn::Nothing, ColorRGBAF(0, 0, 0, 1),
         0x000000FF},
        {"on the renderer, before the view", SetOn::RendererBeforeTheView, ColorRGBAF(0, 1, 0, 1),
         0x00FF00FF},
        {"on the renderer, with the view", SetOn::RendererAfterTheView, ColorRGBAF(1, 0, 1, 1), 0xFF00FFFF},
        {"on the default frame buffer", SetOn::DefaultFrameBuffer, ColorRGBAF(0, 0, 1, 1), 0x0000FFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderState::finalize();
        // A new director for each row, and with it a new default frame buffer, keeps one row's
        // colour from reaching the next.
        auto* director = new OwnDirector();
        Renderer* renderer = director->getRenderer();
        if (row.setOn == SetOn::RendererBeforeTheView) {
            renderer->setClearColor(row.colour);
        }
        director->setOpenGLView(ContextView::create());
        endFrame();
        FrameBuffer* screen = FrameBuffer::getOrCreateDefaultFBO(nullptr);
        ASSERT_NE(screen, nullptr);
        if (row.setOn == SetOn::RendererAfterTheView) {
            renderer->setClearColor(row.colour);
        } else if (row.setOn == SetOn::DefaultFrameBuffer) {
            screen->setClearColor(row.colour);
        }
        // Checked before any frame is drawn, so the two places must already agree as soon as the
        // colour is set. The unset row expects the frame buffer's own black here.
        EXPECT_EQ(renderer->getClearColor(), row.colour) << "the renderer answers the screen's colour";

        // A stale screen: white, and depth 0 that no square would pass.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Without depth writes the stale 0 would never reach the depth buffer, and the square
        // would prove nothing about the frame's clear.
        glDepthMask(GL_TRUE);
        glClearColor(1, 1, 1, 1);
        glClearDepthf(0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        director->drawScene();
        EXPECT_EQ(screen->getClearColor(), row.colour) << "one colour in both places";
        EXPECT_FALSE(depthWritesOn());
        // Read before the depth square, which paints the whole surface white when it passes.
        EXPECT_TRUE(pixelsMatch(readPixels(0, 0, 4, 4), RgbaPixels::filled(4, 4, row.rgba), 0));
        // The square at 0.5 fails against the stale 0 and passes only if drawScene() cleared the
        // depth to something greater.
        EXPECT_TRUE(squareAtHalfDepthPasses(GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels))
            << "the frame's clear covers the depth too";
        // Puts back what this row changed directly: the depth test the square left enabled, and
        // the clear depth, whose GL default is 1.
        glDisable(GL_DEPTH_TEST);
        glClearDepthf(1.0f);
        director->release();
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::initialize();
        GLStateCache::invalidateStateCache();
    }
}

} // namespace tessel::test
