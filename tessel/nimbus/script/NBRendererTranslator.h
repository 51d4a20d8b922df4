// Turns a script's "renderer" block into the render its type word names, with the block's properties
// and the technique material's texture and drawing state, and hands it to the technique.
#pragma once

#include <string>

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBRender;

class NBRendererTranslator : public NBScriptTranslator {
public:
    ~NBRendererTranslator() override;

    /// Makes the render of the block's type word and attaches it to the technique above; the render,
    /// or null when none is made, becomes the node's context. Main thread.
    void translate(NBScriptCompiler* compiler, NBAbstractNode* node) override;

    /// The texture path of a render in the script at `scriptPath`: the folder "textures/" beside the
    /// script's folder, then `textureFile`. Empty when the name is absolute or climbs out with "..",
    /// so a material cannot point a render outside the resource folders.
    static std::string texturePathFor(const std::string& scriptPath, const std::string& textureFile);
    /// The model file an "Entity" block's "mesh_name" names: what follows its last '.' becomes "t3b".
    static std::string modelFileFor(const std::string& meshName);

private:
    NBRender* _render = nullptr;
};

} // namespace tessel
