// Armature rigs for the armature tests and benchmark, written the way the editor exports them: the JSON
// text of an armature data file (skeletons, movements, texture rectangles, sheet names) and sprite sheets
// of solid-colour frames with their property lists. Only the keys a rig sets are written, so a test can
// leave a key out to see its default taken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessel::test::rig {

/// The colour of a bone or key frame, written as its "color" object (from data version 1.1 on).
struct Colour {
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

/// The transform keys shared by bones and key frames: "x", "y", "z", "kX", "kY", "cX", "cY", "color".
/// Radians; y up; unset keys are left out.
struct Transform {
    std::optional<float> x;
    std::optional<float> y;
    std::optional<int> z;
    std::optional<float> skewX;
    std::optional<float> skewY;
    std::optional<float> scaleX;
    std::optional<float> scaleY;
    std::optional<Colour> colour;

    /// A turn of the given radians written as the editor writes one: kX = angle, kY = -angle.
    Transform& rotated(float radians) {
        skewX = radians;
        skewY = -radians;
        return *this;
    }
    Transform& at(float px, float py) {
        x = px;
        y = py;
        return *this;
    }
    Transform& scaled(float sx, float sy) {
        scaleX = sx;
        scaleY = sy;
        return *this;
    }
};

/// Display type values of the data files.
enum DisplayKind { kSpriteDisplay = 0, kArmatureDisplay = 1, kParticleDisplay = 2 };

/// One element of a bone's "display_data".
struct Display {
    int type = kSpriteDisplay;
    std::string name;              // sprite frame (with or without ".png") or child armature name
    std::string plist;             // particle displays: the particle file, relative to the data file
    std::optional<Transform> skin; // sprite displays: the one "skin_data" element, when set

    static Display sprite(std::string frame, std::optional<Transform> skinData = Transform{}) {
        Display d;
        d.name = std::move(frame);
        d.skin = std::move(skinData);
        return d;
    }
    static Display armature(std::string armatureName) {
        Display d;
        d.type = kArmatureDisplay;
        d.name = std::move(armatureName);
        return d;
    }
    static Display particle(std::string file) {
        Display d;
        d.type = kParticleDisplay;
        d.plist = std::move(file);
        return d;
    }
};

/// One element of "bone_data".
struct Bone {
    std::string name;
    std::string parent; // empty: a top bone ("parent" left out)
    Transform transform;
    std::vector<Display> displays;
};

/// One element of a movement bone's "frame_data".
struct Frame {
    int frameIndex = 0;          // "fi" (data version 0.3 on)
    std::optional<int> duration; // "dr" (data versions below 0.3)
    Transform transform;
    std::optional<int> easing;           // "twE"
    std::vector<float> easingParams;     // "twEP", left out when empty
    std::optional<int> displayIndex;     // "dI"
    std::optional<bool> tweened;         // "tweenFrame"
    std::optional<int> blendSource;      // "bd_src"
    std::optional<int> blendDestination; // "bd_dst"
    std::string event;                   // "evt", left out when empty
};

/// One element of a movement's "mov_bone_data".
struct MovementBone {
    std::string name;
    std::optional<float> delay; // "dl"
    std::vector<Frame> frames;
};

/// One element of "mov_data".
struct Movement {
    std::string name;
    std::optional<int> duration;      // "dr"
    std::optional<int> durationTo;    // "to"
    std::optional<int> durationTween; // "drTW"
    std::optional<bool> loop;         // "lp"
    std::optional<int> easing;        // "twE"
    std::optional<float> scale;       // "sc"
    std::vector<MovementBone> bones;
};

/// One skeleton with its animation (both under the armature's name, as the editor writes them).
struct Armature {
    std::string name;
    float version = 1.6f; // at or above every threshold of the readers
    std::vector<Bone> bones;
    std::vector<Movement> movements;
    bool writeAnimation = true; // false: no "animation_data" element for this armature
};

/// One element of "texture_data"; contour vertices in file order.
struct Texture {
    std::string name;
    float width = 0;
    float height = 0;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::vector<std::vector<std::pair<float, float>>> contours;
};

/// A whole data file.
struct File {
    std::optional<float> contentScale;
    std::vector<Armature> armatures;
    std::vector<Texture> textures;
    std::vector<std::string> sheets; // "config_file_path" entries, e.g. "parts.png"
};

/// The JSON text of the file.
std::string json(const File& file);

/// Writes the JSON text to `path`; false when the file cannot be written.
bool writeJson(const std::filesystem::path& path, const File& file);

/// One frame of a solid sheet: a rectangle of one colour (0xRRGGBBAA, not premultiplied).
struct SolidFrame {
    std::string name; // the sprite frame name, e.g. "red.png"
    int width = 0;
    int height = 0;
    uint32_t rgba = 0xFFFFFFFF;
    uint32_t rightRgba = 0; // the right half's colour when not 0, so that flips show
};

/// A sprite sheet of solid-colour frames laid out left to right with a two-pixel transparent gap, so
/// that filtering at a frame's edge never picks up its neighbour.
struct SolidSheet {
    std::vector<SolidFrame> frames;

    /// Writes `<stem>.png` and `<stem>.plist` (format 2) into `folder`; false when either fails.
    bool write(const std::filesystem::path& folder, const std::string& stem) const;
    /// The property list text naming `imageFile` as its texture.
    std::string plist(const std::string& imageFile) const;
    /// The texture rectangle entry of a frame (name without its extension, size, the given pivot).
    static Texture texture(const SolidFrame& frame, float pivotX = 0.5f, float pivotY = 0.5f);
    /// The sheet's width and height in pixels.
    std::pair<int, int> size() const;
};

} // namespace tessel::test::rig
