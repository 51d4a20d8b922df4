// A layout as the writer sees it: the description after parsing, with every default filled in and every
// image reference resolved. The writer builds the file from it and the self-check compares the file
// read back against it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bundletool {

/// A file reference of a layout: type 0 a file under the resource root, type 1 a frame of plist.
struct ImageRef {
    std::string path;
    std::string plist;
    int resourceType = 0;

    bool empty() const { return path.empty(); }
    bool operator==(const ImageRef&) const = default;
};

struct Rgb {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    bool operator==(const Rgb&) const = default;
};

/// One node. Fields a class does not use keep their defaults and are not written for it.
struct NodeSpec {
    std::string className;       // the reader's class: "Node", "Button", ...
    std::string customClassName; // "GameButton", "GameSprite" or empty
    std::string name;
    std::string path; // "a/b" from the root, for messages and timeline tracks

    // Common options.
    float x = 0, y = 0, width = 0, height = 0;
    float scaleX = 1, scaleY = 1, anchorX = 0.5f, anchorY = 0.5f;
    float skewX = 0, skewY = 0;
    Rgb color;
    uint8_t alpha = 255;
    bool visible = true;
    int zOrder = 0, tag = 0, actionTag = 0;
    bool touchEnabled = false, flipX = false, flipY = false;
    std::string userData;

    // Images: the sprite's, image view's, bar's or panel background's in image; a button's three states.
    ImageRef image, pressed, disabled;
    bool scale9 = false;
    std::array<float, 4> capInsets{0, 0, 0, 0};
    float scale9Width = 0, scale9Height = 0;

    // Texts of Text, TextField, Button titles and TextAtlas.
    std::string text, font, placeHolder, startChar;
    int fontSize = 0;
    Rgb textColor;
    int hAlignment = 0, vAlignment = 0, areaWidth = 0, areaHeight = 0;
    int maxLength = 0;
    int itemWidth = 0, itemHeight = 0;

    // LoadingBar.
    int percent = 0, barDirection = 0;

    // Layout and its scrolling kin.
    bool clip = false;
    int colorType = 0;
    Rgb bgColor;
    uint8_t bgOpacity = 255;
    float innerWidth = 0, innerHeight = 0;
    int scrollDirection = 0;
    bool bounce = false;
    int itemMargin = 0;
    std::string directionType, horizontalType, verticalType;

    std::vector<NodeSpec> children;
};

/// One key frame; which value fields count depends on the track's property.
struct KeyFrameSpec {
    int index = 0;
    bool tween = true;
    float x = 0, y = 0; // point and pair frames; blend source and destination
    Rgb color;
    int intValue = 0;
    bool boolValue = true;
    std::string text; // event name
    ImageRef image;   // texture frames
    bool hasEasing = false;
    int easingType = 0;
    std::vector<std::array<float, 2>> easingPoints;
};

struct TrackSpec {
    std::string nodePath;
    std::string property;
    int actionTag = 0;
    std::vector<KeyFrameSpec> frames;
};

struct ClipSpec {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

struct LayoutSpec {
    std::vector<std::string> textures; // sorted sheets the type-1 references use
    NodeSpec root;
    int duration = 0;
    float speed = 1.0f;
    std::vector<TrackSpec> tracks;
    std::vector<ClipSpec> clips;
};

} // namespace bundletool
