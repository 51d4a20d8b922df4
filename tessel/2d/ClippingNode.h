// A node that shows its children only where its stencil node draws (or, inverted, only where it does
// not). The stencil is drawn into one bit of the GL stencil buffer, taken from the process-wide
// StencilLayerAllocator; nested clippers take increasing bits. All GL work runs in custom commands of
// its own render queue, in queue order.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/SavedStencilState.h"

namespace tessel {

class ClippingNode : public Node {
public:
    /// A new autoreleased clipping node without a stencil, or null.
    static ClippingNode* create();
    /// A new autoreleased clipping node with the stencil (may be null), or null.
    static ClippingNode* createWithStencil(Node* stencil);

    /// Stops the stencil's actions and releases it.
    ~ClippingNode() override;

    /// initWithStencil(nullptr).
    bool init() override;
    /// Holds the stencil (retained), alpha threshold 1, not inverted; the first call in the process reads
    /// the GL stencil bit count. Returns true.
    virtual bool initWithStencil(Node* stencil);

    /// The node tree that shapes the clip; not a child. Null clips everything away (inverted: nothing).
    Node* getStencil() const { return _stencil; }
    /// Retains the new stencil and releases the old; a running clipper enters the new one.
    void setStencil(Node* stencil);

    /// Below 1 only stencil texels whose alpha is above it shape the clip (the stencil tree then draws
    /// with the alpha-test program); 1 counts the whole drawn geometry.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }

    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    /// True when the node has children: without any it draws nothing, not even its stencil.
    virtual bool hasContent() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    /// The Node version, then the same on the stencil.
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

    /// The stencil layer taken by the pass being drawn, or StencilLayerAllocator::kNoLayer (also between
    /// frames).
    int getLayer() const { return _layer; }
    /// The mask of this node's layer bit and every lower bit, set by its last stencil pass.
    uint32_t getLayerMask() const { return _layerMask; }

    /// Draws a quad over the whole viewport with the current stencil settings (colour and depth writes
    /// as GL has them): clippers use it to clear or fill their stencil bit. Counts one draw call and four
    /// vertices in the renderer. Main thread, at draw time.
    static void drawFullScreenQuadClearStencil();

protected:
    ClippingNode();

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

private:
    void setProgramRecursively(Node* node, GLProgramState* state);
    /// The threshold into the alpha-test program, right before the stencil draws.
    void sendAlphaThreshold() const;

    Node* _stencil = nullptr;
    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    // GL state saved by the stencil pass and put back after the children.
    SavedStencilState _savedStencil;
    GLboolean _savedDepthWriteMask = GL_TRUE;
    GLboolean _savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    int _layer = -1;
    uint32_t _layerMask = 0;
    // Set by the first refusal of a layer, so that a clipper nested too deep logs once.
    bool _overflowLogged = false;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCommand;
    CustomCommand _afterDrawStencilCommand;
    CustomCommand _afterVisitCommand;
};

} // namespace tessel
