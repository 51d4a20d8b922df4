/*
 * Keeps an array of textured quads in memory, mirrors it into a GL vertex buffer and draws ranges
 * of it with one texture. Edits touch the memory copy; those that change quad contents raise a
 * dirty flag, and the next draw uploads the used quads and clears it. The index buffer holds one
 * fixed pattern covering at most kQuadsPerDraw quads, so longer ranges are drawn in blocks that
 * reuse it with shifted vertex pointers. Initialisation picks one of two paths, a vertex array
 * object that remembers the attribute setup or plain buffers set up at each draw. Resizing
 * reallocates the arrays and both buffer stores but keeps the GL names.
 */
#include "renderer/TextureAtlas.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TexturedVertexLayout.h"

namespace tessel {

namespace {

constexpr size_t kQuadBytes = sizeof(TexturedQuad);
constexpr size_t kIndicesPerQuad = 6;
constexpr size_t kVerticesPerQuad = 4;

// Runs before a capacity is cast to size_t, where a negative value would turn into a huge byte
// count.
bool isAddressableCapacity(int64_t capacity) {
    return capacity >= 0 && capacity <= TextureAtlas::kMaxCapacity;
}

} // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    freeArrays();
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) {
        TS_GL_CHECK(glDeleteBuffers(2, _buffersVBO));
    }
    // Deleting a bound VAO makes GL fall back to 0, so the state cache is brought to 0 as well.
    if (_usesVAO && _vao != 0) {
        GLExtensions::deleteVertexArrays(1, &_vao);
        GLStateCache::bindVAO(0);
    }
    TS_SAFE_RELEASE(_texture);
}

// Nulls the pointers so that a repeated call is harmless, and zeroes _indexedQuads so that
// allocateIndices builds the pattern afresh instead of returning early.
void TextureAtlas::freeArrays() {
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
    _indexedQuads = 0;
}

// Sizes the index array for the current _capacity, capped at kQuadsPerDraw, so _capacity must be
// set before the call. Once the cap is reached, further growth changes nothing here and the early
// return keeps the existing pattern.
bool TextureAtlas::allocateIndices() {
    const int64_t indexed = std::min(_capacity, kQuadsPerDraw);
    if (indexed == _indexedQuads && (_indices != nullptr || indexed == 0)) {
        return true;
    }
    auto* indices =
        static_cast<uint16_t*>(std::realloc(_indices, sizeof(uint16_t) * kIndicesPerQuad * size_t(indexed)));
    // A failed realloc leaves the old block allocated and still owned by _indices; both callers
    // then free it through freeArrays.
    if (indices == nullptr) {
        return false;
    }
    _indices = indices;
    _indexedQuads = indexed;
    setupIndices();
    return true;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity) {
    // Nonzero buffer names serve as the mark of an atlas that is already initialised.
    TS_ASSERT(_buffersVBO[0] == 0 && _buffersVBO[1] == 0, "TextureAtlas::initWithTexture called twice");
    TS_FAIL_IF(!isAddressableCapacity(capacity), false,
               "textureatlas: capacity %lld refused, an atlas holds 0 to %lld quads",
               static_cast<long long>(capacity), static_cast<long long>(kMaxCapacity));
    _totalQuads = 0;
    _capacity = capacity;
    _texture = texture;
    // The atlas holds its own reference to the texture, which may be null; the destructor or
    // setTexture gives it up.
    TS_SAFE_RETAIN(_texture);

    if (capacity > 0) {
        // Zeroed, so a slot that was never written has all its corners at one point and covers no
        // pixels.
        _quads = static_cast<TexturedQuad*>(std::calloc(size_t(capacity), kQuadBytes));
        if (_quads == nullptr || !allocateIndices()) {
            log("textureatlas: out of memory for %lld quads", static_cast<long long>(capacity));
            freeArrays();
            _capacity = 0;
            // Nulling the pointer along with the release keeps the destructor from releasing the
            // texture a second time.
            TS_SAFE_RELEASE_NULL(_texture);
            return false;
        }
    }

    _usesVAO = GLExtensions::hasVertexArrayObject();
    if (_usesVAO) {
        setupVBOandVAO();
    } else {
        TS_GL_CHECK(glGenBuffers(2, _buffersVBO));
        mapBuffers();
    }
    _dirty = true;
    return true;
}

// Each quad becomes two triangles sharing the edge between its second and third vertices. Quad 1
// starts at vertex 4 and gets 4, 5, 6 and 7, 6, 5. Indices are 16 bits wide, so the pattern is
// valid only while kQuadsPerDraw * 4 does not exceed 65536.
void TextureAtlas::setupIndices() {
    for (int64_t i = 0; i < _indexedQuads; ++i) {
        uint16_t* index = _indices + i * int64_t(kIndicesPerQuad);
        const auto first = uint16_t(i * 4);
        index[0] = first;
        index[1] = uint16_t(first + 1);
        index[2] = uint16_t(first + 2);
        index[3] = uint16_t(first + 3);
        index[4] = uint16_t(first + 2);
        index[5] = uint16_t(first + 1);
    }
}

void TextureAtlas::setupVBOandVAO() {
    GLExtensions::genVertexArrays(1, &_vao);
    GLStateCache::bindVAO(_vao);
    TS_GL_CHECK(glGenBuffers(2, _buffersVBO));
    // The attribute pointers set below capture whichever array buffer is bound at that moment, so
    // this binding must come before them.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]));
    TS_GL_CHECK(
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * size_t(_capacity)), _quads, GL_DYNAMIC_DRAW));
    // Inside the VAO: the state cache's array mask describes no VAO, so enable directly.
    TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION));
    TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR));
    TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD));
    pointTexturedVertexAttribs();
    // With the VAO bound, the element buffer binding made in here is recorded in it, and drawing
    // needs no rebinding.
    uploadIndices();
    // The VAO has to be unbound before the element buffer is: unbinding the element buffer first
    // would erase it from the VAO.
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

void TextureAtlas::uploadIndices() {
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]));
    TS_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                             GLsizeiptr(sizeof(uint16_t) * kIndicesPerQuad * size_t(_indexedQuads)), _indices,
                             GL_STATIC_DRAW));
}

// Gives both buffers new stores of the current size under their old names, so the pointers and
// element binding recorded in a VAO stay valid after a resize.
void TextureAtlas::mapBuffers() {
    // The element binding belongs to whichever VAO is bound: leave none bound while re-uploading.
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]));
    TS_GL_CHECK(
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * size_t(_capacity)), _quads, GL_DYNAMIC_DRAW));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    uploadIndices();
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

// Retaining before releasing keeps the texture alive when the same one is set again and the atlas
// holds its last reference.
void TextureAtlas::setTexture(Texture2D* texture) {
    TS_SAFE_RETAIN(texture);
    TS_SAFE_RELEASE(_texture);
    _texture = texture;
}

// Marks the quads dirty because the caller may write through the pointer. A draw clears that mark,
// so call this again before writing after a draw. The pointer does not outlive a resizeCapacity,
// which may move or free the array.
TexturedQuad* TextureAtlas::getQuads() {
    _dirty = true;
    return _quads;
}

bool TextureAtlas::updateQuad(const TexturedQuad& quad, int64_t index) {
    TS_FAIL_IF(index < 0 || index >= _capacity, false, "textureatlas: updateQuad at %lld, capacity is %lld",
               static_cast<long long>(index), static_cast<long long>(_capacity));
    // Writing past the used range extends it: with 2 quads in use, updating index 5 makes the
    // total 6, and slots 2 to 4 count as used with whatever they hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = quad;
    _dirty = true;
    return true;
}

bool TextureAtlas::insertQuad(const TexturedQuad& quad, int64_t index) {
    TS_FAIL_IF(index < 0 || index >= _capacity, false, "textureatlas: insertQuad at %lld, capacity is %lld",
               static_cast<long long>(index), static_cast<long long>(_capacity));
    TS_FAIL_IF(_totalQuads >= _capacity, false, "textureatlas: insertQuad at %lld into a full atlas of %lld",
               static_cast<long long>(index), static_cast<long long>(_capacity));
    // Copy first: `quad` may be one of our own slots, which the move below shifts.
    const TexturedQuad copy = quad;
    ++_totalQuads;
    // The number of quads from index to the old end. With 5 in use and index 2 it is 3, so slots 2
    // to 4 move to 3 to 5; at index 5 it is 0 and the quad is simply appended.
    const int64_t remaining = (_totalQuads - 1) - index;
    if (remaining > 0) {
        std::memmove(&_quads[index + 1], &_quads[index], kQuadBytes * size_t(remaining));
    }
    _quads[index] = copy;
    _dirty = true;
    return true;
}

bool TextureAtlas::removeQuadAtIndex(int64_t index) {
    TS_FAIL_IF(index < 0 || index >= _totalQuads, false,
               "textureatlas: removeQuadAtIndex %lld, %lld quads in use", static_cast<long long>(index),
               static_cast<long long>(_totalQuads));
    // The number of quads behind the removed one, which close the gap in order. With 5 in use and
    // index 2, slots 3 and 4 move to 2 and 3.
    const int64_t remaining = (_totalQuads - 1) - index;
    if (remaining > 0) {
        std::memmove(&_quads[index], &_quads[index + 1], kQuadBytes * size_t(remaining));
    }
    --_totalQuads;
    _dirty = true;
    return true;
}

// Moves only the count, so newly counted slots keep what they hold. A negative amount shrinks the
// used range, down to 0 at the lowest.
bool TextureAtlas::increaseTotalQuadsWith(int64_t amount) {
    const int64_t total = _totalQuads + amount;
    TS_FAIL_IF(total < 0 || total > _capacity, false,
               "textureatlas: %lld quads in use plus %lld leaves the capacity of %lld",
               static_cast<long long>(_totalQuads), static_cast<long long>(amount),
               static_cast<long long>(_capacity));
    _totalQuads = total;
    return true;
}

bool TextureAtlas::resizeCapacity(int64_t capacity) {
    if (capacity == _capacity) {
        return true;
    }
    TS_FAIL_IF(!isAddressableCapacity(capacity), false,
               "textureatlas: capacity %lld refused, an atlas holds 0 to %lld quads",
               static_cast<long long>(capacity), static_cast<long long>(kMaxCapacity));
    const int64_t oldCapacity = _capacity;
    // Shrinking drops the quads at the end: 10 in use resized to 4 leaves the first 4.
    _totalQuads = std::min(_totalQuads, capacity);
    _capacity = capacity;

    bool allocated = true;
    if (capacity == 0) {
        // realloc of 0 bytes may or may not free: keep the arrays' emptiness explicit.
        freeArrays();
    } else {
        auto* quads = static_cast<TexturedQuad*>(std::realloc(_quads, kQuadBytes * size_t(capacity)));
        if (quads != nullptr) {
            _quads = quads;
            if (capacity > oldCapacity) {
                // realloc leaves the added tail uninitialised; zeroing it gives new slots the same
                // empty start as calloc does at initialisation.
                std::memset(static_cast<void*>(&_quads[oldCapacity]), 0,
                            kQuadBytes * size_t(capacity - oldCapacity));
            }
        }
        allocated = quads != nullptr && allocateIndices();
    }
    if (!allocated) {
        log("textureatlas: out of memory resizing to %lld quads", static_cast<long long>(capacity));
        // If the first realloc failed, the old quads are still allocated, so they are freed here
        // too. The atlas ends up empty with capacity 0, and its earlier quads are lost.
        freeArrays();
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    mapBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() {
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(int64_t count, int64_t first) {
    if (count == 0) {
        return;
    }
    // Comparing first with _capacity - count avoids the overflow that first + count could run into
    // for huge arguments.
    TS_FAIL_IF(count < 0 || first < 0 || first > _capacity - count, ,
               "textureatlas: draw of %lld quads from %lld, capacity is %lld", static_cast<long long>(count),
               static_cast<long long>(first), static_cast<long long>(_capacity));

    GLStateCache::bindTexture2D(_texture != nullptr ? _texture->getName() : 0);
    // Only the used quads are uploaded, although the buffer's store spans the whole capacity.
    const size_t usedBytes = kQuadBytes * size_t(_totalQuads);

    int64_t draws = 0;
    if (_usesVAO) {
        if (_dirty) {
            TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]));
            // Orphan the old store so the driver need not wait for draws still reading it.
            TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * size_t(_capacity)), nullptr,
                                     GL_DYNAMIC_DRAW));
            // With no quads in use there is nothing to copy, so mapping is skipped and the upload
            // counts as done.
            void* mapped = usedBytes > 0 ? GLExtensions::mapBuffer(GL_ARRAY_BUFFER) : nullptr;
            bool uploaded = usedBytes == 0;
            if (mapped != nullptr) {
                std::memcpy(mapped, _quads, usedBytes);
                uploaded = GLExtensions::unmapBuffer(GL_ARRAY_BUFFER);
            }
            if (!uploaded) {
                // No mapping on this GPU, or the store was lost while mapped.
                TS_GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(usedBytes), _quads));
            }
            TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
            _dirty = false;
        }
        GLStateCache::bindVAO(_vao);
        draws = drawRuns(count, first);
        GLStateCache::bindVAO(0);
    } else {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]));
        if (_dirty) {
            TS_GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(usedBytes), _quads));
            _dirty = false;
        }
        // Without a VAO the attribute setup is not remembered between draws, so the arrays are
        // enabled and pointed again each time, while the vertex buffer is still bound.
        GLStateCache::enableVertexAttribs(kTexturedVertexAttribs);
        pointTexturedVertexAttribs();
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]));
        draws = drawRuns(count, first);
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    }

    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer != nullptr) {
        renderer->addDrawnBatches(uint64_t(draws));
        // Counts indices rather than distinct vertices: 10 quads add 60.
        renderer->addDrawnVertices(count * int64_t(kIndicesPerQuad));
    }
}

// Splits the range where it crosses a multiple of kQuadsPerDraw and returns the number of GL draw
// calls. If that constant were 100, 150 quads from 80 would go out as runs of 20, 100 and 30,
// giving 3.
int64_t TextureAtlas::drawRuns(int64_t count, int64_t first) {
    // The vertex arrays are pointed at vertex 0 on entry (the VAO's own state, or the plain path's
    // pointers): a block past the first is drawn with them moved to its first vertex, and put back.
    int64_t pointedBlock = 0;
    int64_t draws = 0;
    for (int64_t done = 0; done < count; ++draws) {
        const int64_t quad = first + done;
        const int64_t block = quad / kQuadsPerDraw;
        const int64_t local = quad - block * kQuadsPerDraw;
        const int64_t quads = std::min(count - done, kQuadsPerDraw - local);
        if (block != pointedBlock) {
            // The VAO path arrives with no array buffer bound, and the pointers would otherwise
            // not refer to the quad buffer.
            TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]));
            pointTexturedVertexAttribs(size_t(block * kQuadsPerDraw) * kVerticesPerQuad);
            pointedBlock = block;
        }
        // With an element buffer bound, GL reads this argument as a byte offset into it: local
        // quad 3 starts at 2 * 6 * 3 = 36.
        const auto* indexOffset =
            reinterpret_cast<const void*>(sizeof(uint16_t) * kIndicesPerQuad * size_t(local));
        TS_GL_CHECK(glDrawElements(GL_TRIANGLES, GLsizei(quads * int64_t(kIndicesPerQuad)), GL_UNSIGNED_SHORT,
                                   indexOffset));
        done += quads;
    }
    // On the VAO path the moved pointers are stored in the VAO, so leaving them would make the
    // next draw start from the wrong vertices.
    if (pointedBlock != 0) {
        pointTexturedVertexAttribs();
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    }
    return draws;
}

std::string TextureAtlas::getDescription() const {
    // The fixed text takes 30 characters and a 64-bit number at most 20, so the result fits with
    // its terminator.
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureAtlas | totalQuads = %lld>",
                  static_cast<long long>(_totalQuads));
    return text;
}

} // namespace tessel
