// The scroll bars' two images, PNG as base64 text, drawn at build time by tools/ScrollBarImages.cpp.
#pragma once

namespace tessel::ui {

/// 12 x 6: a white half-disc with a soft rim, the bar's far end (mirrored for the near end).
extern const char* const kScrollBarCapPngBase64;
/// 12 x 1 of opaque white, stretched along the bar.
extern const char* const kScrollBarBodyPngBase64;

} // namespace tessel::ui
