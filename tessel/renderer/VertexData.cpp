/*
 * Maps attribute locations to vertex buffers and replays the whole map into GL for a draw.
 * setStream() fills the map and holds one reference per entry, so a buffer feeding three locations
 * is retained three times and released as often. use() only reads the map, so it can be called
 * again without setting the streams anew.
 */
#include "renderer/VertexData.h"

#include <cstdint>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexBuffer.h"

namespace tessel {

VertexData* VertexData::create() {
    auto* data = new (std::nothrow) VertexData();
    if (data != nullptr) {
        data->autorelease();
    }
    return data;
}

VertexData::~VertexData() {
    for (auto& [semantic, stream] : _streams) {
        stream.first->release();
    }
}

bool VertexData::setStream(VertexBuffer* buffer, const StreamAttribute& attribute) {
    if (buffer == nullptr) {
        return false;
    }
    // The location becomes a bit of the enabled-array mask: outside it the shift is undefined.
    TS_FAIL_IF(attribute.semantic < 0 || attribute.semantic >= GLStateCache::kMaxVertexAttribs, false,
               "vertex data: attribute location %d is outside 0 to %d", attribute.semantic,
               GLStateCache::kMaxVertexAttribs - 1);
    // Retained before the old buffer is released: when the same buffer is set again and this map
    // holds its last reference, releasing first would destroy it.
    buffer->retain();
    auto it = _streams.find(attribute.semantic);
    if (it == _streams.end()) {
        _streams.emplace(attribute.semantic, std::make_pair(buffer, attribute));
    } else {
        it->second.first->release();
        it->second = std::make_pair(buffer, attribute);
    }
    return true;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto it = _streams.find(semantic);
    return it == _streams.end() ? nullptr : it->second.first;
}

const StreamAttribute* VertexData::getStreamAttribute(int semantic) const {
    auto it = _streams.find(semantic);
    return it == _streams.end() ? nullptr : &it->second.second;
}

void VertexData::use() {
    uint32_t flags = 0;
    for (const auto& [semantic, stream] : _streams) {
        // Locations 0 and 2 give binary 101, that is 5.
        flags |= 1u << semantic;
    }
    GLStateCache::enableVertexAttribs(flags);

    GLuint lastBuffer = 0;
    // Forces the first bind, even if that buffer's name is 0 and so equals the initial lastBuffer.
    bool first = true;
    for (const auto& [semantic, stream] : _streams) {
        const VertexBuffer* buffer = stream.first;
        const StreamAttribute& attribute = stream.second;
        if (first || buffer->getVBO() != lastBuffer) {
            TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO()));
            lastBuffer = buffer->getVBO();
            first = false;
        }
        // With a buffer bound, GL reads the pointer as a byte offset: at stride 24 and offset 12,
        // vertex 2 is read from byte 60.
        TS_GL_CHECK(glVertexAttribPointer(
            GLuint(semantic), attribute.size, attribute.type, attribute.normalize ? GL_TRUE : GL_FALSE,
            buffer->getSizePerVertex(), reinterpret_cast<const void*>(intptr_t(attribute.offset))));
    }
}

} // namespace tessel
