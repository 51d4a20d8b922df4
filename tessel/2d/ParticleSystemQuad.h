// The drawable particle system: each live particle becomes one textured, coloured, rotated square, and
// all of them go to the renderer's quad batch as one quad command per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/ParticleSystem.h"
#include "math/Rect.h"
#include "renderer/QuadCommand.h"
#include "renderer/TexturedVertex.h"

namespace tessel {

class ParticleSystemQuad : public ParticleSystem {
public:
    /// A system from the plist file, autoreleased; null when its init fails.
    static ParticleSystemQuad* create(const std::string& plistFile);
    /// A system from the dictionary (no folder for texture names), autoreleased; null when its init fails.
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    /// A system from the dictionary whose texture names are relative to the folder (as in its file).
    static ParticleSystemQuad* create(const ValueMap& dictionary, const std::string& directory);
    /// An empty system with room for n particles, autoreleased; null when n cannot be held.
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ~ParticleSystemQuad() override;

    /// "<ParticleSystemQuad | Tag = %d, Total Particles = %d>".
    std::string getDescription() const override;

    /// The particle arrays and one zeroed quad per particle; false when either cannot be allocated.
    bool initWithTotalParticles(int numberOfParticles) override;

    /// The whole texture; null leaves the system without a texture (it then draws nothing).
    void setTexture(Texture2D* texture) override;
    /// Shows the rectangle (points) of the texture on every particle; the texture is set only when its
    /// GL name differs from the current one's.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    /// The texture coordinates of every quad from the whole current texture.
    void updateTexCoords();

    /// Grows the arrays when n passes the capacity (the system keeps its arrays when that fails), sets
    /// the total and the rate and restarts the system.
    void setTotalParticles(int totalParticles) override;

    /// Writes the live particles' corners and colours into the first quads.
    void updateParticleQuads() override;
    /// Queues one quad command for the live particles; nothing without a texture or particles.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// Every quad of the capacity, in particle order.
    const TexturedQuad* getQuads() const { return _quads.data(); }
    /// The command last queued, for the renderer and tests.
    const QuadCommand& getQuadCommand() const { return _quadCommand; }

protected:
    ParticleSystemQuad() = default;

    /// The texture coordinates of every quad for a rectangle of the texture in points.
    void initTexCoordsWithRect(const Rect& rectInPoints);

    // Read straight by the renderer's quad batch, which transforms them on the CPU; no GL buffer of our
    // own mirrors them.
    std::vector<TexturedQuad> _quads;
    QuadCommand _quadCommand;
};

} // namespace tessel
