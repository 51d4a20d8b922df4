// Base64 decoding (RFC 4648 alphabet), for layer data, embedded PNG text, console uploads and the data
// values of the user defaults.
#pragma once

namespace tessel {

/// Decodes into the caller's buffer, which must hold inLength * 3 / 4 bytes. Bytes outside the alphabet
/// are skipped; decoding stops at the first "=". Sets *outLength to the bytes written and returns the
/// number of errors: 1 when a group ends with a single symbol before its "=", else 0. Any thread.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

/// Decodes into a new buffer of inLength * 3 / 4 + 1 bytes (not terminated; the caller frees it with
/// free()). Returns the byte count, or 0 with *out null on an error or when memory runs out. Any thread.
int base64DecodeAlloc(const unsigned char* in, unsigned int inLength, unsigned char** out);

} // namespace tessel
