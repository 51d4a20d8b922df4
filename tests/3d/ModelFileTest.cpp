/*
 * Writes generated model files under the models folder and searches the captured log. The byte
 * overload of putModel passes its data to the text one, so both write alike.
 */
#include "ModelFileTest.h"
#include "base/TextJoin.h"

namespace tessel::test {

std::string ModelFileTest::putModel(const std::string& name, const std::vector<uint8_t>& bytes) {
    return putModel(name, std::string(bytes.begin(), bytes.end()));
}

std::string ModelFileTest::putModel(const std::string& name, const std::string& text) {
    writeFile(_res + "models/" + name, text);
    return tessel::joinText("models/", name);
}

bool ModelFileTest::loggedWith(const std::string& first, const std::string& second) {
    // Takes all lines at once, so a match uses up the others too.
    for (const std::string& line : _log.takeLines()) {
        if (line.find(first) != std::string::npos && line.find(second) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace tessel::test
