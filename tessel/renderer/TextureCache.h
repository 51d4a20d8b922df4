// One texture per image file, keyed by the file's full path, loaded on the main thread or decoded on
// the one loader thread and turned into textures on the main thread by a per-frame pump.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"

namespace tessel {

class Image;
class Texture2D;

/// The director makes the one cache (Director::getTextureCache) and stops its thread and releases it
/// when it purges. Every operation runs on the main thread; only the decoding runs on the loader thread.
class TextureCache : public Ref {
public:
    /// Receives the texture of an asynchronous request, or null when the file could not be loaded.
    using TextureCallback = std::function<void(Texture2D*)>;

    /// Empty, with no loader thread.
    TextureCache();
    /// Releases every cached texture and drops the requests still pending (their callbacks never run).
    /// Stops the loader thread first when waitForQuit was not called.
    ~TextureCache() override;

    /// "<TextureCache | Number of textures = 3>"
    virtual std::string getDescription() const;

    /// The texture for the file, decoded and uploaded on first use and cached under its full path (the
    /// cache holds the one reference; the texture is not autoreleased). Null, logged, for a missing,
    /// undecodable or unuploadable file; nothing is cached then, so a later call tries again.
    Texture2D* addImage(const std::string& path);

    /// The texture cached under `key` as given, else one made from the decoded image and cached under
    /// `key` (autoreleased, one reference held by the cache). Null when the upload fails.
    Texture2D* addImage(Image* image, const std::string& key);

    /// Decodes the file on the loader thread; the callback (may be empty) runs on the main thread with
    /// the texture or null: at once for a cached or missing file, else from the pump, a per-frame update
    /// of the director's scheduler while requests are outstanding, in the order the requests were made.
    /// The pump runs after the action manager and before every other per-frame update, so an answer
    /// decoded by the start of a frame reaches its caller before the nodes' updates of that frame.
    virtual void addImageAsync(const std::string& path, const TextureCallback& callback);

    /// Drops the callbacks of the pending requests for that file; the files are still loaded and cached.
    virtual void unbindImageAsync(const std::string& path);
    /// Drops the callbacks of every pending request.
    virtual void unbindAllImageAsync();

    /// The texture cached under the key as given, else under its full path; null when neither exists.
    Texture2D* getTextureForKey(const std::string& key) const;

    /// The key of the first entry holding the texture, or an empty string.
    std::string getTextureFilePath(Texture2D* texture) const;

    /// Drops the cache's reference to the texture under the key (as given, else its full path); holders
    /// of the texture keep it alive.
    void removeTextureForKey(const std::string& key);

    /// Drops the cache's reference to every texture and empties the cache.
    void removeAllTextures();

    /// Asks the loader thread to end and waits for it; an image being decoded is finished first. The
    /// next asynchronous request starts a new thread.
    void waitForQuit();

    /// One line per cached texture ("\"key\" rc=1 id=3 256 x 256 @ 32 bpp => 256 KB") and a total line.
    std::string dumpDebugInfo() const;

    /// Records the whole-texture cap inset of a ".9.png" file on the texture; nothing for other paths.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

    /// Cached textures.
    size_t getTextureCount() const { return _textures.size(); }
    /// Asynchronous requests made and not yet answered.
    int getOutstandingRequestCount() const { return _asyncRefCount; }

    /// When on, the pump waits for the loader thread to finish every outstanding request before it
    /// answers, so each request is answered on a frame that does not depend on how fast the machine
    /// decodes: a run on a fixed frame step then repeats frame for frame. Off by default.
    void setAnswersWaitForLoads(bool wait) { _answersWaitForLoads = wait; }
    bool getAnswersWaitForLoads() const { return _answersWaitForLoads; }

private:
    struct AsyncStruct;

    // The loader thread's body.
    void loadImage();
    // The main-thread pump, a per-frame update of the director's scheduler while requests are outstanding.
    void addImageAsyncCallBack(float dt);
    // Drops every request still pending; after the loader thread stopped.
    void discardPendingRequests();

    std::thread* _loadingThread = nullptr;
    // Every request not yet answered, in the order made. Main thread only.
    std::deque<AsyncStruct*> _requestOrder;
    // Waiting for the loader thread; guarded by _requestMutex.
    std::deque<AsyncStruct*> _requestQueue;
    // Decoded, waiting for the main thread; guarded by _responseMutex.
    std::deque<AsyncStruct*> _responseQueue;
    // Guards _requestQueue and _needQuit. Never held together with _responseMutex.
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    // Signalled by the loader thread after each decoded image; waited on with _responseMutex.
    std::condition_variable _responseCondition;
    bool _needQuit = false;
    bool _answersWaitForLoads = false;
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace tessel
