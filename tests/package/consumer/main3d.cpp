// A program outside the engine's tree that links the 3D component: reads a model of one triangle from an
// OBJ file it writes into a temporary folder of its own.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "3d/Bundle3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "tessel-consumer3d-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return 2;
    }
    const std::string path = folder + "/triangle.obj";
    std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    bool oneMesh = false;
    {
        tessel::MeshDatas meshes;
        tessel::MaterialDatas materials;
        tessel::NodeDatas nodes;
        oneMesh = tessel::Bundle3D::loadObj(&meshes, &materials, &nodes, path) &&
                  meshes.meshDatas.size() == 1 && !meshes.meshDatas[0]->vertexFloats.empty();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return oneMesh ? 0 : 1;
}
