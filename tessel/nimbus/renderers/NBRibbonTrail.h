// Billboard chains that follow scene nodes: each followed node owns one chain; when the node has moved
// far enough a new element is added at it, the oldest is pulled in so the trail keeps its length, and
// older elements lose width and colour over time.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "math/Vec4.h"
#include "nimbus/renderers/NBBillboardChain.h"

namespace tessel {

class Node;

class NBRibbonTrail : public NBBillboardChain {
public:
    /// `numberOfChains` chains of `maxElements` slots, texture coordinates along V.
    NBRibbonTrail(const std::string& texturePath = "", size_t maxElements = 20, size_t numberOfChains = 1,
                  bool useTextureCoords = true, bool useVertexColours = true);
    ~NBRibbonTrail() override;

    /// Empties every chain, then restarts every followed node's trail at the node.
    void setMaxChainElements(size_t maxElements) override;
    /// Resizes the per-chain settings (new chains white, width 10, no change) and the free list, so
    /// that addNode hands out the lowest free chain first; then restarts every trail.
    void setNumberOfChains(size_t numberOfChains) override;
    /// Empties the chain; a followed node on it starts again from where it is.
    void clearChain(size_t chainIndex) override;

    /// Follows `node` (not retained) with the lowest free chain, starting with two elements at it.
    /// False, and the node is not followed, when every chain is in use or the node is followed already.
    virtual bool addNode(Node* node);
    /// Stops following the node and frees its chain; a node not followed is ignored.
    virtual void removeNode(Node* node);
    /// The chain of a followed node, or kSegmentEmpty.
    virtual size_t getChainIndexForNode(const Node* node) const;

    /// The length every trail keeps; elements lie length / max elements apart.
    virtual void setTrailLength(float length);
    virtual float getTrailLength() const { return _trailLength; }
    virtual void setInitialColour(size_t chainIndex, const Vec4& colour);
    virtual void setInitialColour(size_t chainIndex, float r, float g, float b, float a);
    virtual const Vec4& getInitialColour(size_t chainIndex) const;
    /// Colour lost per second by the elements behind the head.
    virtual void setColourChange(size_t chainIndex, const Vec4& change);
    virtual void setInitialWidth(size_t chainIndex, float width);
    virtual float getInitialWidth(size_t chainIndex) const;
    /// Width lost per second by the elements behind the head.
    virtual void setWidthChange(size_t chainIndex, float widthChange);
    virtual float getWidthChange(size_t chainIndex) const;
    virtual void setColourChange(size_t chainIndex, float r, float g, float b, float a);
    virtual const Vec4& getColourChange(size_t chainIndex) const;

    /// One step of `deltaSeconds`: the width and colour loss (applied every half second of this
    /// trail's own accumulated time, for all that time), then every followed node's trail.
    void update(float deltaSeconds);
    /// Width and colour loss over `deltaSeconds`; the head keeps its own. Colours stay in 0..1.
    void timeUpdate(float deltaSeconds);

    /// When set, node positions are taken into this node's space (not retained).
    void setParentNode(Node* node) { _parentNode = node; }
    Node* getParentNode() const { return _parentNode; }
    float getElementLength() const { return _elemLength; }

protected:
    void resetTrail(size_t chainIndex, Node* node);
    void resetAllTrails();
    void updateTrail(size_t chainIndex, Node* node);
    Vec3 positionOf(const Node* node) const;
    void updateNeedTimeUpdate();

    std::vector<Node*> _nodeList;
    std::vector<size_t> _nodeToChainSegment;
    std::vector<size_t> _freeChains;
    std::map<const Node*, size_t> _nodeToSegMap;
    float _trailLength = 100.0f;
    float _elemLength = 0.0f;
    float _squaredElemLength = 0.0f;
    std::vector<Vec4> _initialColour;
    std::vector<Vec4> _deltaColour;
    std::vector<float> _initialWidth;
    std::vector<float> _deltaWidth;
    Node* _parentNode = nullptr;
    bool _needTimeUpdate = false;
    float _timeSinceFade = 0.0f;
};

} // namespace tessel
