/*
 * Builds a layout file bottom-up in one flatbuffer. Children and option tables are written first,
 * and their offsets go into the node that holds them, up to the root given to finish(). All
 * offsets belong to this builder's buffer and mean nothing in another one.
 */
#include "support/LytFileBuilder.h"

namespace tessel::test {

using namespace mosaic::lyt;

// The layout table is made before the options that refer to it, because flatbuffers cannot build
// one table inside another. Without a layout component its offset stays null and the field is left
// out.
flatbuffers::Offset<NodeOptions> LytFileBuilder::nodeOptions(const NodeOptionsSpec& spec) {
    flatbuffers::Offset<LayoutComponentOptions> layout;
    if (spec.withLayoutComponent) {
        layout = CreateLayoutComponentOptionsDirect(_builder, true, true, 0.25f, 0.75f, true, false, 0.5f,
                                                    0.0f, false, true, "LeftEdge", "TopEdge", 1, 2, 3, 4);
    }
    return CreateNodeOptionsDirect(
        _builder, spec.name.c_str(), spec.actionTag, &spec.rotationSkew, spec.zOrder, spec.visible,
        spec.alpha, spec.tag, &spec.position, &spec.scale, &spec.anchorPoint, &spec.color, &spec.size,
        spec.flipX, spec.flipY, spec.ignoreSize, spec.touchEnabled, nullptr, spec.userData.c_str(),
        spec.callBackType.c_str(), spec.callBackName.c_str(), layout);
}

LytFileBuilder::NodeOffset LytFileBuilder::node(const std::string& className, flatbuffers::Offset<void> data,
                                                const std::vector<NodeOffset>& children,
                                                const std::string& customClassName) {
    // Only the raw offset is carried over, under the type the field asks for. The table's real
    // type is not recorded here, so className has to match the data passed in.
    const auto options = CreateOptions(_builder, flatbuffers::Offset<OptionsData>(data.o));
    return CreateNodeTreeDirect(_builder, className.c_str(), &children, options, customClassName.c_str());
}

LytFileBuilder::NodeOffset LytFileBuilder::plainNode(const NodeOptionsSpec& spec,
                                                     const std::vector<NodeOffset>& children) {
    return node("Node", flatbuffers::Offset<void>(nodeOptions(spec).o), children);
}

LytFileBuilder::NodeOffset LytFileBuilder::projectNode(const NodeOptionsSpec& spec,
                                                       const std::string& fileName,
                                                       const std::vector<NodeOffset>& children) {
    const auto options = nodeOptions(spec);
    const auto data = CreateProjectNodeOptionsDirect(_builder, options, fileName.c_str(), 0.0f);
    return node("ProjectNode", flatbuffers::Offset<void>(data.o), children);
}

Data LytFileBuilder::finish(NodeOffset root, const std::vector<std::string>& textures) {
    return finish(root, textures, ActionOffset(), ClipsOffset());
}

Data LytFileBuilder::finish(NodeOffset root, const std::vector<std::string>& textures, ActionOffset action,
                            ClipsOffset clips) {
    std::vector<flatbuffers::Offset<flatbuffers::String>> names;
    for (const std::string& texture : textures) {
        names.push_back(_builder.CreateString(texture));
    }
    // The strings and their vector must be complete before LayoutFileBuilder opens its table;
    // creating them after that would trip flatbuffers' nesting check.
    const auto textureVector = _builder.CreateVector(names);
    LayoutFileBuilder file(_builder);
    file.add_textures(textureVector);
    file.add_nodeTree(root);
    if (!action.IsNull()) {
        file.add_action(action);
    }
    if (!clips.IsNull()) {
        file.add_animationList(clips);
    }
    // The buffer can only be read once finished, and its memory belongs to the builder, hence the
    // copy into data.
    _builder.Finish(file.Finish());
    Data data;
    data.copy(_builder.GetBufferPointer(), static_cast<int64_t>(_builder.GetSize()));
    return data;
}

} // namespace tessel::test
