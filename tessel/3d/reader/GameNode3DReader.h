// The reader of a 3D scene's root node, and the keeper of the sky box it sets up: user cameras read
// after it (in this layout or later ones) take that brush when they have none of their own.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace tessel {
class CameraBackgroundSkyBoxBrush;
}

namespace mosaic {

namespace lyt {
struct ResourceReference;
}

class GameNode3DReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "GameNode3DReader".
    static GameNode3DReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes a GameNode3DOption table: name, frame event and user data, "skyBoxMask" (1 when missing),
    /// the sky-box switch and faces and "UseDefaultLight".
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The name; the shared sky box cleared, then made again from the six faces when the table enables
    /// one and all six files exist; the node's extension data replaced by one holding customProperty.
    /// skyBoxMask, frameEvent and useDefaultLight are not applied. A null node or table does nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A plain node with the table applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

    /// The sky box of the last scene root read, or null. Not retained for the caller.
    static tessel::CameraBackgroundSkyBoxBrush* getSkyBoxBrush();

    /// A new brush (autoreleased) of the faces left, right, up, down, forward and back as the cube's +X
    /// to -Z, or null when any face is missing, names no existing file under the resource folders, or
    /// the cube cannot be made of them. Needs the GL context.
    static tessel::CameraBackgroundSkyBoxBrush*
    makeSkyBoxBrush(const lyt::ResourceReference* const (&faces)[6]);

protected:
    GameNode3DReader() = default;
    template <class Reader> friend Reader* readerSingleton();

private:
    static void setSkyBoxBrush(tessel::CameraBackgroundSkyBoxBrush* brush);
};

} // namespace mosaic
