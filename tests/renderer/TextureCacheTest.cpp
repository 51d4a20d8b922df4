// The texture cache over PNG files the tests write: one texture per path, removal, asynchronous loads
// answered on the main thread in request order through the director's scheduler, unbinding, the listing
// and the nine-patch borders.
#include "renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DrawTestSupport.h"
#include "TextureTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

using Bytes = std::vector<uint8_t>;

// An RGBA image whose top row is transparent but for an opaque run [hs, he), and whose left column is
// transparent but for [vs, ve); everything else opaque grey.
Bytes ninePatchPixels(int width, int height, int hs, int he, int vs, int ve) {
    Bytes pixels(size_t(width) * size_t(height) * 4, 128);
    // Alpha is the fourth byte of a pixel, hence the + 3. Only alpha changes here; the colour
    // bytes keep their fill value.
    for (int x = 0; x < width; ++x) {
        pixels[size_t(x) * 4 + 3] = (x >= hs && x < he) ? 255 : 0;
    }
    // Runs after the top row, so the shared corner pixel (0, 0) gets its alpha from vs and ve
    // alone. With width 20, the alpha of row 3 is at byte 3 * 20 * 4 + 3 = 243.
    for (int y = 0; y < height; ++y) {
        pixels[size_t(y) * size_t(width) * 4 + 3] = (y >= vs && y < ve) ? 255 : 0;
    }
    return pixels;
}

} // namespace

// Gives each test a cache and a scratch folder of its own. The default pixel format and the search
// paths are process-wide, so SetUp saves them before changing them and TearDown puts them back; a
// test may therefore use short relative names without affecting the next one.
class TextureCacheTest : public DrawTest {
protected:
    static void SetUpTestSuite() {
        DrawTest::SetUpTestSuite();
        // Makes the file utilities before the first test, so that the long-lived instance does not
        // first appear between one test's SetUp and TearDown.
        FileUtils::getInstance();
    }

    void SetUp() override {
        DrawTest::SetUp();
        // Must be read before the next line overwrites it; the same holds for the search paths
        // below.
        _savedDefault = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
        _savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        // With the scratch folder as the search path, a relative name such as "a.png" resolves to
        // the file this test wrote.
        FileUtils::getInstance()->setSearchPaths({_folder.path()});
        // The reference that comes with new belongs to the fixture and is given back in TearDown.
        _cache = new TextureCache();
    }

    void TearDown() override {
        // The cache goes first, while the rest of the fixture still stands: its destructor joins
        // the loader thread, and its textures need the GL side that DrawTest::TearDown takes down
        // last.
        _cache->release();
        FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
        Texture2D::setDefaultAlphaPixelFormat(_savedDefault);
        DrawTest::TearDown();
    }

    // Writes an 8 x 8 RGBA PNG into the scratch folder; returns its full path.
    std::string writeImage(const std::string& name, int seed = 0, int side = 8) {
        const std::string path = _folder.file(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a string. The path is returned even when the write failed; the test is
        // then already marked as failed.
        EXPECT_TRUE(writePngFile(path, side, side, makeGradientRgba(side, side, seed), true)) << path;
        return path;
    }

    // Runs the director's scheduler, as frames do, until the cache has no request left; bounded, so a
    // lost response fails the test instead of hanging it.
    bool pumpUntilAnswered() {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        // A steady clock, so that a change of the system time can neither shorten nor stretch the
        // wait. The limit is looked at between updates only: an update that blocks is not cut
        // short.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (_cache->getOutstandingRequestCount() > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Callbacks run inside this call, on the calling thread. A test may therefore let them
            // write to its locals without a lock.
            scheduler->update(1.0f / 60.0f);
            // Leaves the loader thread time to decode instead of spinning on the count.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Initialised with the fixture object, which gtest makes anew for each test, so the folder
    // exists before SetUp uses it and outlives TearDown.
    ScratchFolder _folder{"texturecache"};
    TextureCache* _cache = nullptr;

private:
    Texture2D::PixelFormat _savedDefault = Texture2D::PixelFormat::AUTO;
    std::vector<std::string> _savedSearchPaths;
};

TEST_F(TextureCacheTest, KeepsOneTexturePerFullPath) {
    const std::string fullPath = writeImage("a.png");
    Texture2D* byFullPath = _cache->addImage(fullPath);
    ASSERT_NE(byFullPath, nullptr);
    // The count is read after a frame has ended, when autoreleased references have been dropped,
    // so what remains is what somebody really holds.
    endFrame();
    EXPECT_EQ(byFullPath->getReferenceCount(), 1u) << "the cache holds the only reference; not autoreleased";
    EXPECT_EQ(_cache->addImage("a.png"), byFullPath) << "the relative name resolves to the same entry";
    EXPECT_EQ(_cache->getTextureForKey("a.png"), byFullPath);
    EXPECT_EQ(_cache->getTextureForKey(fullPath), byFullPath);
    EXPECT_EQ(_cache->getTextureFilePath(byFullPath), fullPath);
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");
    EXPECT_EQ(byFullPath->getPixelsWide(), 8);

    byFullPath->retain(); // as a sprite holds it
    // The count goes from 2 to 1 here, as the cache drops its reference. Without the retain above,
    // the checks below would use a destroyed texture.
    _cache->removeTextureForKey("a.png");
    EXPECT_EQ(_cache->getTextureForKey(fullPath), nullptr) << "removed by its relative name";
    // A texture the cache no longer holds has no path: the lookup gives an empty string, not the
    // old one.
    EXPECT_EQ(_cache->getTextureFilePath(byFullPath), "");
    EXPECT_EQ(byFullPath->getReferenceCount(), 1u) << "holders keep the texture alive";
    byFullPath->release();

    writeImage("b.png");
    writeImage("c.png");
    ASSERT_NE(_cache->addImage("b.png"), nullptr);
    ASSERT_NE(_cache->addImage("c.png"), nullptr);
    // Two and not three, since a.png was removed above.
    EXPECT_EQ(_cache->getTextureCount(), 2u);
    _cache->removeAllTextures();
    EXPECT_EQ(_cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, GivesNullAndCachesNothingForFilesItCannotLoad) {
    // Starts with the PNG signature but has no valid chunk after it, so the file is found and
    // looks like a PNG, yet fails in decoding.
    ASSERT_TRUE(writeFileBytes(_folder.file("broken.png"), "\x89PNG\r\n\x1a\nnot really"));
    struct Row {
        const char* name;
        std::string path;
        const char* logged;
    };
    // The third column is a piece of the expected log line. A missing relative name is checked
    // with its full message, the other two only for the file name.
    const Row rows[] = {
        {"a missing relative name", "missing.png", "texturecache: no file 'missing.png'"},
        {"a missing absolute path", _folder.file("missing.png"), "missing.png"},
        {"a corrupt PNG", "broken.png", "broken.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so that a line logged for one row cannot satisfy the check of
        // the next.
        LogCapture capture;
        EXPECT_EQ(_cache->addImage(row.path), nullptr);
        EXPECT_TRUE(capture.sawLineContaining(row.logged));
        EXPECT_EQ(_cache->getTextureCount(), 0u);
    }
}

TEST_F(TextureCacheTest, CachesADecodedImageUnderItsKeyAndReleasesATextureThatFailed) {
    // 256 * 256 pixels of 4 bytes are 262144 bytes: the 256 KB, or 0.25 MB, that the listing below
    // must report.
    const Bytes pixels(256 * 256 * 4, 200);
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), int64_t(pixels.size()), 256, 256, 8, false));
    Texture2D* texture = _cache->addImage(&image, "/generated/panel");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 2u) << "the cache's reference and an autoreleased one";
    // A null image is fine only because the key is already cached: the lookup comes before any use
    // of the image.
    EXPECT_EQ(_cache->addImage(nullptr, "/generated/panel"), texture)
        << "the key wins, the image is not read";

    // No frame has ended since the texture was added, so the autoreleased reference still counts
    // and the listing shows rc=2.
    const std::string listing = _cache->dumpDebugInfo();
    EXPECT_NE(listing.find(tessel::joinText("\"/generated/panel\" rc=2 id=", texture->getName(),
                                            " 256 x 256 @ 32 bpp => 256 KB\n")),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("TextureCache dumpDebugInfo: 1 textures, for 256 KB (0.25 MB)\n"),
              std::string::npos)
        << listing;

    // A configuration that has not surveyed the GPU allows no texture size: the upload is refused, and
    // the refused texture must be neither returned nor cached.
    Configuration::destroyInstance();
    Configuration::getInstance();
    {
        LogCapture capture;
        EXPECT_EQ(_cache->addImage(&image, "/generated/refused"), nullptr);
        EXPECT_TRUE(capture.sawLineContaining("could not be made into a texture"));
        // The same refusal through the overload that loads from a path, which has a texture of its
        // own to let go of.
        writeImage("refused.png");
        EXPECT_EQ(_cache->addImage("refused.png"), nullptr);
    }
    EXPECT_EQ(_cache->getTextureForKey("/generated/refused"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("refused.png"), nullptr);
    // The one entry left is "/generated/panel", cached before the configuration was replaced.
    EXPECT_EQ(_cache->getTextureCount(), 1u);
    Configuration::destroyInstance();
    // Surveying the GPU makes uploads possible again, for the check below and for the tests that
    // follow in this process.
    Configuration::getInstance()->gatherGPUInfo();
    EXPECT_NE(_cache->addImage("refused.png"), nullptr)
        << "nothing was cached, so a later request tries again";
}

TEST_F(TextureCacheTest, AnswersFiftyAsynchronousRequestsOnTheMainThreadInRequestOrder) {
    constexpr int kRequests = 50;
    std::vector<std::string> names;
    for (int i = 0; i < kRequests; ++i) {
        names.push_back(tessel::joinText("async", i, ".png"));
        // Sides run through 4, 5, 6, 7, 8 and start over, so file 7 is 4 + 7 % 5 = 6 pixels wide.
        // The width check further down can thus notice pixels that went to the wrong request.
        writeImage(names.back(), i, 4 + i % 5);
    }
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> answered;
    // Sized in advance, so each callback can store at its own index whatever the order of the
    // answers.
    std::vector<Texture2D*> textures(kRequests, nullptr);
    bool allOnMainThread = true;
    for (int i = 0; i < kRequests; ++i) {
        // The index is captured by value because the callback runs after the loop has moved on;
        // the locals taken by reference are still alive while the pump runs.
        _cache->addImageAsync(names[i], [&, i](Texture2D* texture) {
            answered.push_back(i);
            textures[i] = texture;
            allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
        });
    }
    EXPECT_TRUE(answered.empty()) << "nothing is answered before the scheduler runs";
    EXPECT_EQ(_cache->getOutstandingRequestCount(), kRequests);
    ASSERT_TRUE(pumpUntilAnswered()) << answered.size() << " of " << kRequests << " answered";

    std::vector<int> inOrder(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        inOrder[i] = i;
    }
    // Comparing the whole list catches a lost, a repeated and a misplaced answer alike.
    EXPECT_EQ(answered, inOrder);
    EXPECT_TRUE(allOnMainThread);
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(textures[i], nullptr);
        EXPECT_EQ(_cache->getTextureForKey(names[i]), textures[i]);
        EXPECT_EQ(textures[i]->getPixelsWide(), 4 + i % 5);
    }
    EXPECT_EQ(_cache->getTextureCount(), size_t(kRequests));

    // The decoded pixels reached GL: the first file's bottom-left texel is its first row's first pixel.
    textures[0]->setAliasTexParameters();
    {
        const Bytes expected = makeGradientRgba(4, 4, 0);
        Texture2D* first = textures[0];
        glClear(GL_COLOR_BUFFER_BIT);
        const TexturedQuad quad = makeQuad(0, 0, 16, 16, ColorRGBA::WHITE);
        struct ViewRenderer : Renderer {
            ViewRenderer() { initGLView(); }
        } renderer;
        QuadCommand command;
        // Blending is off, so the texel replaces the cleared colour and can be compared exactly.
        command.init(0, first->getName(), texturedState(), BlendFunc::DISABLE, &quad, 1, Mat4(), 0);
        renderer.addCommand(&command);
        renderer.render();
        // Packs the four bytes as 0xRRGGBBAA, red highest, to match what pixelAt returns.
        const uint32_t texel0 = uint32_t(expected[0]) << 24 | uint32_t(expected[1]) << 16 |
                                uint32_t(expected[2]) << 8 | expected[3];
        EXPECT_EQ(pixelAt(1, 1), texel0);
    }
}

// A run on a fixed frame step needs each answer on a frame that does not depend on decoding speed: with
// the switch on, the pump's first run after the requests answers all of them, however large the images.
// The pump runs before the other per-frame updates, so a node that waits for an answer sees it in the
// frame it arrives in, and a request that node makes then is answered in the next frame.
TEST_F(TextureCacheTest, WaitingForLoadsAnswersEveryEarlierRequestBeforeTheNodesOfTheNextFrame) {
    _cache->setAnswersWaitForLoads(true);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> answered;
    // A node's per-frame update, at the default priority: what it saw of the answers, frame by frame.
    std::vector<size_t> seenByNode;
    // Its value is not used; its address identifies the scheduled update, both here and when it is
    // unscheduled.
    int nodeTarget = 0;
    scheduler->schedulePerFrame([&](float) { seenByNode.push_back(answered.size()); }, &nodeTarget, 0, false);
    // Removes the update however the test ends, also when an ASSERT returns early. Declared after
    // the locals the update refers to, it is destroyed before them, so the scheduler cannot call a
    // lambda whose captures are gone.
    struct Unschedule {
        Scheduler* scheduler;
        void* target;
        ~Unschedule() { scheduler->unscheduleUpdate(target); }
    } unschedule{scheduler, &nodeTarget};
    for (int i = 0; i < 6; ++i) {
        const std::string name = tessel::joinText("wait", i, ".png");
        // Large and small files alternate: request 0 has 512 x 512 pixels to decode, request 1
        // only 4 x 4. The order of the answers must not follow the decoding time.
        writeImage(name, i, i % 2 == 0 ? 512 : 4);
        _cache->addImageAsync(name, [&answered, i](Texture2D* texture) {
            // A failed load adds nothing, so it shows up as a missing number in the comparison.
            if (texture) {
                answered.push_back(i);
            }
        });
    }
    // A single update with no sleep around it: all six answers can arrive only if the pump itself
    // waits for the loader.
    scheduler->update(1.0f / 60.0f);
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // One entry, because one frame has run, and its value is 6: the answers were in before the
    // node's update was called.
    EXPECT_EQ(seenByNode, std::vector<size_t>{6});
    EXPECT_EQ(_cache->getOutstandingRequestCount(), 0);

    // A request made from an answer waits for the pump's next run, as any new request does.
    writeImage("later.png", 9, 256);
    // wait0.png is already cached, so its callback runs inside this call and queues later.png
    // before the call returns. That is why one request is outstanding right after it, while the
    // answers still number six.
    _cache->addImageAsync("wait0.png", [&](Texture2D*) {
        _cache->addImageAsync("later.png",
                              [&answered](Texture2D* texture) { answered.push_back(texture ? 9 : -1); });
    });
    EXPECT_EQ(answered.size(), 6u);
    EXPECT_EQ(_cache->getOutstandingRequestCount(), 1);
    scheduler->update(1.0f / 60.0f);
    ASSERT_EQ(answered.size(), 7u);
    EXPECT_EQ(answered.back(), 9);
    // The node sees the seventh answer in the very frame that delivered it.
    EXPECT_EQ(seenByNode.back(), 7u);
    EXPECT_EQ(_cache->getOutstandingRequestCount(), 0);
}

TEST_F(TextureCacheTest, AnswersCachedAndMissingFilesAtOnceAndSharesOneTextureBetweenTwoRequests) {
    const std::string cachedPath = writeImage("cached.png");
    // Loaded synchronously first, so that the asynchronous request below finds the texture in the
    // cache.
    Texture2D* cached = _cache->addImage(cachedPath);
    ASSERT_NE(cached, nullptr);

    std::vector<std::string> events;
    Texture2D* received = nullptr;
    _cache->addImageAsync("cached.png", [&](Texture2D* texture) {
        events.push_back("cached");
        received = texture;
    });
    // Marks the moment the call came back. Its place in the list, after "cached", proves that the
    // callback ran within addImageAsync and not in a later update.
    events.push_back("returned");
    EXPECT_EQ(received, cached);
    {
        LogCapture capture;
        _cache->addImageAsync("missing.png", [&](Texture2D* texture) {
            events.push_back(texture ? "missing: texture" : "missing: null");
        });
        EXPECT_TRUE(capture.sawLineContaining("no file 'missing.png'"));
    }
    events.push_back("returned");
    EXPECT_EQ(events, (std::vector<std::string>{"cached", "returned", "missing: null", "returned"}));
    EXPECT_EQ(_cache->getOutstandingRequestCount(), 0) << "neither needed the loader";

    writeImage("twice.png");
    ASSERT_TRUE(writeFileBytes(_folder.file("broken.png"), "\x89PNG\r\n\x1a\nbroken"));
    Texture2D* first = nullptr;
    Texture2D* second = nullptr;
    bool brokenAnswered = false;
    // A non-null marker that is not dereferenced: it lets the test tell an answer of null from a
    // pointer the callback did not touch.
    Texture2D* broken = reinterpret_cast<Texture2D*>(1);
    // Both requests for twice.png are made before any update, so neither finds it cached. The
    // broken file between them also shows that a failure does not hold up the request behind it.
    _cache->addImageAsync("twice.png", [&](Texture2D* texture) { first = texture; });
    _cache->addImageAsync("broken.png", [&](Texture2D* texture) {
        brokenAnswered = true;
        broken = texture;
    });
    _cache->addImageAsync("twice.png", [&](Texture2D* texture) { second = texture; });
    {
        LogCapture capture;
        ASSERT_TRUE(pumpUntilAnswered());
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first) << "the second response finds the first one's texture";
    EXPECT_TRUE(brokenAnswered);
    EXPECT_EQ(broken, nullptr) << "a file that does not decode is answered with null";
    EXPECT_EQ(_cache->getTextureForKey("broken.png"), nullptr);
    // cached.png and twice.png; the broken file leaves no entry.
    EXPECT_EQ(_cache->getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, UnboundRequestsAreStillLoadedButNotAnswered) {
    for (const char* name : {"u0.png", "u1.png", "u2.png", "u3.png"}) {
        writeImage(name);
    }
    std::vector<std::string> answered;
    // The name is copied into the callback, since the argument is gone by the time it runs; the
    // list is shared by reference.
    auto answer = [&answered](const std::string& name) {
        return [&answered, name](Texture2D*) { answered.push_back(name); };
    };
    _cache->addImageAsync("u0.png", answer("u0"));
    _cache->addImageAsync("u1.png", answer("u1"));
    _cache->addImageAsync("u1.png", answer("u1 again"));
    _cache->addImageAsync("u2.png", answer("u2"));
    // Unbinding goes by file, so it silences both requests for u1.png and leaves u0 and u2 alone.
    _cache->unbindImageAsync("u1.png");
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(answered, (std::vector<std::string>{"u0", "u2"}));
    EXPECT_NE(_cache->getTextureForKey("u1.png"), nullptr) << "the unbound file is cached all the same";

    answered.clear();
    _cache->addImageAsync("u3.png", answer("u3"));
    // Empties the cache of u0, u1 and u2. Otherwise the next request for u0.png would be answered
    // at once from the cache, before it could be unbound.
    _cache->removeAllTextures();
    _cache->addImageAsync("u0.png", answer("u0"));
    _cache->unbindAllImageAsync();
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_TRUE(answered.empty());
    // u3 and u0: clearing the textures did not cancel the pending u3 request, and unbinding did
    // not stop either load.
    EXPECT_EQ(_cache->getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, StopsItsThreadAndDropsPendingRequestsWithoutAnsweringThem) {
    writeImage("p0.png");
    writeImage("p1.png");
    int answered = 0;
    _cache->addImageAsync("p0.png", [&](Texture2D*) { ++answered; });
    // No update has run yet, so p0 is unanswered however far the thread had got with it.
    _cache->waitForQuit();
    // A request after the stop starts a new thread, so it is answered like any other.
    _cache->addImageAsync("p1.png", [&](Texture2D*) { ++answered; });
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(answered, 2) << "the request left by the stopped thread is served by the new one";

    // Released with requests in flight: the destructor joins the thread and deletes the requests; the
    // fixture's leak check sees every decoded image go.
    auto* busy = new TextureCache();
    bool called = false;
    for (int i = 0; i < 10; ++i) {
        busy->addImageAsync("p0.png", [&](Texture2D*) { called = true; });
    }
    busy->release();
    // Runs the scheduler once more to show that nothing of the destroyed cache is still called
    // from it.
    Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    EXPECT_FALSE(called);
}

TEST_F(TextureCacheTest, RecordsTheBorderOfNinePatchFilesAsTheWholeTextureInset) {
    // Opaque runs of 5 to 15 along the top and 3 to 8 down the left, ends excluded: the inset is x
    // 5, y 3, width 15 - 5 = 10, height 8 - 3 = 5.
    const Bytes pixels = ninePatchPixels(20, 12, 5, 15, 3, 8);
    ASSERT_TRUE(writePngFile(_folder.file("button.9.png"), 20, 12, pixels, true));
    // The same pixels under a plain name, so that only the name can account for the different
    // result.
    ASSERT_TRUE(writePngFile(_folder.file("button.png"), 20, 12, pixels, true));
    Texture2D* ninePatch = _cache->addImage("button.9.png");
    ASSERT_NE(ninePatch, nullptr);
    ASSERT_TRUE(ninePatch->isContain9PatchInfo());
    const Rect inset = ninePatch->getSpriteFrameCapInset(nullptr);
    EXPECT_TRUE(inset.equals(Rect(5, 3, 10, 5)))
        << inset.origin.x << ", " << inset.origin.y << ", " << inset.size.width << ", " << inset.size.height;
    Texture2D* plain = _cache->addImage("button.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isContain9PatchInfo()) << "a plain .png carries no inset";

    // The asynchronous path records it too.
    _cache->removeAllTextures();
    Texture2D* loaded = nullptr;
    _cache->addImageAsync("button.9.png", [&](Texture2D* texture) { loaded = texture; });
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isContain9PatchInfo());

    // An RGB nine-patch is not read as 4-byte pixels.
    const Bytes rgb(6 * 6 * 3, 0);
    ASSERT_TRUE(writePngFile(_folder.file("rgb.9.png"), 6, 6, rgb, false));
    LogCapture capture;
    Texture2D* rgbPatch = _cache->addImage("rgb.9.png");
    // The texture itself is still made and cached; only the inset is left out.
    ASSERT_NE(rgbPatch, nullptr);
    EXPECT_TRUE(capture.sawLineContaining("not RGBA8888: no cap inset recorded"));
    EXPECT_FALSE(rgbPatch->isContain9PatchInfo());
}

TEST(NinePatchImageParser, RecognisesNinePatchNames) {
    struct Row {
        const char* path;
        bool ninePatch;
    };
    // A match needs something before the suffix, the suffix in lower case, and nothing after it.
    const Row rows[] = {{"a.9.png", true},  {"ui/panel.9.png", true}, {".9.png", false},
                        {"a.9.PNG", false}, {"a.png", false},         {"a.9.png.bak", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(NinePatchImageParser::isNinePatchImage(row.path), row.ninePatch);
    }
}

TEST(NinePatchImageParser, ReadsNormalAndRotatedFramesAndRefusesFramesOutsideTheImage) {
    // 4 x 6 pixels. Top row alpha 0, 255, 255, 0; column 3 alpha 0, 0, 255, 255, 255, 0 from the top.
    Bytes pixels(4 * 6 * 4, 0);
    // Returns a reference, so the lines below can assign through it. Pixel (3, 4) has its alpha at
    // byte (4 * 4 + 3) * 4 + 3 = 79.
    auto alpha = [&pixels](int x, int y) -> uint8_t& { return pixels[(size_t(y) * 4 + size_t(x)) * 4 + 3]; };
    alpha(1, 0) = alpha(2, 0) = 255;
    alpha(3, 2) = alpha(3, 3) = alpha(3, 4) = 255;
    alpha(0, 1) = alpha(0, 2) = 255; // left column: run from 1 to 3
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), int64_t(pixels.size()), 4, 6, 8, false));

    struct Row {
        const char* name;
        Rect frame;
        bool rotated;
        Rect expected;
    };
    // For the rotated row, H is the frame's height, 4. With hs 1, he 3, vs 2 and ve 5 the inset is
    // (5, 4 - 3, 5 - 2, 3 - 1) = (5, 1, 3, 2).
    const Row rows[] = {
        // Top run (1, 3), left run (1, 3).
        {"the whole image", Rect(0, 0, 4, 6), false, Rect(1, 1, 2, 2)},
        // A frame of 6 x 4 lying on its side: top row over 4 pixels gives (1, 3); its last column (x 3)
        // over 6 pixels gives (2, 5): (ve, H - he, ve - vs, he - hs).
        {"a rotated frame", Rect(0, 0, 6, 4), true, Rect(5, 1, 3, 2)},
        // Row 5 is all transparent: no opaque step, the pair stays (0, 0).
        {"a border without an opaque pixel", Rect(0, 5, 4, 1), false, Rect(0, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NinePatchImageParser parser(&image, row.frame, row.rotated);
        const Rect inset = parser.parseCapInset();
        EXPECT_TRUE(inset.equals(row.expected)) << inset.origin.x << ", " << inset.origin.y << ", "
                                                << inset.size.width << ", " << inset.size.height;
    }

    LogCapture capture;
    NinePatchImageParser parser;
    EXPECT_TRUE(parser.parseCapInset().equals(Rect::ZERO)) << "no image";
    // Starts at x 2 and is 4 wide, so it ends at 6 in an image 4 pixels wide.
    parser.setSpriteFrameInfo(&image, Rect(2, 0, 4, 6), false);
    EXPECT_TRUE(parser.parseCapInset().equals(Rect::ZERO));
    EXPECT_TRUE(capture.sawLineContaining("lies outside"));
    // Turned on its side the frame covers 4 columns, which fit, and 7 rows, which do not. It is
    // refused only if the check swaps width and height.
    parser.setSpriteFrameInfo(&image, Rect(0, 0, 7, 4), true);
    EXPECT_TRUE(parser.parseCapInset().equals(Rect::ZERO)) << "rotated, 7 rows tall in a 6-row image";

    ScratchFolder folder("ninepatch");
    ASSERT_TRUE(writePngFile(folder.file("rgb.png"), 4, 6, Bytes(4 * 6 * 3, 255), false));
    Image rgb;
    ASSERT_TRUE(rgb.initWithImageFile(folder.file("rgb.png")));
    // The frame is exactly the image, so the bounds check passes and the pixel format alone leads
    // to the zero inset.
    parser.setSpriteFrameInfo(&rgb, Rect(0, 0, 4, 6), false);
    EXPECT_TRUE(parser.parseCapInset().equals(Rect::ZERO));
    EXPECT_TRUE(capture.sawLineContaining("not RGBA8888: no cap inset read"));
}

TEST_F(TextureCacheTest, TheDirectorOwnsACacheWhoseRequestsItsSchedulerAnswers) {
    TextureCache* shared = Director::getInstance()->getTextureCache();
    ASSERT_NE(shared, nullptr);
    writeImage("director.png");
    Texture2D* received = nullptr;
    shared->addImageAsync("director.png", [&](Texture2D* texture) { received = texture; });
    // Waits with a loop of its own because pumpUntilAnswered watches the fixture's cache, not the
    // director's. On a timeout the loop just ends, and the null check below reports it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shared->getOutstandingRequestCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(shared->getTextureForKey("director.png"), received);
    // The director's cache is not released by TearDown, so the test empties it itself rather than
    // leave its texture behind.
    shared->removeAllTextures();
}

} // namespace tessel::test
