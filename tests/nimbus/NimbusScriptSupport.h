// Particle scripts loaded the way a game loads them, through initWithFilePath: texts written into a
// test's own resource folder, or the fixture scripts. The fixture materials are read before the first
// test counts its live objects, so that the material cache, which keeps them for the run, is no leak.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "NimbusTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

namespace tessel::test {

class NimbusScriptTest : public NimbusTest {
protected:
    void SetUp() override {
        Director::getInstance();
        FileUtils* files = FileUtils::getInstance();
        _savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({_folder.path().string(), TESSEL_NIMBUS_FIXTURES});
        static const bool s_materialsRead = readFixtureMaterials();
        (void)s_materialsRead;
        NimbusTest::SetUp();
    }
    void TearDown() override {
        NimbusTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
    }

    /// Writes `text` as "<name>" under the test's resource folder (folders made as needed) and returns
    /// the name, which initWithFilePath resolves.
    std::string writeScript(const std::string& text, std::string name = "") {
        if (name.empty()) {
            name = tessel::joinText("fx/scripts/script", ++_count, ".nimbus");
        }
        const std::filesystem::path path = _folder.path() / name;
        std::filesystem::create_directories(path.parent_path());
        if (FILE* file = std::fopen(path.string().c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return name;
    }

    /// A new system loaded from `name` (a fixture such as "fx/scripts/box.nimbus" or a written script),
    /// entered on the test's scheduler but not started; null when the load fails.
    NBParticleSystem3D* load(const std::string& name) {
        NBParticleSystem3D* system = NBParticleSystem3D::create();
        if (!system->initWithFilePath(name)) {
            return nullptr;
        }
        enter(system);
        // The techniques run on the test's scheduler too.
        for (Node* child : system->getChildren()) {
            child->setScheduler(scheduler);
        }
        return system;
    }
    NBParticleSystem3D* loadText(const std::string& text) { return load(writeScript(text)); }

    /// The child technique of that name, or null.
    static NBParticleSystem3D* techniqueOf(NBParticleSystem3D* system, const std::string& name) {
        for (Node* child : system->getChildren()) {
            if (child->getName() == name) {
                return dynamic_cast<NBParticleSystem3D*>(child);
            }
        }
        return nullptr;
    }
    /// The first emitter of the first technique, or null.
    static NBEmitter* firstEmitter(NBParticleSystem3D* system) {
        if (system == nullptr || system->getChildren().empty()) {
            return nullptr;
        }
        auto* technique = dynamic_cast<NBParticleSystem3D*>(system->getChildren().at(0));
        return technique && !technique->getEmitters().empty() ? technique->getEmitters().front() : nullptr;
    }

    /// What one emitted particle held when its technique had just set it up.
    struct Emitted {
        Vec3 position;
        Vec3 initialPosition;
        Vec3 direction;
        Vec4 color;
        uint16_t cell = 0;
        NBEmitter* emitter = nullptr;
    };
    /// Starts the system and steps it `frames` times by `deltaSeconds`; returns every particle the
    /// technique of that name emitted, in order.
    std::vector<Emitted> run(NBParticleSystem3D* system, const std::string& techniqueName, int frames,
                             float deltaSeconds = 0.1f) {
        std::vector<Emitted> emitted;
        NBParticleSystem3D* technique = techniqueOf(system, techniqueName);
        EXPECT_NE(technique, nullptr) << techniqueName;
        if (technique == nullptr) {
            return emitted;
        }
        RecordingListener listener;
        listener.onEmitted = [&emitted](NBParticle3D* particle) {
            emitted.push_back({particle->position, particle->initialPosition, particle->direction,
                               particle->color, particle->textureCoordsCurrent, particle->parentEmitter});
        };
        technique->addListener(&listener);
        system->startParticleSystem();
        step(deltaSeconds, frames);
        technique->removeListener(&listener);
        return emitted;
    }

    const TempFolder& folder() const { return _folder; }

private:
    static bool readFixtureMaterials() {
        NBParticleSystem3D* warmUp = NBParticleSystem3D::create();
        warmUp->initWithFilePath("fx/scripts/campfire.nimbus");
        PoolManager::getInstance()->getCurrentPool()->clear();
        return true;
    }

    TempFolder _folder{"tessel-nimbus-fx"};
    std::vector<std::string> _savedSearchPaths;
    int _count = 0;
};

} // namespace tessel::test
