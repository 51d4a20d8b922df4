// The "RibbonTrail" render: every particle of its technique drags a fading, narrowing ribbon. Each
// particle gets a node that follows it and a chain of one shared trail; all trails draw as one command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "math/Vec4.h"
#include "nimbus/core/NBListener.h"
#include "nimbus/core/NBRender.h"

namespace tessel {

class NBRibbonTrail;
class NBRibbonTrailVisualData;
class Node;

class NBRibbonTrailRender : public NBRender, public NBListener {
public:
    /// A render drawing with the texture at `texturePath` (untextured when empty or not loading).
    /// Autoreleased; null when allocation fails.
    static NBRibbonTrailRender* create(const std::string& texturePath = "");

    /// Unprepares when still prepared; the listener base leaves the technique.
    ~NBRibbonTrailRender() override;

    /// Gives every live particle of every pool of the technique (visual, emitted emitters, emitted
    /// techniques) a followed node while visual data is free, and draws the trails. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    /// Stores the scale and resizes the trails' length and width by it.
    void notifyRescaled(const Vec3& scale) override;
    /// Joins the technique as listener and makes the trail, a holding node beside the technique and a
    /// node and visual data per particle the trail can draw. Nothing without a technique or its parent.
    void prepare() override;
    /// Undoes prepare: the trail, visual data, nodes and the listener go.
    void unPrepare() override;
    /// Advances the trails once per technique step (on the step's first particle).
    void updateRender(NBParticle3D* particle, float deltaSeconds, bool firstParticle) override;
    NBRender* clone() override;
    void particleEmitted(NBParticleSystem3D* technique, NBParticle3D* particle) override;
    /// The particle's trail stops and frees its chain; the visual data stays with the record.
    void particleExpired(NBParticleSystem3D* technique, NBParticle3D* particle) override;

    void setUseVertexColours(bool use) { _useVertexColours = use; }
    bool getUseVertexColours() const { return _useVertexColours; }
    void setMaxChainElements(size_t count) { _maxChainElements = count; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setTrailLength(float length) {
        _trailLength = length;
        _setLength = true;
    }
    float getTrailLength() const { return _trailLength; }
    void setTrailWidth(float width) {
        _trailWidth = width;
        _setWidth = true;
    }
    float getTrailWidth() const { return _trailWidth; }
    void setRandomInitialColour(bool random) { _randomInitialColour = random; }
    bool getRandomInitialColour() const { return _randomInitialColour; }
    void setInitialColour(const Vec4& colour) { _initialColour = colour; }
    const Vec4& getInitialColour() const { return _initialColour; }
    void setColourChange(const Vec4& change) { _colourChange = change; }
    const Vec4& getColourChange() const { return _colourChange; }
    const std::string& getTextureFile() const { return _texFile; }

    /// The trail made by prepare, or null.
    NBRibbonTrail* getTrail() const { return _trail; }
    /// The node holding the followed nodes, or null.
    Node* getChildNode() const { return _childNode; }
    size_t getVisualDataCount() const { return _allVisualData.size(); }

protected:
    NBRibbonTrailRender();

    /// Hands the particle free visual data when it has none, and moves its node (and width) to it.
    void followParticle(NBParticle3D* particle);

    std::vector<NBRibbonTrailVisualData*> _allVisualData;
    std::vector<NBRibbonTrailVisualData*> _freeVisualData;
    size_t _quota = 0;
    NBRibbonTrail* _trail = nullptr;
    bool _useVertexColours = true;
    size_t _maxChainElements = 10;
    float _trailLength = 400.0f;
    float _trailWidth = 5.0f;
    bool _randomInitialColour = true;
    bool _setLength = false;
    bool _setWidth = false;
    Vec4 _initialColour{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _colourChange{0.5f, 0.5f, 0.5f, 0.5f};
    Node* _childNode = nullptr;
    std::string _texFile;
    NBParticleSystem3D* _technique = nullptr;
};

} // namespace tessel
