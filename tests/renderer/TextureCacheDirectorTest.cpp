// The director's ownership of the texture cache: made at init with the configured default pixel format,
// and torn down by the purge with requests still in flight. A binary of its own, because the purge
// destroys the process-wide caches the other renderer tests keep for their whole run.
#include <gtest/gtest.h>

#include <string>

#include "TextureTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GlTestContext.h"

namespace tessel::test {

class TextureCacheDirectorTest : public GlTest {
protected:
    void SetUp() override {
        // The director made here destroys the configuration when it goes: start without one, so the
        // leak count balances.
        Configuration::destroyInstance();
        GlTest::SetUp();
    }
};

TEST_F(TextureCacheDirectorTest, PurgingStopsTheLoaderBeforeTheFileUtilitiesGoAndReleasesTheCache) {
    ScratchFolder folder("texturecache-director");
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(writePngFile(folder.file(tessel::joinText("f", i, ".png")), 64, 64,
                                 makeGradientRgba(64, 64, i), true));
    }
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
    Director* director = Director::getInstance();
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA8888)
        << "the default of \"tessel.x.texture.pixel_format_for_png\" is rgba8888";
    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache, nullptr);

    int answered = 0;
    for (int i = 0; i < kFiles; ++i) {
        cache->addImageAsync(folder.file(tessel::joinText("f", i, ".png")), [&](Texture2D*) { ++answered; });
    }
    // The loader is decoding (reading files through the file utilities) while the purge runs; stopping
    // it first is what keeps it off the file utilities the purge destroys. The sanitizer builds check it.
    director->purgeDirector();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(answered, 0) << "requests dropped by the purge are not answered";
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
}

} // namespace tessel::test
