/*
 * Turns a camera described in layout XML into a serialized options table, and that table back into
 * a perspective camera. createOptionsWithFlatBuffers only reads XML and writes to the builder,
 * while createNodeWithFlatBuffers reads the table, makes the camera and hands it to
 * setPropsWithFlatBuffers. The field of view and clip planes go in when the camera is created;
 * flag, 3D part and background are applied afterwards, so applying a table to an existing camera
 * does not pass on a new lens.
 */
#include "3d/reader/UserCameraReader.h"

#include <cstring>

#include <tinyxml2.h>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "3d/reader/GameNode3DReader.h"
#include "3d/reader/Node3DReader.h"
#include "3d/reader/Options3DXml.h"
#include "base/Director.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {

// The match is exact and case-sensitive. Each mode is a single bit, so "USER2" gives 4; an unknown
// text gives 0, which the caller treats as no flag set yet.
int cameraFlagOfMode(const char* text) {
    static const struct {
        const char* text;
        int flag;
    } kModes[] = {{"DEFAULT", 1}, {"USER1", 2}, {"USER2", 4}, {"USER3", 8}, {"USER4", 16}};
    for (const auto& mode : kModes) {
        if (std::strcmp(text, mode.text) == 0) {
            return mode.flag;
        }
    }
    return 0;
}

} // namespace

UserCameraReader* UserCameraReader::getInstance() {
    return readerSingleton<UserCameraReader>();
}

tessel::Ref* UserCameraReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
UserCameraReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    // Child tables have to be finished before the table that refers to them is begun, since
    // FlatBuffers does not allow nested building. The sky box faces below are written ahead of the
    // options table for the same reason.
    const auto node3D = Node3DReader::writeNode3DOption(element, builder);
    float fov = 60.0f, nearClip = 1.0f, farClip = 1000.0f;
    int cameraFlag = 0;
    bool skyBoxEnabled = false;
    if (element) {
        fov = xml::strictFloatAttribute(element, "Fov", fov);
        // In the editor's attribute order: the mode counts only while no flag is set, a non-zero flag
        // number always.
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            // "USER1" followed by the flag number 4 gives 2, then 4; with the number first, 4
            // stays because the mode no longer counts. A number of 0 after "USER1" leaves 2.
            if (std::strcmp(a->Name(), "UserCameraFlagMode") == 0 && cameraFlag == 0) {
                cameraFlag = cameraFlagOfMode(a->Value());
            } else if (std::strcmp(a->Name(), "CameraFlagData") == 0) {
                const int flag = xml::strictIntAttribute(element, "CameraFlagData", 0);
                if (flag != 0) {
                    cameraFlag = flag;
                }
            }
        }
        if (const tinyxml2::XMLElement* clip = element->FirstChildElement("ClipPlane")) {
            nearClip = xml::strictFloatAttribute(clip, "X", nearClip);
            farClip = xml::strictFloatAttribute(clip, "Y", farClip);
        }
        skyBoxEnabled = xml::skyBoxEnabledOf(element);
    }
    const auto faces = xml::writeSkyBoxFaces(element, builder);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateUserCameraOptions(*builder, node3D, fov, nearClip, farClip, cameraFlag, skyBoxEnabled,
                                     faces[0], faces[1], faces[2], faces[3], faces[4], faces[5])
            .o);
}

void UserCameraReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::UserCameraOptions*>(options);
    auto* camera = dynamic_cast<tessel::Camera*>(node);
    if (camera) {
        // The flag is 16 bits wide; the editor writes no more.
        camera->setCameraFlag(static_cast<uint16_t>(table->cameraFlag()));
    }
    Node3DReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->node3DOption()));
    if (!camera) {
        return;
    }
    tessel::CameraBackgroundSkyBoxBrush* brush = nullptr;
    if (table->skyBoxEnabled()) {
        const lyt::ResourceReference* const faces[6] = {table->leftFileData(),    table->rightFileData(),
                                                        table->upFileData(),      table->downFileData(),
                                                        table->forwardFileData(), table->backFileData()};
        brush = GameNode3DReader::makeSkyBoxBrush(faces);
    }
    // Reached both when the camera asks for no sky box and when its own could not be made, so a
    // camera with the switch off still gets the shared brush if there is one.
    if (!brush) {
        brush = GameNode3DReader::getSkyBoxBrush();
    }
    if (brush) {
        camera->setBackgroundBrush(brush);
    }
}

tessel::Node* UserCameraReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    const auto* table = reinterpret_cast<const lyt::UserCameraOptions*>(options);
    const tessel::Size window = tessel::Director::getInstance()->getWinSize();
    // Before the window has a size, a square: a zero height would put infinities into the projection.
    const float aspect = window.width > 0.0f && window.height > 0.0f ? window.width / window.height : 1.0f;
    // The fallbacks equal the defaults the writer starts from, so a null table gives the same lens
    // as an element without attributes; setPropsWithFlatBuffers then returns without applying
    // anything.
    const float fov = table ? table->fov() : 60.0f;
    const float nearClip = table ? table->nearClip() : 1.0f;
    const float farClip = table ? table->farClip() : 1000.0f;
    tessel::Camera* camera = tessel::Camera::createPerspective(fov, aspect, nearClip, farClip);
    setPropsWithFlatBuffers(camera, options);
    return camera;
}

} // namespace mosaic
