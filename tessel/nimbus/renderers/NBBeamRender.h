// The "Beam" render: each visual particle draws as a jittering strip from its technique to the
// particle, a chain laid along a spline through a few points that wander towards random targets.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "nimbus/core/NBListener.h"
#include "nimbus/core/NBRender.h"

namespace tessel {

class NBBillboardChain;
class NBParticle3DBeamVisualData;

class NBBeamRender : public NBRender, public NBListener {
public:
    /// A render drawing with the texture at `texturePath` (untextured when empty or not loading).
    /// Autoreleased; null when allocation fails.
    static NBBeamRender* create(const std::string& texturePath = "");

    /// Unprepares when still prepared; the listener base leaves the technique.
    ~NBBeamRender() override;

    /// Lays every beam along its spline and draws them all as one command. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    /// Joins the technique as listener and makes the chain and a visual data per beam it can draw.
    void prepare() override;
    void unPrepare() override;
    /// New random targets every update interval; the points glide (or jump) towards them.
    void updateRender(NBParticle3D* particle, float deltaSeconds, bool firstParticle) override;
    NBRender* clone() override;
    /// A visual particle takes a free visual data and its beam shows.
    void particleEmitted(NBParticleSystem3D* technique, NBParticle3D* particle) override;
    /// The beam collapses and its visual data is free again.
    void particleExpired(NBParticleSystem3D* technique, NBParticle3D* particle) override;

    void setMaxChainElements(size_t count) { _maxChainElements = count; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setUpdateInterval(float seconds) { _updateInterval = seconds; }
    float getUpdateInterval() const { return _updateInterval; }
    void setDeviation(float deviation) { _deviation = deviation; }
    float getDeviation() const { return _deviation; }
    /// At most 100 intermediate points: more are cut to 100 with a log line.
    void setNumberOfSegments(size_t count);
    size_t getNumberOfSegments() const { return _numberOfSegments; }
    void setJump(bool jump) { _jump = jump; }
    bool isJump() const { return _jump; }
    void setTexCoordDirection(int direction) { _texCoordDirection = direction; }
    int getTexCoordDirection() const { return _texCoordDirection; }
    /// Element colours (and then no texture coordinates) or a white textured beam.
    void setUseVertexColours(bool use);
    bool getUseVertexColours() const { return _useVertexColours; }
    const std::string& getTextureFile() const { return _texFile; }

    NBBillboardChain* getChain() const { return _chain; }
    size_t getFreeVisualDataCount() const { return _freeVisualData.size(); }

protected:
    NBBeamRender();
    NBParticle3DBeamVisualData* ownData(const NBParticle3D* particle) const;

    std::string _texFile;
    NBBillboardChain* _chain = nullptr;
    std::vector<NBParticle3DBeamVisualData*> _allVisualData;
    std::vector<NBParticle3DBeamVisualData*> _freeVisualData;
    std::unordered_set<const void*> _ownedVisualData;
    size_t _quota = 0;
    bool _useVertexColours = false;
    size_t _maxChainElements = 10;
    float _updateInterval = 0.1f;
    float _deviation = 300.0f;
    size_t _numberOfSegments = 2;
    bool _jump = false;
    int _texCoordDirection = 1;
    NBParticleSystem3D* _technique = nullptr;
};

} // namespace tessel
