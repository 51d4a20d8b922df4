// Script texts written into a test's own temporary folder and compiled from there, and a compact
// rendering of the parse tree for tables of expected shapes.
#pragma once

#include <cstdio>
#include <string>

#include "base/TextJoin.h"
#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/NBConcreteNode.h"
#include "support/TempFolder.h"

namespace tessel::test {

class ScriptFiles {
public:
    /// Writes `text` as a new file of the folder (bytes as given) and returns its path.
    std::string write(const std::string& text, const std::string& extension = ".nimbus") {
        const std::string path = _folder.file(tessel::joinText("script", ++_count, extension));
        writeAt(path, text);
        return path;
    }

    static void writeAt(const std::string& path, const std::string& text) {
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }

    /// The compiler's nodes for `text` written as a new file; null when it yields none.
    NBAbstractNodeList* compile(const std::string& text, bool* outCompiledNow = nullptr);

    const TempFolder& folder() const { return _folder; }

private:
    TempFolder _folder{"tessel-nimbus"};
    int _count = 0;
};

/// 'WORD'system'[WORD'S' LBRACE'{' RBRACE'}']' for a node and its children, nodes separated by spaces.
std::string describe(const NBConcreteNodeList& nodes);

/// The property at the top of `text` compiled alone ('position 1 2'), or null.
const NBPropertyAbstractNode* compileProperty(ScriptFiles* files, const std::string& text);

} // namespace tessel::test
