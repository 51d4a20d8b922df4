/*
 * Checks the singleton that holds facts about the build and, after a survey, about the GPU.
 * Creating it stores the build facts alone; gatherGPUInfo then reads limits, strings and
 * extensions from the current GL context and overwrites those of an earlier survey. The tests
 * compare the stored values with what GL itself answers, and look at the states before a survey,
 * after the context is gone and without a context. Each test begins without an instance, since the
 * survey results live in it.
 */
#include "base/Configuration.h"

#include <cstring>

#include "platform/linux/EglContext.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// Pairs a query with its name for the trace output; the member pointer lets one loop call them
// all.
struct SupportQuery {
    const char* name;
    bool (Configuration::*query)() const;
};

constexpr SupportQuery kSupportQueries[] = {
    {"supportsPVRTC", &Configuration::supportsPVRTC},
    {"supportsETC", &Configuration::supportsETC},
    {"supportsS3TC", &Configuration::supportsS3TC},
    {"supportsATITC", &Configuration::supportsATITC},
    {"supportsBGRA8888", &Configuration::supportsBGRA8888},
    {"supportsShareableVAO", &Configuration::supportsShareableVAO},
};

// Every test starts from a fresh singleton and leaves none behind, so Ref leak checks stay exact.
template <typename Base> class WithFreshConfiguration : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // Drops an instance that something before this test may have left, together with its
        // survey results.
        Configuration::destroyInstance();
    }
    void TearDown() override {
        // Mirrors SetUp: the singleton goes while the base fixture is still in place.
        Configuration::destroyInstance();
        Base::TearDown();
    }
};

} // namespace

// Provides no surveyed context; a test here that needs one makes its own.
class ConfigurationTest : public WithFreshConfiguration<TesselTest> {};
// GlTest supplies the current GL context that a survey reads.
class ConfigurationSurveyTest : public WithFreshConfiguration<GlTest> {};

TEST_F(ConfigurationTest, InitStoresTheBuildFacts) {
    Configuration* config = Configuration::getInstance();
    // A second call must hand out the same object, not a new one.
    EXPECT_EQ(Configuration::getInstance(), config);
    EXPECT_EQ(config->getValue("tessel.x.version").asString(), "tessel-3.9");
    EXPECT_EQ(config->getValue("tessel.x.build_type").asString(), "RELEASE");
    const Value& profiler = config->getValue("tessel.x.compiled_with_profiler");
    // The type is checked as well as the value, so that a text or number that merely converts to
    // false does not pass.
    EXPECT_EQ(profiler.getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(profiler.asBool());
    const Value& stateCache = config->getValue("tessel.x.compiled_with_gl_state_cache");
    EXPECT_EQ(stateCache.getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(stateCache.asBool());

    EXPECT_EQ(config->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(config->getMaxSupportSpotLightInShader(), 1);
    EXPECT_EQ(config->getAnimate3DQuality(), 1);

    std::string info = config->getInfo();
    // The dump writes each entry on its own line as a tab, the key, a colon with a blank, and the
    // value.
    EXPECT_NE(info.find("\ttessel.x.version: tessel-3.9\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("gl."), std::string::npos) << "GPU values before any survey: " << info;
}

TEST_F(ConfigurationTest, GetValueAnswersTheDefaultForAMissingKeyAndInsertsNothing) {
    Configuration* config = Configuration::getInstance();
    Value sixty(60);
    // Comparing addresses shows that the default itself comes back by reference. The caller has to
    // keep it alive as long as the result is used.
    EXPECT_EQ(&config->getValue("tessel.x.fps", sixty), &sixty);
    // A temporary default lives only to the end of the statement, so its value is read right here.
    EXPECT_EQ(config->getValue("tessel.x.fps", Value(60)).asInt(), 60);
    EXPECT_TRUE(config->getValue("tessel.x.fps").isNull());
    // Three lookups of the missing key have left no entry behind.
    EXPECT_EQ(config->getInfo().find("tessel.x.fps"), std::string::npos);
    // A present key wins over the default.
    EXPECT_EQ(config->getValue("tessel.x.version", sixty).asString(), "tessel-3.9");
}

TEST_F(ConfigurationTest, BeforeTheSurveyTheGpuIsUnknown) {
    Configuration* config = Configuration::getInstance();
    // Zero stands for a limit that no survey has filled in yet.
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    for (const SupportQuery& row : kSupportQueries) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE((config->*row.query)());
    }
    EXPECT_FALSE(config->hasGLExtension("GL_OES_vertex_array_object"));
    EXPECT_FALSE(config->hasGLExtension(""));
}

TEST_F(ConfigurationTest, ANewInstanceAfterDestroyHasNoGpuInformation) {
    Configuration* first = Configuration::getInstance();
    {
        // Exists only for the length of this block, so the second instance below is created
        // without it.
        EglContext context;
        ASSERT_TRUE(context.initHeadless(4, 4));
        first->gatherGPUInfo();
        // The zero expected later proves something only if the first survey really found a limit.
        ASSERT_GT(first->getMaxTextureSize(), 0);
    }
    Configuration::destroyInstance();
    Configuration* second = Configuration::getInstance();
    EXPECT_EQ(second->getMaxTextureSize(), 0);
    EXPECT_FALSE(second->supportsShareableVAO());
    EXPECT_TRUE(second->getValue("gl.vendor").isNull());
    // Build facts come back with every new instance, while GPU facts need another survey.
    EXPECT_EQ(second->getValue("tessel.x.version").asString(), "tessel-3.9");
}

TEST_F(ConfigurationSurveyTest, RecordsTheLimitsAndStringsOfTheCurrentContext) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    // A GL error stays pending until somebody asks, so one left here would be blamed on unrelated
    // code.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the survey left a GL error pending";

    const GLenum strings[] = {GL_VENDOR, GL_RENDERER, GL_VERSION};
    const char* keys[] = {"gl.vendor", "gl.renderer", "gl.version"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i]);
        const Value& value = config->getValue(keys[i]);
        EXPECT_EQ(value.getType(), Value::Type::STRING);
        // Compared with the driver's own answer, not a fixed text, so the check holds for whatever
        // driver is in use.
        EXPECT_EQ(value.asString(), reinterpret_cast<const char*>(glGetString(strings[i])));
        EXPECT_FALSE(value.asString().empty());
    }

    GLint maxTextureSize = 0;
    GLint maxTextureUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
    EXPECT_GE(maxTextureSize, 64); // the least ES 2.0 allows
    EXPECT_EQ(config->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(config->getValue("gl.max_texture_size").getType(), Value::Type::INTEGER);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), maxTextureSize);
    // 8 is the least number of combined texture units that ES 2.0 allows.
    EXPECT_GE(config->getValue("gl.max_texture_units").asInt(), 8);
    EXPECT_EQ(config->getValue("gl.max_texture_units").asInt(), maxTextureUnits);

    // Mesa announces none of the ES 2.0 multisample extensions, so there is no limit to ask for.
    for (const char* name : {"GL_APPLE_framebuffer_multisample", "GL_EXT_multisampled_render_to_texture",
                             "GL_IMG_multisampled_render_to_texture", "GL_ANGLE_framebuffer_multisample",
                             "GL_NV_framebuffer_multisample", "GL_EXT_framebuffer_multisample"}) {
        // Stops the test here if a driver does offer one, because the zero below would then be the
        // wrong expectation.
        ASSERT_FALSE(config->hasGLExtension(name)) << name;
    }
    // The key is present with the integer 0, not missing, so a reader needs no special case.
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").getType(), Value::Type::INTEGER);
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").asInt(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ConfigurationSurveyTest, RecordsEachExtensionFlagFromTheDriversList) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);

    // Each flag has to equal a plain substring search in the driver's list. The last row has no
    // vendor prefix, so any vendor's vertex array extension counts.
    const struct {
        const char* key;
        const char* extension;
    } rows[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA8888"},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
        {"gl.supports_vertex_array_object", "vertex_array_object"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const Value& value = config->getValue(row.key);
        EXPECT_EQ(value.getType(), Value::Type::BOOLEAN);
        EXPECT_EQ(value.asBool(), std::strstr(extensions, row.extension) != nullptr);
    }
    // Not derived from the extension list: any survey sets this, even one without a context.
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    EXPECT_TRUE(config->supportsNPOT());

    // What Mesa's llvmpipe announces.
    EXPECT_TRUE(config->hasGLExtension("GL_OES_vertex_array_object"));
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_TRUE(config->getValue("gl.supports_ETC1").asBool());
    EXPECT_FALSE(config->supportsETC()) << "ETC1 is decoded in software even when the GPU has it";
    EXPECT_TRUE(config->getValue("gl.supports_S3TC").asBool());
    EXPECT_FALSE(config->supportsS3TC()) << "S3TC is decoded in software even when the GPU has it";
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_TRUE(config->getValue("gl.supports_discard_framebuffer").asBool());

    // A plain substring test: a fragment of a name matches too.
    EXPECT_TRUE(config->hasGLExtension("vertex_array"));
    EXPECT_FALSE(config->hasGLExtension("GL_OES_no_such_extension"));
}

TEST_F(ConfigurationSurveyTest, KeepsTheExtensionsAfterTheSurveyedContextIsGone) {
    Configuration* config = Configuration::getInstance();
    {
        EglContext context;
        ASSERT_TRUE(context.initHeadless(4, 4));
        // The text from glGetString belongs to the context that ends with this block, so the
        // configuration needs its own copy to answer afterwards.
        config->gatherGPUInfo();
    }
    EXPECT_TRUE(config->hasGLExtension("GL_OES_vertex_array_object"));
    EXPECT_TRUE(config->supportsShareableVAO());
    // Asks for the shared test context again, since the one made above had taken its place.
    ASSERT_NE(GlTestContext::get(), nullptr);
}

TEST_F(ConfigurationSurveyTest, ASurveyWithoutAContextFindsNoExtensionsAndLogsNothing) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    // Without a positive result first, the negative ones below would not show that the second
    // survey replaced anything.
    ASSERT_TRUE(config->supportsShareableVAO());

    GlTestContext::get()->releaseCurrent();
    LogCapture capture;
    config->gatherGPUInfo(); // a second survey overwrites the first
    EXPECT_TRUE(capture.takeLines().empty());
    // Brings the shared context back after it was released above.
    ASSERT_NE(GlTestContext::get(), nullptr);

    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_FALSE(config->hasGLExtension("GL_OES_vertex_array_object"));
    EXPECT_FALSE(config->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), 0);
    // Without a context glGetString answers null, and the stored value must then read as empty
    // text.
    EXPECT_EQ(config->getValue("gl.vendor").asString(), "");
    EXPECT_TRUE(config->supportsNPOT());
}

} // namespace tessel::test
