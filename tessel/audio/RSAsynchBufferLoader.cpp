/*
 * Feeds a list of load requests to the sound engine one after another on a worker thread,
 * reporting progress through the engine and completion through a notification. The owner calls
 * start once and may poll isDone; join or the destructor waits for the worker.
 */
#include "audio/RSAsynchBufferLoader.h"

#include "audio/RSAudioConfig.h"
#include "audio/RSNotificationCenter.h"
#include "audio/RSSoundEngine.h"
#include "base/Log.h"

namespace Resonar {

RSAsynchBufferLoader::RSAsynchBufferLoader(std::vector<RSBufferLoadRequest> requests, RSSoundEngine* engine)
    : _requests(std::move(requests)), _engine(engine) {}

RSAsynchBufferLoader::~RSAsynchBufferLoader() {
    join();
}

void RSAsynchBufferLoader::start() {
    _thread = std::thread([this] {
        main();
        // Set last, so a true isDone means the completion notification has already been posted.
        _done.store(true);
    });
}

void RSAsynchBufferLoader::join() {
    if (_thread.joinable()) {
        _thread.join();
    }
}

void RSAsynchBufferLoader::main() {
    _engine->setAsynchLoadProgress(0.0f);
    if (!_requests.empty()) {
        const float step = 1.0f / static_cast<float>(_requests.size());
        for (const RSBufferLoadRequest& request : _requests) {
            if (request.filePath.empty() || request.filePath[0] != '/') {
                // Not found on the main thread; the file utilities must not search on this one.
                tessel::log("audio: cannot read sound file '%s'", request.filePath.c_str());
                _engine->loadBufferFromData(request.soundId, nullptr, 0, 0, 0);
            } else {
                _engine->loadBuffer(request.soundId, request.filePath);
            }
            _engine->setAsynchLoadProgress(_engine->getAsynchLoadProgress() + step);
        }
    }
    // With three requests the step is a rounded 1/3 and the sum may miss 1, so the end value is
    // set outright, also for an empty list.
    _engine->setAsynchLoadProgress(1.0f);
    RSNotificationCenter::getDefaultCenter()->postNotification(kRSNAsynchLoadComplete);
}

} // namespace Resonar
