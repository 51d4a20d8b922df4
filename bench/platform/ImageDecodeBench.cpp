// Decoding a PNG and a JPEG through Image, against the plainest use of the same library (the floor).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "ImageFixtures.h"
#include "base/Configuration.h"
#include "platform/Image.h"

namespace {

using tessel::Image;
using tessel::test::Bytes;

// Smooth gradients with a little noise: compresses like a game sprite sheet, not like a flat colour.
Bytes makePicture(int side, int channels) {
    Bytes pixels(size_t(side) * size_t(side) * size_t(channels));
    // The fixed seed gives the same picture for a given size on every run; the generator below
    // relies on unsigned arithmetic wrapping at 32 bits.
    uint32_t state = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top three bits give noise from 0 to 7.
            const int noise = int(state >> 29);
            unsigned char* p = pixels.data() + (size_t(y) * size_t(side) + size_t(x)) * size_t(channels);
            // The mask wraps instead of clamping: at side 1024, x = 1023 gives 254, and noise of 7
            // makes 261, stored as 5.
            p[0] = static_cast<unsigned char>((x * 255 / side + noise) & 0xFF);
            p[1] = static_cast<unsigned char>((y * 255 / side + noise) & 0xFF);
            p[2] = static_cast<unsigned char>(((x + y) * 127 / side) & 0xFF);
            if (channels == 4) {
                // The left half is opaque; on the right, alpha climbs from 128 to 255 and starts
                // again every 128 rows.
                p[3] = static_cast<unsigned char>(x < side / 2 ? 255 : 128 + (y & 127));
            }
        }
    }
    return pixels;
}

// Written once per size, outside the timed loops.
const Bytes& pngFile(int side) {
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, so the encoded file is kept between calls. Map nodes do not move, so a returned
    // reference survives the insertion of another size.
    static std::map<int, Bytes> s_files;
    auto it = s_files.find(side);
    if (it == s_files.end()) {
        it = s_files
                 .emplace(side,
                          tessel::test::encodePng(side, side, PNG_COLOR_TYPE_RGBA, 8, makePicture(side, 4)))
                 .first;
    }
    return it->second;
}

// Keeps one file per size as pngFile does, but from a three-channel picture, since JPEG carries no
// alpha.
const Bytes& jpegFile(int side) {
    static std::map<int, Bytes> s_files;
    auto it = s_files.find(side);
    if (it == s_files.end()) {
        it = s_files.emplace(side, tessel::test::encodeJpeg(side, side, 3, makePicture(side, 3), 90)).first;
    }
    return it->second;
}

void decodeWithImage(benchmark::State& state, const Bytes& file) {
    tessel::Configuration::getInstance();
    const int side = int(state.range(0));
    {
        Image warmUp; // the untimed first run
        warmUp.initWithImageData(file.data(), int64_t(file.size()));
    }
    for (auto _ : state) {
        // Built and destroyed inside the loop, so each iteration also pays for the image's own
        // set-up and release, while the floors reuse one buffer.
        Image image;
        if (!image.initWithImageData(file.data(), int64_t(file.size()))) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.getData());
    }
    // Items are pixels, 1,048,576 an iteration at side 1024; bytes are those of the compressed
    // file, not of the decoded pixels.
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

void BM_ImageDecode_Png(benchmark::State& state) {
    decodeWithImage(state, pngFile(int(state.range(0))));
}
BENCHMARK(BM_ImageDecode_Png)->Arg(1024)->Unit(benchmark::kMillisecond);

// The floor: libpng's simplified reader straight into RGBA, without the premultiplication.
void BM_ImageFloor_PngSimplifiedRead(benchmark::State& state) {
    const int side = int(state.range(0));
    const Bytes& file = pngFile(side);
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4);
    for (auto _ : state) {
        png_image image{};
        // libpng checks the version before it reads, and expects the rest of the struct to be
        // zeroed.
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Must come between the two calls: the first fills in the file's own format, and the
        // second converts to whatever is set here.
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 means tightly packed rows, which matches the size of the buffer.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_ImageFloor_PngSimplifiedRead)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_ImageDecode_Jpeg(benchmark::State& state) {
    decodeWithImage(state, jpegFile(int(state.range(0))));
}
BENCHMARK(BM_ImageDecode_Jpeg)->Arg(1024)->Unit(benchmark::kMillisecond);

// The floor: libjpeg's own loop into one preallocated buffer.
void BM_ImageFloor_JpegDirect(benchmark::State& state) {
    const int side = int(state.range(0));
    const Bytes& file = jpegFile(side);
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The error manager has to be in place before the decompressor is created, as creation
        // itself can report errors through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + size_t(info.output_scanline) * size_t(side) * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_ImageFloor_JpegDirect)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
