// Writes the 3D model fixtures (bundles of every version, OBJ + MTL + PNG, broken variants) into a
// folder: the seeds of the model fuzzers.
#include <cstdio>

#include "ModelFixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessel_model_fixtures DIRECTORY\n");
        return 2;
    }
    return tessel::fixtures::writeAllFixtures(argv[1]) ? 0 : 1;
}
