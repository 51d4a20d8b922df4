// A render texture that draws its children into its texture every frame and shows it through its sprite
// with one of the game's looks (0 normal, 1 blur, 2 alpha sweep). Moving or animating it moves the
// picture (its sprite); it rebuilds itself when the renderer is re-created.
#pragma once

#include "2d/RenderTexture.h"

namespace tessel {
class EventListenerCustom;
}

class RTTNode : public tessel::RenderTexture {
public:
    /// A texture of width x height points, RGBA8888 without depth or stencil, drawn every frame over a
    /// transparent clear, linearly filtered; null (logged) when it cannot be made.
    static RTTNode* create(int width, int height);

    ~RTTNode() override;

    /// Installs the look of the mode (1 a new blur state, 2 a new alpha-sweep state at "time" 0, 0 the
    /// normal look; another mode is only stored). Nothing when the mode is the current one, unless force.
    void setShaderMode(int mode, bool force);
    int getShaderMode() const { return _shaderMode; }

    /// Both act on the sprite, not on the node.
    void setPositionXY(float x, float y) override;
    tessel::Action* runAction(tessel::Action* action) override;

protected:
    RTTNode() = default;
    using tessel::Node::init;
    bool init(int width, int height);

private:
    // The renderer's re-creation: the texture, frame buffer and sprite made again, with the sprite's
    // position, the look and auto-draw kept.
    void rebuild();
    bool makeTexture();

    int _widthPoints = 0;
    int _heightPoints = 0;
    int _shaderMode = 0;
    tessel::EventListenerCustom* _rendererListener = nullptr;
};
