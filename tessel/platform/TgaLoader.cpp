/*
 * Turns the bytes of a TGA file into a malloc'd record with its pixels. loadTgaFromMemory reads
 * the 18-byte header, refuses the types and depths it does not handle, checks that enough data is
 * there and only then allocates. Plain pixels are copied in one go, type 10 goes through
 * decodeRunLength, and both end with red and blue swapped for 24 and 32 bits. Rows are reversed
 * last, once the pixels are complete. A failure after the record exists goes through fail(), so
 * the caller gets a record with a status and no pixels.
 */
#include "platform/TgaLoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/ByteOrder.h"

namespace tessel {

namespace {

constexpr int64_t kHeaderBytes = 18;

// Where the pixels start: after the header, the image-ID field and the colour map, if any.
int64_t pixelDataOffset(const unsigned char* bytes) {
    // Colour map entries take whole bytes: 256 entries of 24 bits are 768 bytes, so with no image
    // ID the pixels start at 18 + 768 = 786. Entries of 15 bits round up to 2 bytes each.
    const int64_t idLength = bytes[0];
    int64_t colourMapBytes = 0;
    if (bytes[1] != 0) {
        const int64_t entries = readLittleEndian16(bytes + 5);
        const int64_t entryBits = bytes[7];
        colourMapBytes = entries * ((entryBits + 7) / 8);
    }
    return kHeaderBytes + idLength + colourMapBytes;
}

// TGA stores blue first; green and any alpha keep their places.
void swapRedAndBlue(unsigned char* pixel) {
    const unsigned char red = pixel[2];
    pixel[2] = pixel[0];
    pixel[0] = red;
}

// Run-length packets: a byte whose low 7 bits count the further pixels and whose high bit marks a
// repeat of one stored pixel; false when the data ends before every pixel is decoded.
bool decodeRunLength(const unsigned char* bytes, int64_t length, int64_t offset, TgaImage* image) {
    const int bytesPerPixel = image->pixelDepth / 8;
    const int64_t pixelCount = int64_t(image->width) * image->height;
    unsigned char* out = image->pixels;
    int64_t pixel = 0;
    while (pixel < pixelCount) {
        if (offset >= length) {
            return false;
        }
        // For example, 0x83 repeats one stored pixel 4 times, and 0x02 is followed by 3 separate
        // pixels.
        const unsigned char packet = bytes[offset++];
        // A packet that runs past the last pixel is cut there.
        const int64_t run = std::min<int64_t>((packet & 0x7F) + 1, pixelCount - pixel);
        const bool repeat = (packet & 0x80) != 0;
        const int64_t stored = repeat ? 1 : run;
        // Checked before any copy, so the reads below stay inside the data. Only the pixels kept
        // after the cut above have to be present.
        if (stored * bytesPerPixel > length - offset) {
            return false;
        }
        for (int64_t i = 0; i < run; ++i, ++pixel) {
            unsigned char* target = out + pixel * bytesPerPixel;
            if (i == 0 || !repeat) {
                std::memcpy(target, bytes + offset, size_t(bytesPerPixel));
                offset += bytesPerPixel;
                if (bytesPerPixel >= 3) {
                    swapRedAndBlue(target);
                }
            } else {
                // The previous pixel belongs to the same run and already has its channels swapped,
                // so it must not be swapped again.
                std::memcpy(target, target - bytesPerPixel, size_t(bytesPerPixel));
            }
        }
    }
    return true;
}

bool flipRows(TgaImage* image) {
    const size_t rowBytes = size_t(image->width) * (image->pixelDepth / 8);
    // An image without pixels asks for 1 byte, because malloc(0) may return null and would look
    // like exhausted memory.
    auto* row = static_cast<unsigned char*>(std::malloc(rowBytes ? rowBytes : 1));
    if (row == nullptr) {
        return false;
    }
    // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays.
    for (int y = 0; y < image->height / 2; ++y) {
        unsigned char* top = image->pixels + size_t(y) * rowBytes;
        unsigned char* bottom = image->pixels + size_t(image->height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    image->flipped = 0;
    return true;
}

int32_t fail(TgaImage* image, int32_t status) {
    std::free(image->pixels);
    image->pixels = nullptr;
    return image->status = status;
}

} // namespace

TgaImage* loadTgaFromMemory(const unsigned char* bytes, int64_t length) {
    if (bytes == nullptr) {
        return nullptr;
    }
    // Zeroed memory leaves pixels null, which lets fail() free them even before they are
    // allocated.
    auto* image = static_cast<TgaImage*>(std::calloc(1, sizeof(TgaImage)));
    if (image == nullptr) {
        return nullptr;
    }
    if (length < kHeaderBytes) {
        fail(image, kTgaHeaderUnreadable);
        return image;
    }
    image->type = bytes[2];
    image->width = readLittleEndian16(bytes + 12);
    image->height = readLittleEndian16(bytes + 14);
    image->pixelDepth = bytes[16];
    image->alphaBits = bytes[17] & 0x0F;
    // Bit 5 marks a file whose first row is the top one. Such rows are reversed below, so loaded
    // images have the bottom row first.
    image->flipped = (bytes[17] & 0x20) != 0;

    if (image->type == 1) {
        fail(image, kTgaColourMapped);
        return image;
    }
    const uint8_t depth = image->pixelDepth;
    if ((image->type != 2 && image->type != 3 && image->type != 10) ||
        (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
        fail(image, kTgaTypeNotSupported);
        return image;
    }
    const int bytesPerPixel = depth / 8;
    // At most 65535 x 65535 x 4 bytes: the product fits in 64 bits.
    const int64_t pixelBytes = int64_t(image->width) * image->height * bytesPerPixel;
    const int64_t offset = pixelDataOffset(bytes);
    // Plain data must all be present before anything is allocated; run-length data needs at least one
    // packet per 128 pixels.
    const int64_t available = length - offset;
    const int64_t pixelCount = int64_t(image->width) * image->height;
    // For 300 run-length pixels, 2 bytes are refused (256 < 300) and 3 pass (384). This bounds the
    // allocation by the data's length; decodeRunLength still finds data that ends early.
    if (image->type != 10 ? pixelBytes > available : available < 0 || available * 128 < pixelCount) {
        fail(image, kTgaPixelDataMissing);
        return image;
    }
    image->pixels = static_cast<unsigned char*>(std::malloc(size_t(pixelBytes ? pixelBytes : 1)));
    if (image->pixels == nullptr) {
        fail(image, kTgaHeaderUnreadable);
        return image;
    }
    if (image->type == 10) {
        if (!decodeRunLength(bytes, length, offset, image)) {
            fail(image, kTgaPixelDataMissing);
            return image;
        }
    } else {
        std::memcpy(image->pixels, bytes + offset, size_t(pixelBytes));
        if (bytesPerPixel >= 3) {
            for (int64_t i = 0; i < pixelBytes; i += bytesPerPixel) {
                swapRedAndBlue(image->pixels + i);
            }
        }
    }
    if (image->flipped && !flipRows(image)) {
        fail(image, kTgaHeaderUnreadable);
        return image;
    }
    image->status = kTgaOk;
    return image;
}

// Takes null, and a record whose pixels were adopted, since free(nullptr) does nothing.
void freeTga(TgaImage* image) {
    if (image != nullptr) {
        std::free(image->pixels);
        std::free(image);
    }
}

} // namespace tessel
