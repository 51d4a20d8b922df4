// A node that owns a texture and a GL frame buffer bound to it. Between begin and end every visited
// node's commands go into a render queue of its own that draws into the texture instead of the screen;
// an internal sprite (flipped, since GL stores rows bottom-up) shows the texture. In auto-draw mode the
// node redraws its own children into the texture every frame, unless what they queue is what the
// texture holds already. All GL work runs in custom commands.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

#include "2d/Node.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "platform/PixelFormat.h"
#include "renderer/CustomCommand.h"
#include "renderer/DrawSignature.h"
#include "renderer/GroupCommand.h"

namespace tessel {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    /// A new autoreleased render texture of width x height points, or null (logged) on bad sizes or a
    /// GL failure. `depthStencilFormat` is a GL render-buffer format (GL_DEPTH24_STENCIL8_OES gives a
    /// stencil too) or 0 for none.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 GLenum depthStencilFormat = 0);

    /// Releases the sprite and the copy texture, deletes the frame buffer and the render buffer if any.
    ~RenderTexture() override;

    /// False (logged) for a side of 0 or fewer points, a side above GL_MAX_TEXTURE_SIZE in pixels, or a
    /// frame buffer GL does not complete. Storage is the pixel size, rounded up to powers of two when the
    /// GPU lacks non-power-of-two textures. Main thread, GL current.
    bool initWithWidthAndHeight(int width, int height, PixelFormat format, GLenum depthStencilFormat);

    /// Brackets the visits of the nodes to draw into the texture; pair them within one frame.
    virtual void begin();
    virtual void end();
    /// begin, then a clear of the colour (GL_COLOR_BUFFER_BIT).
    void beginWithClear(float r, float g, float b, float a);
    /// ... colour and depth.
    void beginWithClear(float r, float g, float b, float a, float depth);
    /// ... colour, depth and stencil.
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    /// Stores the values and the buffer bits, begin, then a clear of those buffers.
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil,
                                GLbitfield flags);
    /// A begin/end pass that clears only the depth buffer to `depth`.
    virtual void clearDepth(float depth);
    /// Clears the stencil of whatever frame buffer is bound now, at once (not through the queue).
    virtual void clearStencil(int stencil);

    /// Visits the sprite and, in auto-draw mode, draws the other children into the texture first, so
    /// that the sprite shows this frame's drawing.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    /// In auto-draw mode: begin, a clear with the stored flags and values, the children except the
    /// sprite, end. When the pass clears the whole texture and its children queued exactly what the
    /// texture was last drawn from (the same quads and triangles, materials and matrices, with no
    /// texture's pixels changed since), nothing is drawn: the texture already holds that picture.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Sprite* getSprite() const { return _sprite; }
    /// The texture drawn into (held by the sprite).
    Texture2D* getTexture() const { return _texture; }

    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    /// Whether an auto-draw pass whose content is unchanged is left out (on by default). Off, every
    /// frame draws.
    bool isSkippingUnchangedContent() const { return _skipsUnchangedContent; }
    void setSkippingUnchangedContent(bool skips);
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearFlags(GLbitfield flags) { _clearFlags = flags; }
    const ColorRGBAF& getClearColor() const { return _clearColor; }
    void setClearColor(const ColorRGBAF& color) { _clearColor = color; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int stencil) { _clearStencil = stencil; }
    /// When set, begin keeps the current projection instead of fitting it to the texture.
    bool isKeepMatrix() const { return _keepMatrix; }
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }

    /// The GL frame buffer and depth/stencil render buffer (0 when none).
    GLuint getFrameBufferName() const { return _fbo; }
    GLuint getDepthStencilBufferName() const { return _depthRenderBuffer; }
    /// The pixel rectangle drawn into (the pixel size, not the storage size).
    const Rect& getFullViewport() const { return _fullViewport; }

protected:
    RenderTexture();

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();

private:
    /// The orthographic matrix that fits the window's projection to the texture.
    Mat4 textureFit() const;
    /// Whether the auto-draw pass queued so far would draw what the texture holds; records the pass as
    /// what the texture holds from now on either way.
    bool holdsQueuedContent(Renderer* renderer);

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullViewport;
    GLuint _fbo = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;
    PixelFormat _pixelFormat = PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    ColorRGBAF _clearColor{0, 0, 0, 0};
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    bool _skipsUnchangedContent = true;
    // Set while draw() begins its own pass: any other pass draws something the signature does not know.
    bool _beginningAutoDraw = false;
    Sprite* _sprite = nullptr;
    // What the texture was last drawn from, and the frame's pass being compared with it.
    DrawSignature _heldSignature;
    DrawSignature _queuedSignature;
    // Texture2D's content generation right after this texture was last drawn into.
    uint64_t _generationAfterDraw = 0;

    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;

    Mat4 _oldTransformMatrix;
    Mat4 _oldProjectionMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

} // namespace tessel
