/*
 * Turns the movement of followed nodes into ribbons, one chain of elements per node. A node takes
 * a chain from the free list and keeps it until it is removed or the chain count shrinks; the node
 * list, the parallel list of chains and the node-to-chain map must change together. On update the
 * head element sits on the node, a new element is laid once the node is an element length away,
 * and a full chain is shortened at its tail to match. Elements behind the head lose width and
 * colour in coarse time steps.
 */
#include "nimbus/renderers/NBRibbonTrail.h"

#include <algorithm>
#include <cmath>

#include "2d/Node.h"
#include "math/Mat4.h"

namespace tessel {

namespace {

const Vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 kNoChange(0.0f, 0.0f, 0.0f, 0.0f);
constexpr float kDefaultWidth = 10.0f;
// Width and colour loss is applied in steps of at least this much accumulated time.
constexpr float kFadeIntervalSeconds = 0.5f;

float squaredLength(const Vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float clamp01(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

} // namespace

NBRibbonTrail::NBRibbonTrail(const std::string& texturePath, size_t maxElements, size_t numberOfChains,
                             bool useTextureCoords, bool useVertexColours)
    : NBBillboardChain(texturePath, maxElements, 0, useTextureCoords, useVertexColours, true) {
    // The spacing at which elements are laid: a trail length of 100 over 20 elements gives 5. Its
    // square is kept so that distances can be compared without a square root.
    _elemLength = maxElements > 0 ? _trailLength / static_cast<float>(maxElements) : 0.0f;
    _squaredElemLength = _elemLength * _elemLength;
    // The base is constructed with no chains and they are added here, so that the per-chain
    // colours, widths and the free list are filled along with them.
    setNumberOfChains(numberOfChains);
    setTextureCoordDirection(1);
}

NBRibbonTrail::~NBRibbonTrail() = default;

void NBRibbonTrail::setMaxChainElements(size_t maxElements) {
    NBBillboardChain::setMaxChainElements(maxElements);
    _elemLength = maxElements > 0 ? _trailLength / static_cast<float>(maxElements) : 0.0f;
    _squaredElemLength = _elemLength * _elemLength;
    resetAllTrails();
}

void NBRibbonTrail::setNumberOfChains(size_t numberOfChains) {
    const size_t oldCount = _chainCount;
    NBBillboardChain::setNumberOfChains(numberOfChains);
    // The per-chain values are resized before the trails are reset below, because resetTrail reads
    // the initial colour and width of its chain.
    _initialColour.resize(numberOfChains, kWhite);
    _deltaColour.resize(numberOfChains, kNoChange);
    _initialWidth.resize(numberOfChains, kDefaultWidth);
    _deltaWidth.resize(numberOfChains, 0.0f);
    if (numberOfChains < oldCount) {
        _freeChains.erase(std::remove_if(_freeChains.begin(), _freeChains.end(),
                                         [numberOfChains](size_t chain) { return chain >= numberOfChains; }),
                          _freeChains.end());
        // Followed nodes on chains that are gone stop being followed.
        for (size_t i = _nodeList.size(); i-- > 0;) {
            // The loop runs backwards, so erasing entry i does not shift an entry still to be
            // looked at.
            if (_nodeToChainSegment[i] >= numberOfChains) {
                _nodeToSegMap.erase(_nodeList[i]);
                _nodeList.erase(_nodeList.begin() + static_cast<std::ptrdiff_t>(i));
                _nodeToChainSegment.erase(_nodeToChainSegment.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    } else {
        for (size_t chain = oldCount; chain < numberOfChains; ++chain) {
            // New chains go to the front while addNode takes from the back, so low numbers are
            // handed out first: growing from 0 to 3 leaves 2, 1, 0 and the first node gets chain
            // 0.
            _freeChains.insert(_freeChains.begin(), chain);
        }
    }
    // A removed chain may have been the only one that faded, so the flag is worked out again.
    updateNeedTimeUpdate();
    resetAllTrails();
}

void NBRibbonTrail::clearChain(size_t chainIndex) {
    NBBillboardChain::clearChain(chainIndex);
    // A chain that is still followed restarts at its node at once. Left empty it would stay empty,
    // since updateTrail skips chains without a head. A chain serves one node, so the search ends
    // at the first match.
    for (size_t i = 0; i < _nodeList.size(); ++i) {
        if (_nodeToChainSegment[i] == chainIndex) {
            resetTrail(chainIndex, _nodeList[i]);
            break;
        }
    }
}

bool NBRibbonTrail::addNode(Node* node) {
    // A node can be followed only once, and only while a chain is free. It is not retained here,
    // so it has to be removed before it is destroyed: update reads its position through the stored
    // pointer.
    if (node == nullptr || _freeChains.empty() || _nodeToSegMap.count(node) != 0) {
        return false;
    }
    const size_t chain = _freeChains.back();
    _freeChains.pop_back();
    _nodeToChainSegment.push_back(chain);
    _nodeToSegMap[node] = chain;
    resetTrail(chain, node);
    _nodeList.push_back(node);
    return true;
}

void NBRibbonTrail::removeNode(Node* node) {
    const auto found = std::find(_nodeList.begin(), _nodeList.end(), node);
    if (found == _nodeList.end()) {
        return;
    }
    const auto place = static_cast<size_t>(found - _nodeList.begin());
    const size_t chain = _nodeToChainSegment[place];
    // The base version is called on purpose: this class's clearChain would find the node still
    // listed and start its trail again.
    NBBillboardChain::clearChain(chain);
    _freeChains.push_back(chain);
    _nodeList.erase(found);
    _nodeToChainSegment.erase(_nodeToChainSegment.begin() + static_cast<std::ptrdiff_t>(place));
    _nodeToSegMap.erase(node);
}

size_t NBRibbonTrail::getChainIndexForNode(const Node* node) const {
    const auto found = _nodeToSegMap.find(node);
    return found == _nodeToSegMap.end() ? kSegmentEmpty : found->second;
}

void NBRibbonTrail::setTrailLength(float length) {
    _trailLength = length;
    // Elements already laid keep their places; the new spacing applies from the next update. A
    // spacing of zero stops new elements from being laid, and the head alone follows the node.
    _elemLength = _maxElementsPerChain > 0 ? length / static_cast<float>(_maxElementsPerChain) : 0.0f;
    _squaredElemLength = _elemLength * _elemLength;
}

void NBRibbonTrail::setInitialColour(size_t chainIndex, const Vec4& colour) {
    setInitialColour(chainIndex, colour.x, colour.y, colour.z, colour.w);
}

void NBRibbonTrail::setInitialColour(size_t chainIndex, float r, float g, float b, float a) {
    if (chainIndex < _initialColour.size()) {
        // Used for elements added from now on; those already in the chain keep their colour.
        _initialColour[chainIndex] = Vec4(r, g, b, a);
    }
}

const Vec4& NBRibbonTrail::getInitialColour(size_t chainIndex) const {
    return chainIndex < _initialColour.size() ? _initialColour[chainIndex] : kWhite;
}

void NBRibbonTrail::setColourChange(size_t chainIndex, const Vec4& change) {
    setColourChange(chainIndex, change.x, change.y, change.z, change.w);
}

void NBRibbonTrail::setInitialWidth(size_t chainIndex, float width) {
    if (chainIndex < _initialWidth.size()) {
        _initialWidth[chainIndex] = width;
    }
}

float NBRibbonTrail::getInitialWidth(size_t chainIndex) const {
    return chainIndex < _initialWidth.size() ? _initialWidth[chainIndex] : 0.0f;
}

void NBRibbonTrail::setWidthChange(size_t chainIndex, float widthChange) {
    if (chainIndex < _deltaWidth.size()) {
        _deltaWidth[chainIndex] = widthChange;
    }
    updateNeedTimeUpdate();
}

float NBRibbonTrail::getWidthChange(size_t chainIndex) const {
    return chainIndex < _deltaWidth.size() ? _deltaWidth[chainIndex] : 0.0f;
}

void NBRibbonTrail::setColourChange(size_t chainIndex, float r, float g, float b, float a) {
    if (chainIndex < _deltaColour.size()) {
        _deltaColour[chainIndex] = Vec4(r, g, b, a);
    }
    updateNeedTimeUpdate();
}

const Vec4& NBRibbonTrail::getColourChange(size_t chainIndex) const {
    return chainIndex < _deltaColour.size() ? _deltaColour[chainIndex] : kNoChange;
}

void NBRibbonTrail::updateNeedTimeUpdate() {
    _needTimeUpdate = false;
    // Stops at the first chain with a loss set. While there is none, update skips the fade and its
    // timer.
    for (size_t i = 0; i < _chainCount && !_needTimeUpdate; ++i) {
        _needTimeUpdate = _deltaWidth[i] != 0.0f || _deltaColour[i] != kNoChange;
    }
}

Vec3 NBRibbonTrail::positionOf(const Node* node) const {
    Vec3 position = node->getPosition3D();
    if (_parentNode) {
        // The node's position is taken as world coordinates and brought into the parent node's
        // space, in which the elements are then stored.
        _parentNode->getWorldToNodeTransform().transformPoint(&position);
    }
    return position;
}

void NBRibbonTrail::resetTrail(size_t chainIndex, Node* node) {
    if (chainIndex >= _chainSegmentList.size()) {
        return;
    }
    _chainSegmentList[chainIndex].head = _chainSegmentList[chainIndex].tail = kSegmentEmpty;
    const Element element(positionOf(node), _initialWidth[chainIndex], 0.0f, _initialColour[chainIndex],
                          node->getRotationQuat());
    // Two equal elements are needed from the start: the head, which moves with the node, and the
    // one behind it, from which updateTrail measures the distance travelled.
    addChainElement(chainIndex, element);
    addChainElement(chainIndex, element);
}

void NBRibbonTrail::resetAllTrails() {
    for (size_t i = 0; i < _nodeList.size(); ++i) {
        resetTrail(_nodeToChainSegment[i], _nodeList[i]);
    }
}

void NBRibbonTrail::update(float deltaSeconds) {
    if (_needTimeUpdate) {
        _timeSinceFade += deltaSeconds;
        if (_timeSinceFade > kFadeIntervalSeconds) {
            // The whole accumulated time is passed on, so the rate does not depend on the frame
            // rate. If the sum goes from 0.4 to 0.6 seconds, a width change of 5 takes off 3.
            timeUpdate(_timeSinceFade);
            _timeSinceFade = 0.0f;
        }
    }
    for (const auto& [node, chain] : _nodeToSegMap) {
        updateTrail(chain, const_cast<Node*>(node));
    }
}

void NBRibbonTrail::timeUpdate(float deltaSeconds) {
    for (size_t i = 0; i < _chainCount; ++i) {
        const ChainSegment& segment = _chainSegmentList[i];
        if (segment.head == kSegmentEmpty || segment.head == segment.tail) {
            continue;
        }
        // Starts behind the head, which keeps its initial width and colour while it sits on the
        // node. The slots form a ring, so the tail can have a lower number than the head; the loop
        // therefore ends on reaching the tail, after fading it too.
        for (size_t e = nextSlot(segment.head);; e = nextSlot(e)) {
            Element& element = _chainElementList[segment.start + e];
            element.width = std::max(element.width - _deltaWidth[i] * deltaSeconds, 0.0f);
            const Vec4& loss = _deltaColour[i];
            element.colour = Vec4(clamp01(element.colour.x - loss.x * deltaSeconds),
                                  clamp01(element.colour.y - loss.y * deltaSeconds),
                                  clamp01(element.colour.z - loss.z * deltaSeconds),
                                  clamp01(element.colour.w - loss.w * deltaSeconds));
            if (e == segment.tail) {
                break;
            }
        }
    }
    _vertexContentDirty = true;
}

void NBRibbonTrail::updateTrail(size_t chainIndex, Node* node) {
    // At least two slots are needed, one for the head and one for the element behind it.
    if (chainIndex >= _chainSegmentList.size() || _maxElementsPerChain < 2) {
        return;
    }
    ChainSegment& segment = _chainSegmentList[chainIndex];
    if (segment.head == kSegmentEmpty) {
        return;
    }
    const Vec3 p = positionOf(node);
    // Each pass adds at most one element; a node that jumped far fills the whole ring at most once.
    for (size_t pass = 0; pass <= _maxElementsPerChain; ++pass) {
        const size_t head = segment.head;
        const size_t second = nextSlot(head);
        Element& headElement = _chainElementList[segment.start + head];
        Vec3 d = p - _chainElementList[segment.start + second].position;
        float squared = squaredLength(d);
        bool done = true;
        // The old head is pinned one element length from its neighbour and a new head is put on
        // the node. With length 5, the neighbour at 0 and the node at 12, the first pass pins 5
        // and leaves 7 to go, the second pins 10 and leaves 2, which ends the loop.
        if (squared >= _squaredElemLength && _squaredElemLength > 0.0f) {
            const float length = std::sqrt(squared);
            headElement.position =
                _chainElementList[segment.start + second].position + d * (_elemLength / length);
            const Vec3 oldHead = headElement.position;
            addChainElement(chainIndex, Element(p, _initialWidth[chainIndex], 0.0f,
                                                _initialColour[chainIndex], node->getRotationQuat()));
            d = p - oldHead;
            squared = squaredLength(d);
            done = squared <= _squaredElemLength;
        } else {
            headElement.position = p;
        }
        // Once the ring is full, the gap at the tail shrinks as the gap at the head grows, so the
        // ribbon keeps its length. With length 5 and the head 2 from its neighbour, the tail is
        // pulled to 3 from the element before it.
        if (nextSlot(segment.tail) == segment.head) {
            const size_t tail = segment.tail;
            const size_t beforeTail = previousSlot(tail);
            Element& tailElement = _chainElementList[segment.start + tail];
            const Vec3& before = _chainElementList[segment.start + beforeTail].position;
            const Vec3 e = tailElement.position - before;
            const float eLength = std::sqrt(squaredLength(e));
            // Elements at the same place give no direction to pull along and would divide by zero.
            if (eLength > 1e-6f) {
                tailElement.position = before + e * ((_elemLength - std::sqrt(squared)) / eLength);
            }
        }
        if (done) {
            break;
        }
    }
    // The head and tail were moved in place, without going through addChainElement, so the change
    // is flagged here.
    _vertexContentDirty = true;
}

} // namespace tessel
