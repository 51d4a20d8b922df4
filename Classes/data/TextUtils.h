// Text replacement and splitting as the game's tables and save values need them.
#pragma once

#include <string>
#include <vector>

/// Replaces every occurrence of `from` (never empty) by `to` in place; inserted text is not searched
/// again. Returns the text.
std::string& replaceAll(std::string& text, const std::string& from, const std::string& to);

/// Appends the pieces between the separators to `outPieces`: adjacent separators give an empty piece,
/// a trailing separator an empty last piece, an empty text one empty piece.
void splitString(std::string text, const std::string& separator, std::vector<std::string>& outPieces);
