// A program outside the engine's tree: links the installed 2D engine alone, uses a pooled object and
// makes and steps a scene.
#include <cstring>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "base/Version.h"

namespace {
class Thing : public tessel::Ref {};
} // namespace

int main() {
    (new Thing())->autorelease();
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    if (std::strcmp(tessel::tesselVersion(), "tessel-3.9") != 0 || tessel::Ref::getLiveObjectCount() != 0) {
        return 1;
    }
    // The scene brings the director and its services, which live for the run.
    tessel::Scene* scene = tessel::Scene::create();
    if (scene == nullptr || scene->getDefaultCamera() == nullptr) {
        return 2;
    }
    scene->addChild(tessel::Node::create());
    scene->stepPhysicsAndNavigation(1.0f / 60.0f);
    scene->update(1.0f / 60.0f);
    // The default camera and the node.
    return scene->getChildrenCount() == 2 ? 0 : 3;
}
