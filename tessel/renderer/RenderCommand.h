// The base of every render command: the unit of work a node hands to the renderer while the scene is
// visited. The command's type decides how the renderer draws it; its global order, 3D flag and depth
// decide where in the frame.
#pragma once

#include <cstdint>

namespace tessel {

struct Mat4;

class RenderCommand {
public:
    /// The renderer dispatches on this; the values are fixed.
    enum class Type : int32_t {
        Unknown = 0,
        Quad = 1,
        Custom = 2,
        Batch = 3,
        Group = 4,
        Mesh = 5,
        Primitive = 6,
        Triangles = 7,
    };

    /// The render flag bit of a node's visit that asks for 3D drawing; the only flag read here.
    static constexpr uint32_t kFlagRender3D = 8;

    virtual ~RenderCommand();

    /// Stores the global order. With kFlagRender3D in `flags`, marks the command 3D and, while a camera is
    /// being visited, sets the depth to that camera's depth of the model-view's translation (without a
    /// visiting camera the depth keeps its value); otherwise not 3D, depth 0.
    void init(float globalOrder, const Mat4& modelView, uint32_t flags) {
        _globalOrder = globalOrder;
        if (flags & kFlagRender3D) {
            init3D(modelView);
        } else {
            _is3D = false;
            _depth = 0.0f;
        }
    }

    Type getType() const { return _type; }
    /// The queue bucket (below 0, 0, above 0) and the sort key of the non-zero buckets.
    float getGlobalOrder() const { return _globalOrder; }
    /// Distance in front of the visiting camera: larger is farther. Sorts transparent 3D commands.
    float getDepth() const { return _depth; }

    /// For 3D commands: the transparent list (drawn far to near, after the opaque list) or the opaque one.
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    /// Draw this command on its own, right away, never merged with its neighbours.
    bool isSkipBatching() const { return _isSkipBatching; }
    void setSkipBatching(bool isSkipBatching) { _isSkipBatching = isSkipBatching; }
    bool is3D() const { return _is3D; }
    void set3D(bool is3D) { _is3D = is3D; }

protected:
    RenderCommand() = default;

    /// init's 3D half, out of line: inline, the 2D path every sprite takes each frame is a few stores.
    void init3D(const Mat4& modelView);

    /// The material id of a 2D command: XXH32 (seed 0) of the four values as 16 native-order bytes.
    static uint32_t hashMaterial(uint32_t programName, uint32_t textureId, uint32_t blendSource,
                                 uint32_t blendDestination);
    /// The material id of a 2D command of a program state with fixed values: the same four values and
    /// the state's address, hashed so; never 0.
    static uint32_t hashMaterial(uint32_t programName, uint32_t textureId, uint32_t blendSource,
                                 uint32_t blendDestination, const void* fixedState);

    Type _type = Type::Unknown;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _isSkipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

} // namespace tessel
