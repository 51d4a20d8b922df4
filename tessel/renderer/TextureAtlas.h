// An array of textured quads that share one texture, with their index list and GL buffers, drawn a
// run at a time, one draw call per kQuadsPerDraw quads. Sprite batch nodes, atlas nodes, labels and tile
// layers keep their quads here and queue a BatchCommand that draws them. The quads reach GL only when
// they changed.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "renderer/TexturedVertex.h"

namespace tessel {

class Texture2D;

class TextureAtlas : public Ref {
public:
    /// Quads one draw call addresses with 16-bit indices (4 vertices each, 65536 vertices). Larger
    /// atlases draw in several calls, each with the vertex arrays pointed at its first quad, so the one
    /// index list of this many quads serves every call and any ES 2.0 GPU (no 32-bit index extension).
    static constexpr int64_t kQuadsPerDraw = 65536 / 4;
    /// The largest capacity taken: the cells of a 4096 x 4096 tile layer, the largest map layer read.
    static constexpr int64_t kMaxCapacity = int64_t(1) << 24;

    /// No arrays, no texture, not dirty. Call initWithTexture before anything else.
    TextureAtlas();
    /// Frees the arrays, deletes the GL buffers (and the VAO), releases the texture. Main thread.
    ~TextureAtlas() override;

    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    /// Retains `texture` (may be null), allocates `capacity` zeroed quads and their indices and makes
    /// the GL buffers (a VAO too where the GPU has them). False (logged) for a capacity below 0 or above
    /// kMaxCapacity, or when allocation fails; the texture is then released. Once, with the GL context
    /// current. Main thread.
    bool initWithTexture(Texture2D* texture, int64_t capacity);

    /// Quads in use, counted from slot 0.
    int64_t getTotalQuads() const { return _totalQuads; }
    /// Quads the arrays hold.
    int64_t getCapacity() const { return _capacity; }

    Texture2D* getTexture() const { return _texture; }
    /// Retains the new texture, then releases the old one.
    void setTexture(Texture2D* texture);

    /// The quad array (capacity entries) for writing; marks the atlas dirty. Callers that fill slots
    /// here declare them with increaseTotalQuadsWith. The pointer is valid until resizeCapacity.
    TexturedQuad* getQuads();
    /// The six indices of each of the first min(capacity, kQuadsPerDraw) quads: quad i uses 4i, 4i+1,
    /// 4i+2, 4i+3, 4i+2, 4i+1. Later quads are drawn through the same indices from a later first vertex.
    const uint16_t* getIndices() const { return _indices; }
    /// How many quads getIndices holds: min(capacity, kQuadsPerDraw).
    int64_t getIndexedQuads() const { return _indexedQuads; }

    /// Whether the quads changed since they were last sent to GL.
    bool isDirty() const { return _dirty; }
    /// Forces (true) or skips (false) the next upload of the quads.
    void setDirty(bool dirty) { _dirty = dirty; }

    /// Copies `quad` into slot `index`; the total grows to index + 1 when it was lower. False (logged)
    /// when index is outside the capacity.
    bool updateQuad(const TexturedQuad& quad, int64_t index);
    /// Moves the quads from `index` to the end up one slot and copies `quad` into slot `index`; the
    /// total grows by 1. False (logged) when the atlas is full or index is outside the capacity.
    bool insertQuad(const TexturedQuad& quad, int64_t index);
    /// Moves the quads after `index` down one slot; the total shrinks by 1. False (logged) when index
    /// is not a quad in use.
    bool removeQuadAtIndex(int64_t index);
    /// Total 0; the dirty flag is left as it is.
    void removeAllQuads() { _totalQuads = 0; }
    /// Adds `amount` to the total, for slots filled through getQuads. False (logged) when the total
    /// would leave 0 to capacity.
    bool increaseTotalQuadsWith(int64_t amount);

    /// Reallocates the quads (new slots zeroed) and indices to `capacity`, keeps at most that many
    /// quads and uploads both arrays again. True at once when the capacity is unchanged. False (logged)
    /// with the atlas unchanged for a capacity below 0 or above kMaxCapacity; false with total and
    /// capacity 0 when allocation fails. How much to grow is the caller's choice. Main thread.
    bool resizeCapacity(int64_t capacity);

    /// drawNumberOfQuads(getTotalQuads(), 0).
    void drawQuads();
    /// Draws `count` quads from slot `first` with the atlas's texture on unit 0, in one draw call per
    /// block of kQuadsPerDraw slots the run touches, uploading the quads first when they are dirty;
    /// counts those draw calls and count x 6 vertices in the director's renderer. The caller has made its
    /// program current and set blending. Nothing (logged) when the run leaves the capacity; nothing for a
    /// count of 0. Main thread.
    void drawNumberOfQuads(int64_t count, int64_t first);

    /// "<TextureAtlas | totalQuads = N>".
    virtual std::string getDescription() const;

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();
    void freeArrays();
    bool allocateIndices();
    void uploadIndices();
    // Issues the draw calls of a run (one per block of kQuadsPerDraw slots); returns how many.
    int64_t drawRuns(int64_t count, int64_t first);

    uint16_t* _indices = nullptr;
    GLuint _vao = 0;
    // Quad vertices (GL_ARRAY_BUFFER), then indices (GL_ELEMENT_ARRAY_BUFFER).
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    // Chosen once at init, so that the destructor and every draw take the path the buffers were made for.
    bool _usesVAO = false;
    int64_t _totalQuads = 0;
    int64_t _capacity = 0;
    int64_t _indexedQuads = 0;
    Texture2D* _texture = nullptr;
    TexturedQuad* _quads = nullptr;
};

} // namespace tessel
