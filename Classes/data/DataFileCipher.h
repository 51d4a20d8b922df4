// The decipher of the bundle's enciphered data tables ("jsonb/" and the other ".b" files): one XXTEA
// block over the file's whole 32-bit words, the 0..3 bytes after them stored as they are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {
class Data;
}

/// XXTEA in place over n words: n > 1 enciphers n words, n < -1 deciphers -n words, -1..1 does
/// nothing. The key is four 32-bit words.
void xxteaDecipher(uint32_t* words, int32_t n, const uint32_t key[4]);

/// The data-file key of the build as four little-endian words of its 16 characters.
void dataFileKeyWords(uint32_t outKey[4]);

/// Deciphers the whole words of a file read by FileUtils::getDataFromFile in place with the data-file
/// key; its size does not change. Files under 8 bytes (one word or none) stay as they are.
void decipherDataFile(tessel::Data& data);

/// decipherDataFile over raw bytes, for a file read into a buffer of the caller's.
void decipherDataBytes(unsigned char* bytes, size_t size);

/// The inverse of decipherDataFile over raw bytes, for the bundle build that makes the ".b" files: the
/// whole words enciphered in place with the data-file key, the tail and files under 8 bytes as they are.
void encipherDataBytes(unsigned char* bytes, size_t size);
