// What a nickname may hold, kept in one place for the game (what it sends and what it shows) and for
// our ranking service (what it takes): valid UTF-8 without hidden characters. Plain functions of the
// text: no engine, no log, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// The length of the valid UTF-8 sequence starting at `at` (with its code point in outCodePoint); 0 when
/// none starts there (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
size_t utf8SequenceAt(const std::string& text, size_t at, uint32_t* outCodePoint);

/// Characters no nickname keeps: the controls (C0, DEL, C1), the line and paragraph separators, and the
/// marks, embeddings, overrides and isolates that turn the direction of the text after them (a name
/// that reverses the rest of a line shown beside it).
bool isHiddenNickCharacter(uint32_t codePoint);

/// The nickname without invalid UTF-8 and hidden characters, cut to at most maxBytes at a character
/// boundary.
std::string cleanNick(const std::string& nick, size_t maxBytes);

/// Whether the text is valid UTF-8 holding no hidden character.
bool isCleanNick(const std::string& nick);
