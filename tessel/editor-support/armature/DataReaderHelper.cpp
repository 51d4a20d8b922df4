// The file step shared by the three forms (read once, dispatch by extension) and the two passes over
// key frames that older files need. The forms themselves are in DataReaderHelperJson.cpp,
// DataReaderHelperXml.cpp and DataReaderHelperBinary.cpp.
#include "editor-support/armature/DataReaderHelper.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numbers>

#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "editor-support/armature/ArmatureNumbers.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "platform/FileUtils.h"

namespace mosaic {

namespace {

// Moves earlier by a whole turn towards later when the two are more than half a turn apart.
void bringWithinHalfTurn(float later, float& earlier) {
    // Angles are in radians. With later 3.0 and earlier -3.0 the difference is 6.0, more than pi,
    // so earlier becomes about 3.28 and the tween covers 0.28 instead of 6.0. One call moves the
    // angle by one turn at most.
    const double difference = double(later) - double(earlier);
    if (difference < -std::numbers::pi || difference > std::numbers::pi) {
        earlier = static_cast<float>(double(earlier) +
                                     (difference > 0 ? 2.0 * std::numbers::pi : -2.0 * std::numbers::pi));
    }
}
} // namespace

DataReaderHelper* DataReaderHelper::getInstance() {
    static DataReaderHelper* s_instance = new (std::nothrow) DataReaderHelper();
    return s_instance;
}

bool DataReaderHelper::isConfigFileLoaded(const std::string& filePath) const {
    // The match is on the path as given, so a second spelling of the same file counts as another
    // file.
    return std::find(_configFileList.begin(), _configFileList.end(), filePath) != _configFileList.end();
}

void DataReaderHelper::removeConfigFile(const std::string& filePath) {
    auto it = std::find(_configFileList.begin(), _configFileList.end(), filePath);
    if (it != _configFileList.end()) {
        _configFileList.erase(it);
    }
}

bool DataReaderHelper::addDataFromFile(const std::string& filePath) {
    if (isConfigFileLoaded(filePath)) {
        return true;
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    const std::string extension = files->getFileExtension(filePath);
    const bool isJson = extension == ".json" || extension == ".exportjson";
    const bool isXml = extension == ".xml";
    const bool isBinary = extension == ".lyt";
    if (!isJson && !isXml && !isBinary) {
        tessel::log(
            "armature: '%s' is not read: the extension '%s' is none of .json, .exportjson, .xml, .lyt",
            filePath.c_str(), extension.c_str());
        return false;
    }

    std::string content;
    {
        std::lock_guard<std::mutex> lock(_fileReadMutex);
        int64_t size = 0;
        // The tree is opened in binary mode because its fields are found at byte offsets, which a
        // line-end conversion would shift.
        unsigned char* bytes = files->getFileData(filePath, isBinary ? "rb" : "r", &size);
        if (bytes) {
            // The buffer is this method's to free; copying it lets the lock end before parsing and
            // spares the later returns any cleanup.
            content.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
            std::free(bytes);
        }
    }
    if (content.empty()) {
        tessel::log("armature: '%s' cannot be read or is empty", filePath.c_str());
        // A file that exists but is empty fails as well, yet is not noted as a missing resource.
        if (!files->isFileExist(filePath)) {
            tessel::ResourceMisses::note(tessel::ResourceKind::File, filePath);
        }
        return false;
    }

    ArmatureLoadContext context;
    context.configFilePath = filePath;
    const size_t slash = filePath.find_last_of('/');
    // "ui/hero.lyt" gives "ui/"; a path without a slash gives an empty base.
    context.baseFilePath = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);

    bool loaded = false;
    if (isJson) {
        loaded = addDataFromJsonContent(content, context);
    } else if (isXml) {
        loaded = addDataFromXmlContent(content, context);
    } else {
        loaded = addDataFromBinaryContent(reinterpret_cast<const unsigned char*>(content.data()),
                                          content.size(), context);
    }
    if (loaded) {
        _configFileList.push_back(filePath);
    }
    return loaded;
}

std::string DataReaderHelper::namedFilePath(const ArmatureLoadContext& context, const std::string& name) {
    // No name is no error: the empty result comes back without a log line.
    if (name.empty()) {
        return std::string();
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    if (files->isAbsolutePath(name)) {
        tessel::log("armature: '%s' names the absolute path '%s'; it is not read",
                    context.configFilePath.c_str(), name.c_str());
        return std::string();
    }
    // Empty, logged there, when the name climbs out of the root the armature file lies in.
    return files->fullPathFromRelativeFile(name, context.baseFilePath);
}

void DataReaderHelper::applyRotationContinuity(MovementBoneData* movementBoneData) {
    tessel::RefVector<FrameData*>& frames = movementBoneData->frameList;
    // Goes from the last pair to the first, so each frame is compared with a neighbour that is
    // already settled. Skews 3.0, -3.0, -2.5 become -3.28, -3.0, -2.5. The test comes before the
    // decrement, so a track of no or one frame is left alone and k - 1 never drops below 0.
    for (size_t k = frames.size(); k-- > 1;) {
        FrameData* later = frames.at(k);
        FrameData* earlier = frames.at(k - 1);
        bringWithinHalfTurn(later->skewX, earlier->skewX);
        bringWithinHalfTurn(later->skewY, earlier->skewY);
    }
}

void DataReaderHelper::placeByDuration(MovementBoneData* movementBoneData, FrameData* frameData) {
    // The index is taken before the duration grows: from a duration of 0, frames lasting 5, 3 and
    // 4 land at 0, 5 and 8 and the duration ends at 12.
    frameData->frameIndex = armature_numbers::clampToInt(movementBoneData->duration);
    movementBoneData->duration += static_cast<float>(frameData->duration);
}

void DataReaderHelper::finishTrack(MovementBoneData* movementBoneData, float dataVersion) {
    // The two limits nest: version 0.2 gets both steps, 0.5 the rotation pass alone, and 1.0 or
    // later neither.
    if (dataVersion < kVersionRotationPass) {
        applyRotationContinuity(movementBoneData);
    }
    if (dataVersion < kVersionDurations) {
        appendClosingFrame(movementBoneData);
    }
}

void DataReaderHelper::appendClosingFrame(MovementBoneData* movementBoneData) {
    if (movementBoneData->frameList.empty()) {
        return;
    }
    auto* closing = new (std::nothrow) FrameData();
    if (!closing) {
        return;
    }
    closing->copy(movementBoneData->frameList.back());
    // Needs the sum that placeByDuration has built up: after frames at 0, 5 and 8 with a duration
    // of 12, the closing frame sits at 12. The copy brings the last frame's own index along, so
    // this line must follow it.
    closing->frameIndex = armature_numbers::clampToInt(movementBoneData->duration);
    movementBoneData->addFrameData(closing);
    closing->release();
}

} // namespace mosaic
