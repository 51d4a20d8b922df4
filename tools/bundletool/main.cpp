// bundletool: the bundle build's C++ steps.
//   bundletool lyt --frames <frames-index.json> --res <bundle folder> <description.json> <out.lyt>
//   bundletool ccz [--plain] <image.png> <out.pvr.ccz>
//   bundletool encipher <table.json> <out.b>
// Exits 1 with a log line naming the source and the item on any defect; no output file is left then.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "LayoutDescription.h"
#include "LayoutWriter.h"
#include "TableCipher.h"
#include "TextureArchive.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "ground/GameKeys.h"

namespace {

// Exit code 2 marks a wrong command line, apart from the 1 used when the work itself fails.
int usage() {
    std::fprintf(stderr, "usage: bundletool lyt --frames INDEX --res DIR DESCRIPTION OUT\n"
                         "       bundletool ccz [--plain] IMAGE OUT\n"
                         "       bundletool encipher TABLE OUT\n");
    return 2;
}

// Through a temporary name, so a failed step never leaves a file the build would take as done.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary file lies beside the target, so the rename stays within one directory.
    const std::string temporary = path + ".tmp";
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream lives in this inner block so that it is closed, and its buffer flushed,
        // before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            tessel::log("bundletool: cannot write '%s'", path.c_str());
            return false;
        }
    }
    std::error_code error;
    // Replaces an existing target. The overload with an error code reports failure through it
    // instead of throwing.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        tessel::log("bundletool: cannot write '%s': %s", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// Index, description, bytes and check follow one another, and the output is touched only in the
// last step. Options and the two file names may come in any order.
int runLyt(const std::vector<std::string>& args) {
    std::string framesPath, resourceRoot;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, without a value, falls through to the file list. That makes three
        // names or leaves a path empty, and either way ends in usage().
        if (args[i] == "--frames" && i + 1 < args.size()) {
            framesPath = args[++i];
        } else if (args[i] == "--res" && i + 1 < args.size()) {
            resourceRoot = args[++i];
        } else {
            files.push_back(args[i]);
        }
    }
    if (framesPath.empty() || resourceRoot.empty() || files.size() != 2) {
        return usage();
    }
    bundletool::FrameIndex frames;
    if (!frames.load(framesPath)) {
        return 1;
    }
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        tessel::log("bundletool: description '%s' cannot be read", files[0].c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    bundletool::LayoutDescription description(frames, resourceRoot, files[0]);
    bundletool::LayoutSpec spec;
    if (!description.parse(text.str(), &spec)) {
        return 1;
    }
    const std::vector<uint8_t> bytes = bundletool::writeLayout(spec);
    // Compares the finished bytes with the spec before anything is written, so a layout that fails
    // here leaves an earlier output file as it was.
    if (!bundletool::checkLayout(bytes, spec, files[0])) {
        return 1;
    }
    return writeFile(files[1], bytes) ? 0 : 1;
}

// Enciphers unless --plain appears, at any position among the arguments.
int runCcz(const std::vector<std::string>& args) {
    bool encipher = true;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a == "--plain") {
            encipher = false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        return usage();
    }
    const std::vector<uint8_t> bytes = bundletool::makeTextureArchive(files[0], encipher);
    // An empty result is the failure signal, and makeTextureArchive has already logged the reason.
    if (bytes.empty()) {
        return 1;
    }
    return writeFile(files[1], bytes) ? 0 : 1;
}

int runEncipher(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return usage();
    }
    // Opened in binary mode so that line endings reach the cipher unchanged.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        tessel::log("bundletool: table '%s' cannot be read", args[0].c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<unsigned char> bytes;
    if (!bundletool::encipherTable(text.str(), args[0], &bytes)) {
        return 1;
    }
    return writeFile(args[1], bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    // The key the game sets at launch, so the game opens what this writes.
    for (int i = 0; i < 4; ++i) {
        // Must come before the command runs, because the ccz step enciphers with this process-wide
        // key.
        tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
    }
    const std::string command = argv[1];
    // Leaves out the program name and the command, so the run functions see their own arguments
    // only.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "lyt") {
        return runLyt(args);
    }
    if (command == "ccz") {
        return runCcz(args);
    }
    if (command == "encipher") {
        return runEncipher(args);
    }
    return usage();
}
