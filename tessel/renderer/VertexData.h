// A set of vertex streams bound in one call: for each attribute location, the buffer that feeds it and
// where in that buffer's vertices the attribute lies.
#pragma once

#include <GLES2/gl2.h>

#include <map>
#include <utility>

#include "base/Ref.h"

namespace tessel {

class VertexBuffer;

/// One attribute inside a vertex buffer.
struct StreamAttribute {
    bool normalize = false;
    /// Bytes from the start of a vertex.
    int offset = 0;
    /// The attribute location (GLProgram::VERTEX_ATTRIB_POSITION ...).
    int semantic = 0;
    /// GL type of one component (GL_FLOAT ...).
    GLenum type = GL_FLOAT;
    /// Components.
    int size = 0;
};

class VertexData : public Ref {
public:
    /// An empty, autoreleased set of streams.
    static VertexData* create();

    /// Releases every stream's buffer.
    ~VertexData() override;

    /// Feeds the attribute's location from the buffer (retained), replacing (and releasing) what fed it
    /// before. False for a null buffer or, with a log line, a location outside 0 to 15.
    bool setStream(VertexBuffer* buffer, const StreamAttribute& attribute);

    /// The buffer feeding the location, or null.
    VertexBuffer* getStreamBuffer(int semantic) const;
    /// The attribute of the location's stream, or null.
    const StreamAttribute* getStreamAttribute(int semantic) const;
    int getVertexStreamCount() const { return int(_streams.size()); }

    /// Enables exactly the streams' attribute arrays (unbinding any VAO), then, by ascending location,
    /// binds each stream's buffer (once for consecutive streams of one buffer) and points its
    /// attribute, with the buffer's vertex size as the stride. Leaves the last buffer bound. Main
    /// thread.
    void use();

protected:
    VertexData() = default;

    // Ordered by location: use() sets the streams up in that order.
    std::map<int, std::pair<VertexBuffer*, StreamAttribute>> _streams;
};

} // namespace tessel
