// A program outside the engine's tree: links the installed package and uses a pooled object.
#include <cstring>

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
    return std::strcmp(tessel::tesselVersion(), "tessel-3.9") == 0 && tessel::Ref::getLiveObjectCount() == 0
               ? 0
               : 1;
}
