// The application object: languages, the launch hook's answer, the display link's frame interval, and a
// headless run of a few frames that clears the surface to a colour.
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "2d/Scene.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Types.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSDirectorCaller.h"
#include "platform/ios/TSEAGLView.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "support/DirectorView.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// A delegate whose launch hook answers as told and, when it answers true, runs a plain scene.
class TestApplication : public Application {
public:
    // The flag is the launch hook's answer for the object's whole life.
    explicit TestApplication(bool launches) : _launches(launches) {}
    // Each call is counted, a refused one too, so a test can tell how often run asked. Only the
    // first accepted call sets up the colours, the interval and the scene; a later run must not
    // hand the director a second scene.
    bool applicationDidFinishLaunching() override {
        ++launchCount;
        if (!_launches) {
            return false;
        }
        if (launchCount > 1) {
            // A later run goes on with the scene of the first.
            return true;
        }
        Director* director = Director::getInstance();
        director->getRenderer()->setClearColor(ColorRGBAF(1.0f, 0.0f, 1.0f, 1.0f));
        // Every frame ends its clearing with the frame buffers' own colours: the default one's too.
        if (auto* frameBuffer = experimental::FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView())) {
            frameBuffer->setClearColor(ColorRGBAF(1.0f, 0.0f, 1.0f, 1.0f));
        }
        // One sixtieth of a second comes out as one display refresh per frame, which the headless
        // run checks.
        director->setAnimationInterval(1.0f / 60.0f);
        director->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int launchCount = 0;

private:
    bool _launches;
};

TEST(Application, MapsTheFirstPreferredLanguageToItsCodeAndEnumeration) {
    struct Row {
        const char* locale;
        const char* code;
        LanguageType language;
    };
    // The code is the part before the separator in lower case, if it has two letters: "DE_de"
    // gives "de", while "fil_PH", "C", "POSIX" and the empty name fall back to "en". Code and
    // enumeration fall back separately: "sv" keeps its code though its language is ENGLISH.
    const Row rows[] = {
        {"pt-BR", "pt", LanguageType::PORTUGUESE}, {"zh-Hans", "zh", LanguageType::CHINESE},
        {"sv", "sv", LanguageType::ENGLISH},       {"pt_BR.UTF-8", "pt", LanguageType::PORTUGUESE},
        {"DE_de", "de", LanguageType::GERMAN},     {"bg_BG.UTF-8@euro", "bg", LanguageType::BULGARIAN},
        {"nb_NO", "nb", LanguageType::NORWEGIAN},  {"C", "en", LanguageType::ENGLISH},
        {"POSIX", "en", LanguageType::ENGLISH},    {"fil_PH", "en", LanguageType::ENGLISH},
        {"", "en", LanguageType::ENGLISH},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        // Two letters and the terminator fill the array. Starting from 'x' means a terminator that
        // was not written would show in the comparison.
        char code[3] = {'x', 'x', 'x'};
        Application::languageCodeFromLocale(row.locale, code);
        EXPECT_STREQ(code, row.code);
        EXPECT_EQ(Application::languageTypeFromCode(code), row.language);
    }
    char code[3];
    // A null locale is accepted and treated like an empty one.
    Application::languageCodeFromLocale(nullptr, code);
    EXPECT_STREQ(code, "en");
}

TEST(Application, ReadsTheLanguageFromTheEnvironmentWithLcAllFirst) {
    TestApplication app(false);
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedLang = std::getenv("LANG");
    // The values are copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointers serve only to tell an unset variable from an empty one.
    const std::string all = savedAll ? savedAll : "";
    const std::string lang = savedLang ? savedLang : "";
    setenv("LANG", "ja_JP.UTF-8", 1);
    // An empty LC_ALL counts as not set, so LANG decides; once it holds "ko_KR" it wins over the
    // Japanese LANG.
    setenv("LC_ALL", "", 1);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ja");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);
    setenv("LC_ALL", "ko_KR", 1);
    const char* first = app.getCurrentLanguageCode();
    EXPECT_STREQ(first, "ko");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::KOREAN);
    // Compares addresses, not text: a caller that wants to keep a code has to copy it before the
    // next call.
    EXPECT_EQ(app.getCurrentLanguageCode(), first) << "the code lives in one static buffer";
    // Unset and empty are different states, so each variable goes back to exactly the one it had,
    // for the tests that follow in the process.
    savedAll ? setenv("LC_ALL", all.c_str(), 1) : unsetenv("LC_ALL");
    savedLang ? setenv("LANG", lang.c_str(), 1) : unsetenv("LANG");
    EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
}

TEST(Application, RefusesToOpenAnythingButWebUrls) {
    TestApplication app(false);
    // "http:/" lacks the second slash: a scheme name alone is not enough to be taken as a web URL.
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", "http:/", ""}) {
        SCOPED_TRACE(url);
        test::LogCapture capture;
        EXPECT_FALSE(app.openURL(url));
        EXPECT_TRUE(capture.sawLineContaining("application: refusing to open"));
    }
}

TEST(Application, RunWithALaunchThatFailsStartsNothingAndReturnsZero) {
    // Removes a caller left by an earlier test, so that finding none at the end shows that this
    // run created none.
    TSDirectorCaller::destroy();
    TestApplication app(false);
    EXPECT_EQ(Application::getInstance(), &app);
    // The limit of 3 is never reached: the refused launch ends the run at 0 frames, and run still
    // returns 0.
    app.setFrameLimit(3);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launchCount, 1);
    EXPECT_EQ(app.getFramesRun(), 0);
    EXPECT_EQ(TSDirectorCaller::getSharedIfExists(), nullptr);
}

TEST(TSDirectorCaller, CountsWholeDisplayRefreshesPerFrame) {
    struct Row {
        double seconds;
        int interval;
    };
    // The interval is the time multiplied by 60 refreshes a second, as a whole number and at least
    // 1: 0.25 gives 15, 0.02 gives 1.2 and so 1, and zero or negative times give 1.
    const Row rows[] = {{0.02, 1}, {0.25, 15}, {1.0 / 60.0, 1}, {1.0 / 30.0, 2},
                        {0.0, 1},  {-1.0, 1},  {1.0, 60}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(TSDirectorCaller::frameIntervalFor(row.seconds), row.interval);
    }
    TSDirectorCaller* caller = TSDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(0.25);
    EXPECT_EQ(caller->interval(), 15);
    // No start is called here: the caller is running once the interval has been set.
    EXPECT_TRUE(caller->isRunning());
    caller->stopMainLoop();
    EXPECT_FALSE(caller->isRunning());
    TSDirectorCaller::destroy();
    EXPECT_EQ(TSDirectorCaller::getSharedIfExists(), nullptr);
}

TEST(GLViewImpl, TheGameAttributesSelectRgba8AndDepth24Stencil8) {
    // The attributes are static and shared by the whole process, so they are saved here and put
    // back at the end.
    const GLContextAttrs saved = GLView::getGLContextAttrs();
    GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), TSEAGLView::kEAGLColorFormatRGBA8);
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);
    EXPECT_EQ(TSEAGLView::convertPixelFormat(GLViewImpl::getPixelFormat()), GLenum(0x8058));
    // Bit counts outside both sets leave the formats as they were.
    GLView::setGLContextAttrs(GLContextAttrs{4, 4, 4, 4, 16, 0});
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), TSEAGLView::kEAGLColorFormatRGBA8);
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);
    // Five, six and five bits select the 16-bit colour format, and zero depth and stencil bits
    // clear the depth format, unlike the unmatched set above, which changed nothing.
    GLView::setGLContextAttrs(GLContextAttrs{5, 6, 5, 0, 0, 0});
    GLViewImpl::convertAttrs();
    EXPECT_EQ(TSEAGLView::convertPixelFormat(GLViewImpl::getPixelFormat()), GLenum(0x8D62));
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0u);
    GLView::setGLContextAttrs(saved);
}

TEST(Application, AHeadlessRunDrawsTheGivenFramesThroughTheDisplayLink) {
    TestApplication app(true);
    // The view has to be in place before run, as the launch hook asks the director for it to reach
    // the default frame buffer.
    GLViewImpl* view = test::installDirectorView("egl-headless");
    ASSERT_NE(view, nullptr);
    Director* director = Director::getInstance();
    // The director is shared by the process and may have drawn before, so the total is compared as
    // a difference.
    const unsigned int framesBefore = director->getTotalFrames();

    app.setFrameLimit(4);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.getFramesRun(), 4);
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 4);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(TSDirectorCaller::sharedDirectorCaller()->interval(), 1);

    // Reading pixels works on the current context, so the view's own is made current first.
    ASSERT_TRUE(view->getEAGLView()->makeCurrent());
    const test::RgbaPixels pixels = test::readPixels(0, 0, 4, 4);
    // Magenta in RGBA order, red and blue full and green zero, with a tolerance of 1 for rounding.
    EXPECT_TRUE(test::pixelsMatch(pixels, test::RgbaPixels::filled(4, 4, 0xFF00FFFFu), 1));

    // A purge at the next refresh ends the view and the display link, and run stops.
    director->end();
    app.setFrameLimit(10);
    EXPECT_EQ(app.run(), 0);
    // The count starts again with each run: the purge takes the first refresh, so it is 1 and
    // neither 5 nor the limit of 10.
    EXPECT_EQ(app.getFramesRun(), 1);
    // The shared director is gone after this run, so the local pointer to it must not be used
    // below this point.
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(TSDirectorCaller::getSharedIfExists(), nullptr);
}

} // namespace
} // namespace tessel
