/*
 * Turns rig structs into the two things a test loads: the JSON text of a data file, and a PNG
 * sheet with its property list. For the JSON, one rapidjson writer is passed down from the whole
 * file to bones, movements, frames and textures; each helper appends at the writer's current
 * position, so calls must follow the nesting of the output and each start needs its matching end.
 * The optional-value helpers write nothing for an unset value. The sheet's size, property list and
 * pixels come from separate walks over the same frames, which must advance by the same step.
 */
#include "ArmatureRig.h"

#include <algorithm>
#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/TextJoin.h"
#include "support/PngFile.h"

namespace tessel::test::rig {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void key(Writer& w, const char* name) {
    w.Key(name);
}

// Key and value are written together or not at all, as the writer needs a value after a key. A
// plain float argument converts to a set optional, so a texture width of 0 is still written. The
// widening to double is exact, and narrowing back gives the same float.
void number(Writer& w, const char* name, const std::optional<float>& value) {
    if (value) {
        key(w, name);
        w.Double(double(*value));
    }
}

void integer(Writer& w, const char* name, const std::optional<int>& value) {
    if (value) {
        key(w, name);
        w.Int(*value);
    }
}

void boolean(Writer& w, const char* name, const std::optional<bool>& value) {
    if (value) {
        key(w, name);
        w.Bool(*value);
    }
}

// The key is written even for an empty string, so callers that want it left out test for that
// first. Passing the length keeps a zero byte inside the text from cutting it short.
void text(Writer& w, const char* name, const std::string& value) {
    key(w, name);
    w.String(value.c_str(), rapidjson::SizeType(value.size()));
}

// Adds its keys to the object the caller has open, which lets bones, key frames and skins share
// it.
void transformKeys(Writer& w, const Transform& t) {
    number(w, "x", t.x);
    number(w, "y", t.y);
    integer(w, "z", t.z);
    number(w, "kX", t.skewX);
    number(w, "kY", t.skewY);
    number(w, "cX", t.scaleX);
    number(w, "cY", t.scaleY);
    if (t.colour) {
        key(w, "color");
        w.StartObject();
        integer(w, "a", t.colour->a);
        integer(w, "r", t.colour->r);
        integer(w, "g", t.colour->g);
        integer(w, "b", t.colour->b);
        w.EndObject();
    }
}

void display(Writer& w, const Display& d) {
    w.StartObject();
    integer(w, "displayType", d.type);
    if (d.type == kParticleDisplay) {
        text(w, "plist", d.plist);
    } else {
        text(w, "name", d.name);
    }
    // Display::sprite sets an empty skin by default, so a plain sprite still gets one element
    // holding kX and kY of 0; pass std::nullopt to leave the array out.
    if (d.type == kSpriteDisplay && d.skin) {
        key(w, "skin_data");
        w.StartArray();
        w.StartObject();
        // The reader takes absent skin skews as 1, not 0: the editor always writes them.
        Transform skin = *d.skin;
        skin.skewX = skin.skewX.value_or(0.0f);
        skin.skewY = skin.skewY.value_or(0.0f);
        transformKeys(w, skin);
        w.EndObject();
        w.EndArray();
    }
    w.EndObject();
}

void bone(Writer& w, const Bone& b) {
    w.StartObject();
    text(w, "name", b.name);
    if (!b.parent.empty()) {
        text(w, "parent", b.parent);
    }
    transformKeys(w, b.transform);
    key(w, "display_data");
    w.StartArray();
    for (const Display& d : b.displays) {
        display(w, d);
    }
    w.EndArray();
    w.EndObject();
}

void frame(Writer& w, const Frame& f, float version) {
    w.StartObject();
    // The version decides only about the index: 0.2 leaves "fi" out, 0.3f and 1.6 write it. The
    // duration below depends on being set, not on the version, so a frame can carry both.
    if (version >= 0.3f) {
        integer(w, "fi", f.frameIndex);
    }
    integer(w, "dr", f.duration);
    transformKeys(w, f.transform);
    integer(w, "twE", f.easing);
    if (!f.easingParams.empty()) {
        key(w, "twEP");
        w.StartArray();
        for (float p : f.easingParams) {
            w.Double(double(p));
        }
        w.EndArray();
    }
    integer(w, "dI", f.displayIndex);
    boolean(w, "tweenFrame", f.tweened);
    integer(w, "bd_src", f.blendSource);
    integer(w, "bd_dst", f.blendDestination);
    if (!f.event.empty()) {
        text(w, "evt", f.event);
    }
    w.EndObject();
}

void movement(Writer& w, const Movement& m, float version) {
    w.StartObject();
    text(w, "name", m.name);
    integer(w, "dr", m.duration);
    integer(w, "to", m.durationTo);
    integer(w, "drTW", m.durationTween);
    boolean(w, "lp", m.loop);
    integer(w, "twE", m.easing);
    number(w, "sc", m.scale);
    key(w, "mov_bone_data");
    w.StartArray();
    for (const MovementBone& b : m.bones) {
        w.StartObject();
        text(w, "name", b.name);
        number(w, "dl", b.delay);
        key(w, "frame_data");
        w.StartArray();
        for (const Frame& f : b.frames) {
            frame(w, f, version);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void texture(Writer& w, const Texture& t) {
    w.StartObject();
    text(w, "name", t.name);
    number(w, "width", t.width);
    number(w, "height", t.height);
    number(w, "pX", t.pivotX);
    number(w, "pY", t.pivotY);
    key(w, "contour_data");
    w.StartArray();
    for (const auto& contour : t.contours) {
        w.StartObject();
        key(w, "vertex");
        w.StartArray();
        for (const auto& [x, y] : contour) {
            w.StartObject();
            number(w, "x", x);
            number(w, "y", y);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// Shared by size, plist and write: the rectangles in the property list match the painted pixels
// only while all three step by frame width plus this gap.
constexpr int kGap = 2;

} // namespace

std::string json(const File& file) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    number(w, "content_scale", file.contentScale);
    key(w, "armature_data");
    w.StartArray();
    for (const Armature& a : file.armatures) {
        w.StartObject();
        text(w, "name", a.name);
        number(w, "version", a.version);
        key(w, "bone_data");
        w.StartArray();
        for (const Bone& b : a.bones) {
            bone(w, b);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    key(w, "animation_data");
    w.StartArray();
    // Animations form their own top-level array, tied to the skeletons by name alone, hence a
    // second pass. An armature with no movements still gets an entry with an empty mov_data unless
    // writeAnimation is false.
    for (const Armature& a : file.armatures) {
        if (!a.writeAnimation) {
            continue;
        }
        w.StartObject();
        text(w, "name", a.name);
        key(w, "mov_data");
        w.StartArray();
        for (const Movement& m : a.movements) {
            movement(w, m, a.version);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    key(w, "texture_data");
    w.StartArray();
    for (const Texture& t : file.textures) {
        texture(w, t);
    }
    w.EndArray();
    key(w, "config_file_path");
    w.StartArray();
    for (const std::string& sheet : file.sheets) {
        w.String(sheet.c_str(), rapidjson::SizeType(sheet.size()));
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool writeJson(const std::filesystem::path& path, const File& file) {
    std::ofstream out(path, std::ios::binary);
    out << json(file);
    return bool(out);
}

std::pair<int, int> SolidSheet::size() const {
    int width = 0;
    int height = 1;
    for (const SolidFrame& f : frames) {
        // The gap is added after the last frame too: widths 8 and 4 give 10 + 6 = 16. With no
        // frames the result is 1 x 1, so the picture never has a zero side.
        width += f.width + kGap;
        height = std::max(height, f.height);
    }
    return {std::max(width, 1), height};
}

std::string SolidSheet::plist(const std::string& imageFile) const {
    auto pair = [](int a, int b) { return tessel::joinText("{", a, ",", b, "}"); };
    std::string entries;
    int x = 0;
    for (const SolidFrame& f : frames) {
        // Frames of 8 x 6 and 4 x 10 give {{0,0},{8,6}} and {{10,0},{4,10}}. A zero offset and a
        // source size equal to the frame's mark it as untrimmed.
        entries +=
            tessel::joinText("<key>", f.name, "</key><dict><key>frame</key><string>{", pair(x, 0), ",",
                             pair(f.width, f.height), "}</string><key>offset</key><string>{0,0}</string>",
                             "<key>rotated</key><false/><key>sourceSize</key><string>",
                             pair(f.width, f.height), "</string></dict>");
        x += f.width + kGap;
    }
    const auto [width, height] = size();
    return tessel::joinText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                            "version=\"1.0\"><dict><key>frames</key><dict>",
                            entries, "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>",
                            "<key>size</key><string>", pair(width, height),
                            "</string><key>textureFileName</key><string>", imageFile,
                            "</string></dict></dict></plist>\n");
}

bool SolidSheet::write(const std::filesystem::path& folder, const std::string& stem) const {
    const auto [width, height] = size();
    // Starting from zero leaves the gaps, and the rows below shorter frames, fully transparent.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    int left = 0;
    for (const SolidFrame& f : frames) {
        for (int row = 0; row < f.height; ++row) {
            for (int column = left; column < left + f.width; ++column) {
                // Integer halving gives the odd column to the right: at width 5, columns 0 and 1
                // take rgba and 2 to 4 take rightRgba.
                const bool right = f.rightRgba != 0 && column - left >= f.width / 2;
                const uint32_t rgba = right ? f.rightRgba : f.rgba;
                uint8_t* p = &pixels[(size_t(row) * size_t(width) + size_t(column)) * 4];
                // Shifts pick the channels from the top byte down, whatever the machine's byte
                // order: 0xFF8000FF becomes 255, 128, 0, 255.
                p[0] = uint8_t(rgba >> 24);
                p[1] = uint8_t(rgba >> 16);
                p[2] = uint8_t(rgba >> 8);
                p[3] = uint8_t(rgba);
            }
        }
        left += f.width + kGap;
    }
    if (!writePngFile((folder / (stem + ".png")).string(), width, height, pixels, PngChannels::Rgba)) {
        return false;
    }
    std::ofstream out(folder / (stem + ".plist"), std::ios::binary);
    out << plist(stem + ".png");
    return bool(out);
}

Texture SolidSheet::texture(const SolidFrame& frame, float pivotX, float pivotY) {
    Texture t;
    // Cuts at the last dot: "a.b.png" becomes "a.b". Without a dot rfind returns npos and substr
    // keeps the whole name.
    t.name = frame.name.substr(0, frame.name.rfind('.'));
    t.width = float(frame.width);
    t.height = float(frame.height);
    t.pivotX = pivotX;
    t.pivotY = pivotY;
    return t;
}

} // namespace tessel::test::rig
