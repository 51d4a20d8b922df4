// The particle simulation: emission by rate, ageing, removal and motion in gravity or radius mode, with
// the settings of a particle property list. Drawing is left to ParticleSystemQuad, the kind created.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/ParticleData.h"
#include "base/Types.h"
#include "base/Value.h"
#include "math/Vec2.h"
#include "renderer/TextureProtocol.h"

namespace tessel {

class Texture2D;
struct ParticleSettings;

class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode { Gravity = 0, Radius = 1 };
    /// Where particles live: free stays in the world, relative in the parent, grouped with the emitter.
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    /// Duration of a system that emits for ever.
    static constexpr float kDurationInfinity = -1.0f;
    /// End size or end radius that means: the same as the start.
    static constexpr float kStartSizeEqualToEndSize = -1.0f;
    static constexpr float kStartRadiusEqualToEndRadius = -1.0f;

    ~ParticleSystem() override;

    /// Reads the plist file as a dictionary (an unreadable file gives an empty one, which fails on its
    /// "maxParticles") and initialises from it, with texture names resolved in the file's folder.
    bool initWithFile(const std::string& plistFile);
    /// initWithDictionary with no folder.
    bool initWithDictionary(const ValueMap& dictionary);
    /// Initialises from the dictionary; false (logged) for a "maxParticles" that cannot be held, an
    /// "emitterType" other than 0 or 1, or "textureImageData" that cannot be decoded.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory);
    /// initWithTotalParticles(150).
    bool init() override;
    /// Room for n particles, active, premultiplied blending, free positions, gravity mode. False for n
    /// outside 1..ParticleSettings::kMaxTotalParticles or when memory runs out.
    virtual bool initWithTotalParticles(int numberOfParticles);

    /// Emits n particles now (no more than the room left).
    void addParticles(int count);
    /// Emits again from elapsed 0; the live particles die at the next update.
    void resetSystem();
    /// No more emission; the live particles age out.
    void stopSystem();

    void onEnter() override;
    void onExit() override;
    /// One step of the simulation (seconds).
    void update(float dt) override;
    /// update(0).
    virtual void updateWithNoTime();
    /// Writes the live particles into the drawing's vertices; nothing here.
    virtual void updateParticleQuads() {}
    /// After each visible update; nothing here.
    virtual void postStep() {}

    /// With auto-remove on, the system leaves its parent in the update that leaves no live particle.
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool autoRemove) { _isAutoRemoveOnFinish = autoRemove; }

    // Gravity mode (not checked against the mode).
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { _modeA.gravity = gravity; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { _modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float accel) { _modeA.tangentialAccel = accel; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float accelVar) { _modeA.tangentialAccelVar = accelVar; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float accel) { _modeA.radialAccel = accel; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float accelVar) { _modeA.radialAccelVar = accelVar; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool rotationIsDir) { _modeA.rotationIsDir = rotationIsDir; }
    // Radius mode (not checked against the mode).
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float radius) { _modeB.startRadius = radius; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float radiusVar) { _modeB.startRadiusVar = radiusVar; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float radius) { _modeB.endRadius = radius; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float radiusVar) { _modeB.endRadiusVar = radiusVar; }
    /// Degrees per second.
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    /// Whether the blend function is {GL_SRC_ALPHA, GL_ONE}.
    virtual bool isBlendAdditive() const;
    /// Additive blending, or back to the blending of the texture's alpha kind.
    virtual void setBlendAdditive(bool additive);
    /// There is no particle batch node: always null.
    virtual Node* getBatchNode() const { return nullptr; }
    virtual void setBatchNode(Node*) {}
    virtual int getTotalParticles() const { return _totalParticles; }
    virtual void setTotalParticles(int totalParticles) { _totalParticles = totalParticles; }

    Texture2D* getTexture() const override { return _texture; }
    /// Retains the texture (null: none), releases the old one and updates the blend function.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void setOpacityModifyRGB(bool modify) override { _opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // Plain accessors of the emitter's settings.
    int getParticleCount() const { return _particleCount; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getElapsed() const { return _elapsed; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& posVar) { _posVar = posVar; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const ColorRGBAF& getStartColor() const { return _startColor; }
    void setStartColor(const ColorRGBAF& color) { _startColor = color; }
    const ColorRGBAF& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const ColorRGBAF& color) { _startColorVar = color; }
    const ColorRGBAF& getEndColor() const { return _endColor; }
    void setEndColor(const ColorRGBAF& color) { _endColor = color; }
    const ColorRGBAF& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const ColorRGBAF& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spin) { _startSpinVar = spin; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spin) { _endSpinVar = spin; }
    /// Particles per second.
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    /// 1, or -1 for content made with y pointing down.
    int getYCoordFlipped() const { return _yCoordFlipped; }
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    /// The particle arrays, for the drawing subclass and for tests.
    const ParticleData& getParticleData() const { return _particleData; }

protected:
    ParticleSystem();

    /// The blending for the texture's alpha kind, when the blend function is the premultiplied default.
    virtual void updateBlendFunc();
    /// Texture by file name, else from the embedded image; false only when embedded data is bad.
    bool initTexture(const ParticleSettings& settings, const std::string& directory);
    /// The emitter's reference point for the position type: where particles are measured from.
    Vec2 emitterReferencePoint() const;
    /// The emission rate for the total and life; 0 for a life of 0 or less, whose particles would die
    /// at birth (and whose rate would divide by zero).
    float emissionRateFor(int totalParticles) const;

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } _modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } _modeB;

    ParticleData _particleData;
    std::string _configName;
    float _emitCounter = 0.0f;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::Gravity;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    ColorRGBAF _startColor;
    ColorRGBAF _startColorVar;
    ColorRGBAF _endColor;
    ColorRGBAF _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::Free;
};

} // namespace tessel
