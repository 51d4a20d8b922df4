/*
 * Replaces and splits text by plain searches from left to right.
 */
#include "data/TextUtils.h"

std::string& replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return text;
    }
    size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Skipping the inserted text ends the loop even when `to` contains `from`: "a" to "aa"
        // turns "aba" into "aabaa".
        position += to.size();
    }
    return text;
}

void splitString(std::string text, const std::string& separator, std::vector<std::string>& outPieces) {
    if (separator.empty()) {
        outPieces.push_back(text);
        return;
    }
    // The added separator closes the last piece: "a,b" is read as "a,b,".
    text += separator;
    size_t i = 0;
    while (i < text.size()) {
        const size_t c = text.find(separator, i);
        if (c == std::string::npos) {
            break;
        }
        outPieces.push_back(text.substr(i, c - i));
        i = c + separator.size();
    }
}
