// What a render queue draws, told from the commands queued in it: for every quad and triangles command
// its material, its vertices as moved into the frame, its indices and its model-view, in queue order.
// Two equal signatures draw the same pixels onto the same start, so a render texture whose signature
// is the one it last drew need not draw again. Anything the queue cannot tell (a custom, group, mesh or
// primitive command, a program state with uniforms of its own, whose values the signature does not
// see) makes the signature unknown, never equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tessel {

class RenderCommand;
class Renderer;

class DrawSignature {
public:
    /// Describes the queue `renderQueueId` of the renderer as queued so far this frame, passing over the
    /// commands in `passedOver` (the caller's own, described by it with add). False, and unknown, when
    /// the queue holds anything else it cannot tell.
    bool describe(const Renderer& renderer, int renderQueueId,
                  std::initializer_list<const RenderCommand*> passedOver);
    /// Appends bytes that are part of what is drawn (a matrix, a clear colour).
    void add(const void* data, size_t size);
    template <class T> void addValue(const T& value) { add(&value, sizeof(T)); }

    /// Unknown, and empty.
    void clear();
    bool isKnown() const { return _known; }
    /// Both known and the same bytes.
    bool sameAs(const DrawSignature& other) const;
    void swap(DrawSignature& other) noexcept;

private:
    std::vector<uint8_t> _bytes;
    bool _known = false;
};

} // namespace tessel
