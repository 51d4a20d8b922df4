// Particle scripts: each input is compiled as a script file (lexer, parser, conversion) under one fixed
// path, whose kept tree is dropped again afterwards; the tree is then walked with every value reader,
// validator and the translator choice, copied whole, and translated into a throw-away system that runs
// for 10 frames on a scheduler of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBScriptTranslator.h"
#include "nimbus/script/NBTranslateManager.h"

namespace {

using tessel::NBAbstractNode;
using tessel::NBAbstractNodeList;
using tessel::NBAbstractNodeType;
using tessel::NBScriptTranslator;

const std::string& inputPath() {
    static const std::string path = tessel::joinText("/tmp/tessel-fuzz-", ::getpid(), ".nimbus");
    return path;
}

void walk(const NBAbstractNodeList& nodes, uint64_t* sum);

void visit(const NBAbstractNode& node, uint64_t* sum) {
    *sum += node.line + node.getValue().size();
    if (node.type == NBAbstractNodeType::ATOM) {
        float real = 0;
        int integer = 0;
        unsigned int natural = 0;
        bool flag = false;
        *sum += NBScriptTranslator::getFloat(&node, &real) + NBScriptTranslator::getInt(&node, &integer) +
                NBScriptTranslator::getUInt(&node, &natural) + NBScriptTranslator::getBoolean(&node, &flag);
        return;
    }
    if (node.type == NBAbstractNodeType::PROPERTY) {
        const auto& property = static_cast<const tessel::NBPropertyAbstractNode&>(node);
        for (uint32_t kind = 0; kind <= 10; ++kind) {
            *sum += NBScriptTranslator::passValidateProperty(nullptr, &property, property.name,
                                                             static_cast<tessel::NBScriptValueKind>(kind));
        }
        tessel::Quaternion quaternion;
        *sum +=
            NBScriptTranslator::getQuaternion(property.values.begin(), property.values.end(), &quaternion);
        walk(property.values, sum);
        return;
    }
    const auto& object = static_cast<const tessel::NBObjectAbstractNode&>(node);
    *sum += tessel::NBTranslateManager::Instance()->getTranslator(&node) != nullptr;
    walk(object.values, sum);
    walk(object.children, sum);
}

void walk(const NBAbstractNodeList& nodes, uint64_t* sum) {
    for (const auto& node : nodes) {
        visit(*node, sum);
    }
}

/// The script as a system with its techniques, started and run for 10 frames of a tenth of a second.
void runSystem(const std::string& path) {
    tessel::NBParticleSystem3D* system = tessel::NBParticleSystem3D::create();
    if (system == nullptr || !system->initSystem(path)) {
        return;
    }
    auto* scheduler = new tessel::Scheduler();
    system->setScheduler(scheduler);
    for (tessel::Node* child : system->getChildren()) {
        child->setScheduler(scheduler);
    }
    system->onEnter();
    system->startParticleSystem();
    for (int frame = 0; frame < 10; ++frame) {
        scheduler->update(0.1f);
    }
    system->onExit();
    system->cleanup();
    scheduler->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool s_ready = [] {
        tessel::Director::getInstance();
        return true;
    }();
    (void)s_ready;
    const std::string& path = inputPath();
    // A new file each time: rewriting one in place makes the file system flush it on close.
    std::remove(path.c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);

    tessel::NBScriptCompiler* compiler = tessel::NBScriptCompiler::Instance();
    bool compiledNow = false;
    if (NBAbstractNodeList* nodes = compiler->compile(path, &compiledNow)) {
        uint64_t sum = 0;
        walk(*nodes, &sum);
        for (const auto& node : *nodes) {
            sum += node->clone()->getValue().size();
        }
        if (sum == 0x5eed) {
            std::fputc(' ', stderr);
        }
        runSystem(path);
    }
    compiler->dropCachedFile(path);
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
