// The GL side of the view's surface: backing size, default frame buffer and description.
#include "platform/ios/TSES2Renderer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "math/Rect.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/TSEAGLView.h"

namespace tessel {
namespace {

TEST(TSES2Renderer, DescribesTheSurfaceItsViewWasMadeWith) {
    std::unique_ptr<TSEAGLView> view = TSEAGLView::viewWithFrame(
        createGLSurfaceHost("egl-headless"), Rect(0, 0, 48, 80), TSEAGLView::kEAGLColorFormatRGB565, 0);
    ASSERT_NE(view, nullptr);
    TSES2Renderer* renderer = view->getRenderer();
    ASSERT_NE(renderer, nullptr);

    // The first layout took the surface's size; the formats are the view's.
    EXPECT_EQ(renderer->backingSize().width, 48.0f);
    EXPECT_EQ(renderer->backingSize().height, 80.0f);
    EXPECT_EQ(renderer->getPixelFormat(), GLenum(GL_RGB565));
    EXPECT_EQ(renderer->getDepthFormat(), 0u);
    EXPECT_FALSE(renderer->isMultiSampling());

    // The frame buffer the host draws into, and a complete one after a layout.
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(renderer->defaultFramebuffer(), GLuint(binding));
    EXPECT_EQ(renderer->defaultFrameBuffer(), renderer->defaultFramebuffer());
    EXPECT_TRUE(renderer->resizeFromLayer());

    const std::string description = renderer->description();
    EXPECT_TRUE(std::regex_match(description, std::regex("<TSES2Renderer = [0-9A-F]{8,} \\| size = 48x80>")))
        << description;
}

} // namespace
} // namespace tessel
