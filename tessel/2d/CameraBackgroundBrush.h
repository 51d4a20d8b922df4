// What a camera draws before the scene is drawn for it: nothing, a depth reset, or a sky box. The three
// brush kinds share this file; each is small and only the camera uses them.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include <string>

#include "base/Ref.h"
#include "renderer/RenderState.h"

namespace tessel {

class Camera;
class CameraBackgroundDepthBrush;
class GLProgram;
class TextureCube;

class CameraBackgroundBrush : public Ref {
public:
    /// The kinds; 2 is not used.
    enum class BrushType {
        NONE = 0,
        DEPTH = 1,
        SKYBOX = 3,
    };

    /// A depth brush writing the given depth (-1 near to 1 far in clip space), autoreleased.
    static CameraBackgroundDepthBrush* createDepthBrush(float depth);

    ~CameraBackgroundBrush() override;

    /// NONE in the base.
    virtual BrushType getBrushType() const { return BrushType::NONE; }

    /// Draws the background for the camera, before the scene is visited for it. The base draws nothing.
    /// Needs the GL context; main thread.
    virtual void drawBackground(Camera* camera);

    /// Returns true in the base.
    virtual bool init();

protected:
    CameraBackgroundBrush();

    /// The program the brush draws with; retained, null until first needed.
    GLProgram* _glProgram = nullptr;
};

/// Resets the depth buffer over the viewport so that the camera's scene starts from an empty depth
/// buffer while the colours of earlier cameras stay.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    /// A new brush with the depth stored and init run (its result not tested), autoreleased.
    static CameraBackgroundDepthBrush* create(float depth);

    ~CameraBackgroundDepthBrush() override;

    BrushType getBrushType() const override { return BrushType::DEPTH; }

    /// Draws a clip-space quad at the brush's depth with the depth test always passing, writing depth
    /// only (colour and stencil masked off), and restores the depth test, function and mask it found.
    void drawBackground(Camera* camera) override;

    /// Fills the clip-space quad. Makes no GL call: cameras are made before any GL context exists (the
    /// program is looked up at the first draw). Returns true.
    bool init() override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }

    /// Off by default: only depth is written.
    bool isClearColorMask() const { return _clearColorMask; }

    /// One corner of the quad: position, colour, texture coordinates.
    struct QuadVertex {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };
    /// Top-left, bottom-left, top-right, bottom-right.
    const QuadVertex* getQuad() const { return _quad; }

protected:
    CameraBackgroundDepthBrush();

    float _depth = 0.0f;
    bool _clearColorMask = false;
    QuadVertex _quad[4] = {};
};

static_assert(sizeof(CameraBackgroundDepthBrush::QuadVertex) == 24, "the quad is handed to GL as it is");

/// Draws a cube around the camera, turned with the camera but never moved, in place of a background.
class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    /// The cube's corners (x, y, z) and its 36 triangle indices.
    static const float kCubeVertices[8 * 3];
    static const uint8_t kCubeIndices[36];

    /// A brush with its cube buffers built and no texture yet, autoreleased; null when init fails.
    /// Needs the GL context.
    static CameraBackgroundSkyBoxBrush* create();
    /// A brush showing the cube of the six images (faces +X, -X, +Y, -Y, +Z, -Z) with linear filtering
    /// and clamped edges, autoreleased; null (logged by the cube) when a face cannot be made into it.
    /// Needs the GL context.
    static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                               const std::string& positiveY, const std::string& negativeY,
                                               const std::string& positiveZ, const std::string& negativeZ);

    /// Releases the cube, deletes the buffers and the vertex array object.
    ~CameraBackgroundSkyBoxBrush() override;

    BrushType getBrushType() const override { return BrushType::SKYBOX; }

    /// Retains the new cube (may be null) and releases the old one.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }

    /// Draws the cube turned with the camera (never moved) on the far plane, with depth test and
    /// writes on, depth function GL_ALWAYS, back faces culled and blending off (recorded in the default
    /// render-state block). Nothing without a cube. Needs the GL context; main thread.
    void drawBackground(Camera* camera) override;

    /// Takes the "Shader3DSkybox" program and builds the buffers. False, logged, when the program is
    /// missing.
    bool init() override;

    /// (Re)creates the vertex and index buffers and, where vertex array objects can be used, the
    /// vertex array object that binds them with the position attribute.
    void initBuffer();

    GLuint getVertexArray() const { return _vao; }
    GLuint getVertexBuffer() const { return _vertexBuffer; }
    GLuint getIndexBuffer() const { return _indexBuffer; }

protected:
    CameraBackgroundSkyBoxBrush();

    void deleteBuffers();

    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    TextureCube* _texture = nullptr;                // retained
    RenderState::StateBlock* _stateBlock = nullptr; // retained, made by init
};

} // namespace tessel
