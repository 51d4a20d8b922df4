// The reader of the cameras a 3D layout places: perspective cameras with their flag and, when asked, a
// sky box of their own or the one the scene root set up.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class UserCameraReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "UserCameraReader".
    static UserCameraReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes a UserCameraOptions table: the 3D part, "Fov" (60), "ClipPlane" X and Y (1, 1000), the
    /// flag from "UserCameraFlagMode" and "CameraFlagData", the sky-box switch and faces. Missing or
    /// malformed numbers keep the defaults.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The camera flag, the 3D part, then the background: the camera's own sky box when it enables one
    /// and all six files make a cube, else the scene root's shared sky box when there is one. A node
    /// that is not a camera gets the 3D part only; a null node or table does nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A perspective camera of the table's field of view and clip planes with the window's aspect ratio,
    /// the table applied (aspect 1 while the window has no size).
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    UserCameraReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
