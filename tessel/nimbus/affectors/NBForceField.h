// A force field: where its box lies in the world and the calculation that gives the force at a point.
#pragma once

#include <cstdint>

#include "math/Vec3.h"

namespace tessel {

class NBForceFieldCalculationFactory;

class NBForceField {
public:
    enum class ForceFieldType : int32_t { Realtime = 0, Matrix = 1 };

    NBForceField() = default;
    virtual ~NBForceField();
    NBForceField(const NBForceField&) = delete;
    NBForceField& operator=(const NBForceField&) = delete;

    /// As the other initialise, then the box's minimum corner is `position` minus half the world size.
    virtual void initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize,
                            uint16_t octaves, const Vec3& worldSize, double frequency, double amplitude,
                            double persistence);
    /// Makes the calculation of the type and generates it. "Matrix" has none of its own: it keeps the
    /// calculation it had, or none.
    virtual void initialise(ForceFieldType type, unsigned int forceFieldSize, uint16_t octaves,
                            const Vec3& worldSize, double frequency, double amplitude, double persistence);

    virtual uint16_t getOctaves() const { return _octaves; }
    virtual void setOctaves(uint16_t octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    virtual unsigned int getForceFieldSize() const { return _forceFieldSize; }
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual const Vec3& getWorldSize() const { return _worldSize; }
    virtual void setWorldSize(const Vec3& worldSize);

    /// Stores the type; with a calculation, builds the calculation of the type again.
    void setForceFieldType(ForceFieldType type);
    ForceFieldType getForceFieldType() const { return _forceFieldType; }
    const Vec3& getForceFieldPositionBase() const { return _forceFieldPositionBase; }
    void setForceFieldPositionBase(const Vec3& position) { _forceFieldPositionBase = position; }
    bool hasCalculation() const { return _factory != nullptr; }

    /// The force at a world position; (0, 0, 0) without a calculation.
    void determineForce(const Vec3& position, Vec3* outForce, float delta);

private:
    void createForceFieldCalculationFactory(ForceFieldType type);

    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    unsigned int _forceFieldSize = 64;
    NBForceFieldCalculationFactory* _factory = nullptr;
    Vec3 _forceFieldPositionBase;
    ForceFieldType _forceFieldType = ForceFieldType::Realtime;
};

} // namespace tessel
