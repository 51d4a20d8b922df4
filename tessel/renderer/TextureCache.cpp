#include "renderer/TextureCache.h"

#include <cstdio>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/MainThread.h"
#include "base/ResourceMisses.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"

namespace tessel {

// One asynchronous request. The main thread fills it completely before queueing it and reads the image
// only after taking it back from the response queue, so the two mutexes hand it over whole.
struct TextureCache::AsyncStruct {
    AsyncStruct(const std::string& path, const TextureCallback& cb) : filename(path), callback(cb) {}

    std::string filename;
    TextureCallback callback;
    Image image;
    bool loadSuccess = false;
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    // The thread may still hold a request: stop it before anything it touches goes.
    waitForQuit();
    discardPendingRequests();
    for (auto& entry : _textures) {
        TS_SAFE_RELEASE(entry.second);
    }
    _textures.clear();
}

std::string TextureCache::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureCache | Number of textures = %d>",
                  static_cast<int>(_textures.size()));
    return text;
}

// --- Synchronous loads ---------------------------------------------------------------------------------

Texture2D* TextureCache::addImage(const std::string& path) {
    TS_ASSERT_MAIN_THREAD();
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("texturecache: no file '%s'", path.c_str());
        ResourceMisses::note(ResourceKind::File, path);
        return nullptr;
    }
    auto it = _textures.find(fullPath);
    if (it != _textures.end() && it->second != nullptr) {
        return it->second;
    }

    auto* image = new (std::nothrow) Image();
    // The path is resolved already: read it as it stands rather than search for it again.
    if (image == nullptr || !image->initWithImageFileThreadSafe(fullPath)) {
        // The image logged why it could not decode.
        TS_SAFE_RELEASE(image);
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr || !texture->initWithImage(image)) {
        // Not cached: a later request tries again.
        log("texturecache: '%s' could not be made into a texture", fullPath.c_str());
        TS_SAFE_RELEASE(texture);
        image->release();
        return nullptr;
    }
    // The cache keeps the creation reference.
    _textures[fullPath] = texture;
    parseNinePatchImage(image, texture, path);
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end() && it->second != nullptr) {
        return it->second;
    }
    TS_FAIL_IF(image == nullptr, nullptr, "texturecache: no image for '%s'", key.c_str());
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr || !texture->initWithImage(image)) {
        log("texturecache: the image for '%s' could not be made into a texture", key.c_str());
        TS_SAFE_RELEASE(texture);
        return nullptr;
    }
    _textures[key] = texture;
    texture->retain();
    texture->autorelease();
    return texture;
}

// --- Asynchronous loads --------------------------------------------------------------------------------

void TextureCache::addImageAsync(const std::string& path, const TextureCallback& callback) {
    TS_ASSERT_MAIN_THREAD();
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(path);

    auto it = _textures.find(fullPath);
    if (!fullPath.empty() && it != _textures.end() && it->second != nullptr) {
        if (callback) {
            callback(it->second);
        }
        return;
    }
    if (fullPath.empty() || !fileUtils->isFileExist(fullPath)) {
        log("texturecache: no file '%s'", path.c_str());
        ResourceMisses::note(ResourceKind::File, path);
        if (callback) {
            callback(nullptr);
        }
        return;
    }

    if (_loadingThread == nullptr) {
        // Cleared before the thread starts: the thread reads it from its first instant.
        {
            std::lock_guard<std::mutex> lock(_requestMutex);
            _needQuit = false;
        }
        _loadingThread = new std::thread(&TextureCache::loadImage, this);
    }

    if (_asyncRefCount == 0) {
        // A per-frame update before every node's: an image decoded while the last frame was drawn is
        // answered before the nodes step, so a node that waits for it goes on in this frame, not the next.
        Director::getInstance()->getScheduler()->schedulePerFrame(
            [this](float dt) { addImageAsyncCallBack(dt); }, this, Scheduler::kPriorityNonSystemMin, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(fullPath, callback);
    _requestOrder.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate is tested again after each wake-up, so no request or quit is missed.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            if (_needQuit) {
                break;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            _responseQueue.push_back(request);
        }
        _responseCondition.notify_one();
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    if (_answersWaitForLoads && _loadingThread != nullptr) {
        // Every outstanding request is in the request order, and only this thread shortens it.
        const size_t outstanding = _requestOrder.size();
        std::unique_lock<std::mutex> lock(_responseMutex);
        _responseCondition.wait(lock, [this, outstanding] { return _responseQueue.size() >= outstanding; });
    }
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty()) {
                break;
            }
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // One loader thread answers in request order, so this is the front of the order as well.
        TS_ASSERT(!_requestOrder.empty() && _requestOrder.front() == request,
                  "texturecache: response out of request order");
        if (!_requestOrder.empty() && _requestOrder.front() == request) {
            _requestOrder.pop_front();
        } else {
            std::erase(_requestOrder, request);
        }

        Texture2D* texture = nullptr;
        auto it = _textures.find(request->filename);
        if (it != _textures.end() && it->second != nullptr) {
            // An earlier request for the same file won.
            texture = it->second;
        } else if (request->loadSuccess) {
            texture = new (std::nothrow) Texture2D();
            if (texture != nullptr && texture->initWithImage(&request->image)) {
                parseNinePatchImage(&request->image, texture, request->filename);
                _textures[request->filename] = texture;
                texture->retain();
                texture->autorelease();
            } else {
                log("texturecache: '%s' could not be made into a texture", request->filename.c_str());
                TS_SAFE_RELEASE(texture);
                texture = nullptr;
            }
        }

        if (request->callback) {
            request->callback(texture);
        }
        delete request;
        --_asyncRefCount;
    }
    if (_asyncRefCount == 0) {
        Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    }
}

void TextureCache::unbindImageAsync(const std::string& path) {
    if (_requestOrder.empty()) {
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    for (AsyncStruct* request : _requestOrder) {
        if (request->filename == fullPath) {
            request->callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* request : _requestOrder) {
        request->callback = nullptr;
    }
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread != nullptr) {
        if (_loadingThread->joinable()) {
            _loadingThread->join();
        }
        // Forgotten once joined, so that a later request starts a thread that serves it.
        delete _loadingThread;
        _loadingThread = nullptr;
    }
}

void TextureCache::discardPendingRequests() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.clear();
    }
    // Every unanswered request is in the order, whichever queue it was in.
    for (AsyncStruct* request : _requestOrder) {
        delete request;
    }
    _requestOrder.clear();
    if (_asyncRefCount > 0) {
        _asyncRefCount = 0;
        if (Director* director = Director::getInstanceIfExists(); director && director->getScheduler()) {
            director->getScheduler()->unscheduleUpdate(this);
        }
    }
}

// --- Lookup and removal --------------------------------------------------------------------------------

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return it != _textures.end() ? it->second : nullptr;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture) {
            return entry.first;
        }
    }
    return std::string();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    if (it != _textures.end()) {
        TS_SAFE_RELEASE(it->second);
        _textures.erase(it);
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) {
        TS_SAFE_RELEASE(entry.second);
    }
    _textures.clear();
}

// --- Nine-patch and listing ----------------------------------------------------------------------------

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (image == nullptr || texture == nullptr || !NinePatchImageParser::isNinePatchImage(path)) {
        return;
    }
    // The border is read as 4-byte pixels; a greyscale or RGB file keeps no inset rather than a wrong one.
    if (image->getRenderFormat() != PixelFormat::RGBA8888) {
        log("texturecache: nine-patch '%s' decodes to pixel format %d, not RGBA8888: no cap inset recorded",
            path.c_str(), static_cast<int>(image->getRenderFormat()));
        return;
    }
    const NinePatchImageParser parser(
        image,
        Rect(0.0f, 0.0f, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
        false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

std::string TextureCache::dumpDebugInfo() const {
    std::string text;
    uint32_t totalBytes = 0;
    char line[4096];
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        if (texture == nullptr) {
            continue;
        }
        const uint32_t bitsPerPixel = texture->getBitsPerPixelForFormat();
        // Unsigned 32-bit arithmetic, as the listing has always counted.
        const uint32_t bytes =
            uint32_t(texture->getPixelsWide()) * uint32_t(texture->getPixelsHigh()) * bitsPerPixel / 8;
        totalBytes += bytes;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bitsPerPixel),
                      static_cast<unsigned long>(bytes / 1024));
        text += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    text += line;
    return text;
}

} // namespace tessel
