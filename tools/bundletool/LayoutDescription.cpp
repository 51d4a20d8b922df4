/*
 * Turns the text of a layout description into a tree of nodes plus an optional timeline, refusing
 * the input at the first defect found. The parse call checks the top-level keys, then a recursive
 * node reader fills the tree, and the timeline is read last because its tracks look up nodes in
 * that finished tree. Both stages go through one helper object that lives for a single parse, logs
 * failures and collects the sheets that frame references touch. Tracks write action tags back into
 * the tree, so tag uniqueness and the sheet list are settled at the end. The caller's result is
 * assigned after everything has passed, so a failed parse leaves it as it was.
 */
#include "LayoutDescription.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "platform/Image.h"

namespace bundletool {

namespace {

using Value = rapidjson::Value;

// Accepted on a node of whatever class. A key added here must also be read in readNode, otherwise
// it would pass the key check and have no effect.
const std::set<std::string> kCommonKeys = {"class", "name",  "pos",      "size",     "scale",    "anchor",
                                           "skew",  "color", "alpha",    "visible",  "zOrder",   "tag",
                                           "touch", "flip",  "userData", "children", "actionTag"};
// Shared by Layout, PageView, ScrollView and ListView; the last two add their scrolling keys to a
// copy in classKeys.
const std::set<std::string> kPanelKeys = {"image", "clip", "bgColor", "colorType", "bgOpacity", "scale9"};

// The keys each class takes besides the common ones.
const std::map<std::string, std::set<std::string>>& classKeys() {
    // Built on the first call and then kept, so every call returns the same map. readNode depends
    // on that: it takes find() from one call and compares it with end() from another, which is
    // valid only within one container.
    static const std::map<std::string, std::set<std::string>> keys = [] {
        std::map<std::string, std::set<std::string>> k;
        // An empty set still registers the class. Node takes the common keys and nothing more,
        // while a class with no entry here is refused outright.
        k["Node"] = {};
        k["Sprite"] = {"image", "gameSprite"};
        k["Button"] = {"image",    "pressed",   "disabled", "text", "font",
                       "fontSize", "textColor", "scale9",   "plain"};
        k["ImageView"] = {"image", "scale9"};
        k["Text"] = {"text", "font", "fontSize", "hAlign", "vAlign", "area"};
        k["TextAtlas"] = {"charMap", "text", "startChar", "itemSize"};
        k["TextField"] = {"text", "font", "fontSize", "placeHolder", "maxLength"};
        k["LoadingBar"] = {"image", "percent", "direction", "scale9"};
        k["Layout"] = kPanelKeys;
        k["PageView"] = kPanelKeys;
        k["ScrollView"] = kPanelKeys;
        k["ScrollView"].insert({"innerSize", "direction", "bounce"});
        k["ListView"] = kPanelKeys;
        k["ListView"].insert({"innerSize", "directionType", "gravity", "itemMargin", "bounce"});
        return k;
    }();
    return keys;
}

// Works by exclusion, so it gives a meaningful answer only for a class name that classKeys has
// already accepted; readNode calls it after that check.
bool isWidgetClass(const std::string& c) {
    return c != "Node" && c != "Sprite";
}

// Widgets whose reader would switch touch off unless the file says otherwise, and which need it.
bool touchesByDefault(const std::string& c) {
    return c == "Button" || c == "TextField" || c == "ScrollView" || c == "ListView" || c == "PageView";
}

} // namespace

// State and helpers of one parse. The read helpers share a contract: an absent optional key
// returns true and leaves the target untouched, so defaults set beforehand survive; a value of the
// wrong type logs and returns false. That lets callers chain them with || or && and stop at the
// first failure, which keeps the log to one message per defect.
struct LayoutDescription::Context {
    const LayoutDescription& owner;
    // Sheets named by the frame references resolved so far, from nodes and from texture key frames
    // alike. The set drops repeats and keeps the names sorted for the final texture list.
    std::set<std::string> sheets;

    // Returns false in every case, so a caller can log and give up in one return statement.
    bool fail(const std::string& item, const std::string& what) const {
        tessel::log("bundletool: %s: %s: %s", owner._source.c_str(), item.c_str(), what.c_str());
        return false;
    }

    bool readPair(const Value& v, const char* key, const std::string& item, float* a, float* b) const {
        if (!v.HasMember(key)) {
            return true;
        }
        const Value& p = v[key];
        // Both elements are checked before either target is written, so a bad pair such as [10,
        // "a"] does not leave half a value behind.
        if (!p.IsArray() || p.Size() != 2 || !p[0].IsNumber() || !p[1].IsNumber()) {
            return fail(item, std::string("\"") + key + "\" must be [number, number]");
        }
        *a = p[0].GetFloat();
        *b = p[1].GetFloat();
        return true;
    }

    bool readInt(const Value& v, const char* key, const std::string& item, int* out,
                 bool required = false) const {
        if (!v.HasMember(key)) {
            return required ? fail(item, std::string("\"") + key + "\" is required for this class") : true;
        }
        // rapidjson's IsInt is strict: 3 passes, while 3.0 is stored as a double and is refused,
        // as is a whole number that does not fit in 32 bits.
        if (!v[key].IsInt()) {
            return fail(item, std::string("\"") + key + "\" must be an integer");
        }
        *out = v[key].GetInt();
        return true;
    }

    bool readBool(const Value& v, const char* key, const std::string& item, bool* out) const {
        if (!v.HasMember(key)) {
            return true;
        }
        if (!v[key].IsBool()) {
            return fail(item, std::string("\"") + key + "\" must be true or false");
        }
        *out = v[key].GetBool();
        return true;
    }

    bool readString(const Value& v, const char* key, const std::string& item, std::string* out) const {
        if (!v.HasMember(key)) {
            return true;
        }
        if (!v[key].IsString()) {
            return fail(item, std::string("\"") + key + "\" must be a string");
        }
        *out = v[key].GetString();
        return true;
    }

    bool readRgb(const Value& v, const char* key, const std::string& item, Rgb* out) const {
        if (!v.HasMember(key)) {
            return true;
        }
        const Value& c = v[key];
        if (!c.IsArray() || c.Size() != 3) {
            return fail(item, std::string("\"") + key + "\" must be [r, g, b]");
        }
        // Components stay int until the range check has passed. Narrowed first, 256 would wrap to
        // 0 and be accepted as a valid colour.
        int rgb[3];
        for (unsigned i = 0; i < 3; ++i) {
            if (!c[i].IsInt() || c[i].GetInt() < 0 || c[i].GetInt() > 255) {
                return fail(item, std::string("\"") + key + "\" components must be integers 0 to 255");
            }
            rgb[i] = c[i].GetInt();
        }
        *out = Rgb{uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
        return true;
    }

    // The path is taken relative to the resource root, and a directory does not count as a file.
    bool fileExists(const std::string& path) const {
        return !path.empty() &&
               std::filesystem::is_regular_file(std::filesystem::path(owner._resourceRoot) / path);
    }

    // "frame:<name>" or "file:<path>"; *width and *height get the picture's size when asked for.
    bool resolveImage(const std::string& ref, const std::string& item, ImageRef* out, int* width = nullptr,
                      int* height = nullptr) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // "frame:ok.png" gives the name "ok.png", which must be in the frame index; the result is
        // a type 1 reference carrying the sheet that holds the frame.
        if (ref.rfind("frame:", 0) == 0) {
            const std::string name = ref.substr(6);
            const FrameEntry* frame = owner._frames.find(name);
            if (frame == nullptr) {
                return fail(item, "frame '" + name + "' is in no sheet of the frame index");
            }
            *out = ImageRef{name, frame->sheet, 1};
            sheets.insert(frame->sheet);
            // Only width is tested, yet both targets are written, so a caller must pass both
            // pointers or neither.
            if (width != nullptr) {
                *width = frame->width;
                *height = frame->height;
            }
            return true;
        }
        if (ref.rfind("file:", 0) == 0) {
            const std::string path = ref.substr(5);
            if (!fileExists(path)) {
                return fail(item, "file '" + path + "' is not in the resource folder");
            }
            *out = ImageRef{path, "", 0};
            // The file is opened and decoded only when the caller wants its size. References
            // resolved without size pointers, such as a button's pressed and disabled pictures or
            // a panel background, are checked for existence alone.
            if (width != nullptr && !imageSize(path, width, height)) {
                return fail(item, "file '" + path + "' is not an image");
            }
            return true;
        }
        return fail(item, "image reference '" + ref + "' must start with \"frame:\" or \"file:\"");
    }

    // Gets the size by loading the whole file into memory and decoding it. The two targets are
    // written only when decoding succeeds.
    bool imageSize(const std::string& path, int* width, int* height) const {
        std::ifstream in(std::filesystem::path(owner._resourceRoot) / path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        auto* image = new tessel::Image();
        const bool ok = image->initWithImageData(reinterpret_cast<const unsigned char*>(data.data()),
                                                 int64_t(data.size()));
        if (ok) {
            *width = image->getWidth();
            *height = image->getHeight();
        }
        // The image is reference counted, so the reference gained from new is given back with
        // release rather than delete, and on the failure path as well.
        image->release();
        return ok;
    }

    bool readImage(const Value& v, const char* key, const std::string& item, ImageRef* out, bool required,
                   int* width = nullptr, int* height = nullptr) {
        if (!v.HasMember(key)) {
            return required ? fail(item, std::string("\"") + key + "\" is required for this class") : true;
        }
        if (!v[key].IsString()) {
            return fail(item, std::string("\"") + key + "\" must be an image reference string");
        }
        return resolveImage(v[key].GetString(), item, out, width, height);
    }

    // Needs the node's final width and height, because they are the fallback for the stretched
    // size. readNode therefore calls it after the picture's own size has been filled in: a 40 by
    // 20 picture with neither a node size nor a scale9 size ends up with a scale9 size of 40 by
    // 20.
    bool readScale9(const Value& v, const std::string& item, NodeSpec* n) const {
        if (!v.HasMember("scale9")) {
            return true;
        }
        const Value& s = v["scale9"];
        if (!s.IsObject() || !s.HasMember("insets") || !s["insets"].IsArray() || s["insets"].Size() != 4) {
            return fail(item, "\"scale9\" must be {\"insets\": [x, y, w, h], \"size\": [w, h]}");
        }
        for (unsigned i = 0; i < 4; ++i) {
            if (!s["insets"][i].IsNumber()) {
                return fail(item, "\"scale9\" insets must be numbers");
            }
            n->capInsets[i] = s["insets"][i].GetFloat();
        }
        n->scale9 = true;
        n->scale9Width = n->width;
        n->scale9Height = n->height;
        return readPair(s, "size", item, &n->scale9Width, &n->scale9Height);
    }

    // The font name is optional, but a given one must exist as a file. Text and TextField demand a
    // font size; a Button demands one only when it has a "text" key.
    bool readFont(const Value& v, const std::string& item, NodeSpec* n, bool fontSizeRequired) const {
        if (!readString(v, "font", item, &n->font)) {
            return false;
        }
        if (!n->font.empty() && !fileExists(n->font)) {
            return fail(item, "font '" + n->font + "' is not in the resource folder");
        }
        if (!readInt(v, "fontSize", item, &n->fontSize, fontSizeRequired)) {
            return false;
        }
        // The range is tested only for a size that was given. A button without a title may leave
        // it out and keep the model's default of 0, which this test would otherwise refuse.
        if (v.HasMember("fontSize") && n->fontSize <= 0) {
            return fail(item, "\"fontSize\" must be above 0");
        }
        return true;
    }

    // Fills one node and recurses into its children. An empty parentPath marks the root. The order
    // matters: class and name come first because the messages, the permitted keys and the parent
    // rules depend on them, then the common values, the class's own values, the size fallback and
    // scale9, and finally the children.
    bool readNode(const Value& v, const std::string& parentPath, const std::string& parentClass,
                  NodeSpec* n) {
        if (!v.IsObject()) {
            return fail(parentPath.empty() ? "root" : parentPath, "a node must be a JSON object");
        }
        std::string item = parentPath.empty() ? "root" : parentPath + "/?";
        if (!readString(v, "class", item, &n->className) || !readString(v, "name", item, &n->name)) {
            return false;
        }
        // A child of the root gets just its name, one level further down gets "panel/ok", and so
        // on. Tracks address nodes by these same paths, so the format has to agree with how
        // findNode splits them.
        n->path = parentPath.empty() ? "" : (parentPath == "." ? n->name : parentPath + "/" + n->name);
        item = "node '" + (n->path.empty() ? n->name : n->path) + "'";
        // A missing "class" is caught here too: className is then still empty, and no entry of the
        // table has an empty name.
        const auto keys = classKeys().find(n->className);
        if (keys == classKeys().end()) {
            return fail(item, "class '" + n->className + "' is not one the game's layouts use");
        }
        // Unknown keys are refused because the readers below treat an absent key as "use the
        // default". A misspelt "zorder" would otherwise be skipped quietly and the node drawn with
        // z order 0.
        for (rapidjson::SizeType i = 0; i < v.MemberCount(); ++i) {
            const auto it = v.MemberBegin() + i; // rapidjson's iterator != is ambiguous in C++20
            const std::string key = it->name.GetString();
            if (kCommonKeys.count(key) == 0 && keys->second.count(key) == 0) {
                return fail(item, "key \"" + key + "\" is not one of class " + n->className);
            }
        }
        // The test is for the exact class, so even another panel such as a ScrollView is refused
        // as a direct page. It can still sit inside a Layout page.
        if (parentClass == "PageView" && n->className != "Layout") {
            return fail(item,
                        "a page view keeps only Layout pages; this " + n->className + " would be dropped");
        }
        if (parentClass == "ListView" && !isWidgetClass(n->className)) {
            return fail(item, "a list view keeps only widgets; this " + n->className + " would be dropped");
        }

        bool sizeGiven = v.HasMember("size");
        // Set before the "touch" key is read, so an explicit value overrides it: a Button without
        // the key is touchable, a Button with "touch": false is not.
        n->touchEnabled = touchesByDefault(n->className);
        if (!readPair(v, "pos", item, &n->x, &n->y) || !readPair(v, "size", item, &n->width, &n->height) ||
            !readPair(v, "scale", item, &n->scaleX, &n->scaleY) ||
            !readPair(v, "anchor", item, &n->anchorX, &n->anchorY) ||
            !readPair(v, "skew", item, &n->skewX, &n->skewY) || !readRgb(v, "color", item, &n->color) ||
            !readBool(v, "visible", item, &n->visible) || !readInt(v, "zOrder", item, &n->zOrder) ||
            !readInt(v, "tag", item, &n->tag) || !readInt(v, "actionTag", item, &n->actionTag) ||
            !readBool(v, "touch", item, &n->touchEnabled) || !readString(v, "userData", item, &n->userData)) {
            return false;
        }
        // Read as an int and checked before narrowing to the model's 8-bit field, where 256 would
        // turn into 0 and make the node invisible instead of being reported.
        int alpha = 255;
        if (!readInt(v, "alpha", item, &alpha)) {
            return false;
        }
        if (alpha < 0 || alpha > 255) {
            return fail(item, "\"alpha\" must be 0 to 255");
        }
        n->alpha = uint8_t(alpha);
        if (v.HasMember("flip")) {
            const Value& f = v["flip"];
            if (!f.IsArray() || f.Size() != 2 || !f[0].IsBool() || !f[1].IsBool()) {
                return fail(item, "\"flip\" must be [bool, bool]");
            }
            n->flipX = f[0].GetBool();
            n->flipY = f[1].GetBool();
        }

        // Stay 0 unless the class branch asks for the picture's size, which Sprite, Button,
        // ImageView and LoadingBar do. The size fallback further down uses 0 to mean that there is
        // no picture to measure.
        int imageWidth = 0, imageHeight = 0;
        const std::string& c = n->className;
        bool ok = true;
        if (c == "Sprite") {
            bool gameSprite = false;
            ok = readImage(v, "image", item, &n->image, true, &imageWidth, &imageHeight) &&
                 readBool(v, "gameSprite", item, &gameSprite);
            // The reader's class stays "Sprite"; the flag changes only the custom class name
            // stored beside it.
            n->customClassName = gameSprite ? "GameSprite" : "";
        } else if (c == "Button") {
            bool plain = false;
            ok = readImage(v, "image", item, &n->image, true, &imageWidth, &imageHeight) &&
                 readImage(v, "pressed", item, &n->pressed, false) &&
                 readImage(v, "disabled", item, &n->disabled, false) &&
                 readString(v, "text", item, &n->text) && readFont(v, item, n, v.HasMember("text")) &&
                 readRgb(v, "textColor", item, &n->textColor) && readBool(v, "plain", item, &plain);
            // Every layout button clicks through the game's button class.
            n->customClassName = plain ? "" : "GameButton";
        } else if (c == "ImageView") {
            ok = readImage(v, "image", item, &n->image, true, &imageWidth, &imageHeight);
        } else if (c == "Text") {
            ok = readString(v, "text", item, &n->text) && readFont(v, item, n, true) &&
                 readInt(v, "hAlign", item, &n->hAlignment) && readInt(v, "vAlign", item, &n->vAlignment);
            // The area is read as floats and cut to whole numbers, so [120.7, 40] becomes 120 by
            // 40. Without the key both stay at the model's default of 0.
            if (ok && v.HasMember("area")) {
                float w = 0, h = 0;
                ok = readPair(v, "area", item, &w, &h);
                n->areaWidth = int(w);
                n->areaHeight = int(h);
            }
            if (ok && (n->hAlignment < 0 || n->hAlignment > 2 || n->vAlignment < 0 || n->vAlignment > 2)) {
                ok = fail(item, "\"hAlign\" and \"vAlign\" must be 0, 1 or 2");
            }
        } else if (c == "TextAtlas") {
            std::string charMap;
            ok = readString(v, "charMap", item, &charMap) && readString(v, "text", item, &n->text) &&
                 readString(v, "startChar", item, &n->startChar);
            // This comes before resolveImage because that function would accept a "frame:"
            // reference. It also catches a missing "charMap", since an empty string lacks the
            // prefix.
            if (ok && charMap.rfind("file:", 0) != 0) {
                ok = fail(item,
                          "\"charMap\" must be a \"file:\" reference: the atlas reader reads files only");
            }
            ok = ok && resolveImage(charMap, item, &n->image);
            float w = 0, h = 0;
            ok = ok && readPair(v, "itemSize", item, &w, &h);
            n->itemWidth = int(w);
            n->itemHeight = int(h);
            // Tested after the cut to whole numbers, so an item size of 0.9 becomes 0 and is
            // refused. A missing "itemSize" leaves zeros and ends here too.
            if (ok && (n->itemWidth <= 0 || n->itemHeight <= 0 || n->startChar.empty())) {
                ok = fail(item, "\"itemSize\" and \"startChar\" are required for a char map");
            }
        } else if (c == "TextField") {
            ok = readString(v, "text", item, &n->text) && readFont(v, item, n, true) &&
                 readString(v, "placeHolder", item, &n->placeHolder) &&
                 readInt(v, "maxLength", item, &n->maxLength);
        } else if (c == "LoadingBar") {
            // Percent is required, whereas direction may be left out and then keeps the model's
            // default of 0, which is inside the range tested below.
            ok = readImage(v, "image", item, &n->image, true, &imageWidth, &imageHeight) &&
                 readInt(v, "percent", item, &n->percent, true) &&
                 readInt(v, "direction", item, &n->barDirection);
            if (ok && (n->percent < 0 || n->percent > 100 || n->barDirection < 0 || n->barDirection > 1)) {
                ok = fail(item, "\"percent\" must be 0 to 100 and \"direction\" 0 or 1");
            }
        } else if (c == "Layout" || c == "PageView" || c == "ScrollView" || c == "ListView") {
            // The four panel classes share this branch. Keys that one of them does not take, such
            // as "bounce" on a Layout, were refused by the key check above, so reading them here
            // simply finds nothing. The background image does not supply a node size.
            int opacity = 255;
            ok = readImage(v, "image", item, &n->image, false) && readBool(v, "clip", item, &n->clip) &&
                 readRgb(v, "bgColor", item, &n->bgColor) && readInt(v, "colorType", item, &n->colorType) &&
                 readInt(v, "bgOpacity", item, &opacity) && readBool(v, "bounce", item, &n->bounce);
            // Unlike "alpha", an opacity outside the range is limited rather than refused: 300 is
            // stored as 255 and -5 as 0.
            n->bgOpacity = uint8_t(std::clamp(opacity, 0, 255));
            if (ok && (c == "ScrollView" || c == "ListView")) {
                // Tested separately because readPair accepts an absent key, which would leave the
                // inner size at 0 by 0 without a message.
                if (!v.HasMember("innerSize")) {
                    ok = fail(item, "\"innerSize\" is required for this class");
                } else {
                    ok = readPair(v, "innerSize", item, &n->innerWidth, &n->innerHeight);
                }
            }
            if (ok && c == "ScrollView") {
                static const std::map<std::string, int> kDirections = {
                    {"none", 0}, {"vertical", 1}, {"horizontal", 2}, {"both", 3}};
                std::string direction;
                ok = readString(v, "direction", item, &direction);
                // A missing "direction" leaves the string empty, which is not in the table, so
                // absent and misspelt values end in the same message.
                auto it = kDirections.find(direction);
                if (ok && it == kDirections.end()) {
                    ok =
                        fail(item,
                             "\"direction\" is required: \"none\", \"vertical\", \"horizontal\" or \"both\"");
                } else if (ok) {
                    n->scrollDirection = it->second;
                }
            }
            if (ok && c == "ListView") {
                std::string direction, gravity;
                ok = readString(v, "directionType", item, &direction) &&
                     readString(v, "gravity", item, &gravity) &&
                     readInt(v, "itemMargin", item, &n->itemMargin);
                // Gravity acts across the direction in which the list runs, so a vertical list
                // stores it as its horizontal type and a horizontal list as its vertical type.
                // "Align_Right" is therefore valid only for a vertical list and "Align_Bottom"
                // only for a horizontal one.
                if (ok && direction == "Vertical") {
                    n->directionType = "Vertical";
                    n->horizontalType = gravity;
                    if (gravity != "" && gravity != "Align_Right" && gravity != "Align_HorizontalCenter") {
                        ok = fail(item, "a vertical list's \"gravity\" is \"\", \"Align_Right\" or "
                                        "\"Align_HorizontalCenter\"");
                    }
                } else if (ok && direction == "Horizontal") {
                    n->verticalType = gravity;
                    if (gravity != "" && gravity != "Align_Bottom" && gravity != "Align_VerticalCenter") {
                        ok = fail(item, "a horizontal list's \"gravity\" is \"\", \"Align_Bottom\" or "
                                        "\"Align_VerticalCenter\"");
                    }
                } else if (ok) {
                    ok = fail(item, "\"directionType\" is required: \"Vertical\" or \"Horizontal\"");
                }
            }
        }
        if (!ok) {
            return false;
        }
        // A given size wins even if it differs from the picture. Without one, a 64 by 32 picture
        // makes the node 64 by 32; a class that measured no picture keeps the model's default
        // size.
        if (!sizeGiven && imageWidth > 0) {
            n->width = float(imageWidth);
            n->height = float(imageHeight);
        }
        if (!readScale9(v, item, n)) {
            return false;
        }

        if (v.HasMember("children")) {
            const Value& children = v["children"];
            if (!children.IsArray()) {
                return fail(item, "\"children\" must be an array");
            }
            // The "." stands in for the root's empty path. Passing the empty path on would make
            // readNode take the child for the root and give it no path of its own.
            const std::string childParent = n->path.empty() ? "." : n->path;
            for (const Value& child : children.GetArray()) {
                // Each child is completed in a local and then moved in, so the order of the
                // children follows the JSON array. The first bad child fails the whole tree.
                NodeSpec spec;
                if (!readNode(child, childParent, c, &spec)) {
                    return false;
                }
                n->children.push_back(std::move(spec));
            }
        }
        return true;
    }
};

// The frame index is held by reference, not copied, so it must outlive this object. The two
// strings are owned.
LayoutDescription::LayoutDescription(const FrameIndex& frames, std::string resourceRoot, std::string source)
    : _frames(frames), _resourceRoot(std::move(resourceRoot)), _source(std::move(source)) {}

namespace {

// Walks down one name per path segment: "panel/ok" looks for "panel" among the root's children,
// then "ok" among that node's children. If siblings share a name, the first one is taken. An empty
// path has no segments and yields the root itself, which is why parse refuses an empty track path
// separately. The pointer leads into the tree and holds as long as no children vector on the way
// is resized.
NodeSpec* findNode(NodeSpec& root, const std::string& path) {
    NodeSpec* node = &root;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&](const NodeSpec& c) { return c.name == part; });
        if (it == node->children.end()) {
            return nullptr;
        }
        node = &*it;
    }
    return node;
}

// Highest tag in the whole subtree, the node itself included. Numbering new tags from one above it
// keeps them clear of tags given in the description, also for nodes that no track mentions.
int maxActionTag(const NodeSpec& node) {
    int tag = node.actionTag;
    for (const NodeSpec& child : node.children) {
        tag = std::max(tag, maxActionTag(child));
    }
    return tag;
}

// Walks depth first and stops at the first repeat, reporting the later of the two nodes. A tag of
// 0 means untagged and may occur any number of times.
bool uniqueActionTags(const NodeSpec& node, std::map<int, std::string>* seen, std::string* clash) {
    if (node.actionTag != 0 && !seen->emplace(node.actionTag, node.path).second) {
        *clash = node.path;
        return false;
    }
    for (const NodeSpec& child : node.children) {
        if (!uniqueActionTags(child, seen, clash)) {
            return false;
        }
    }
    return true;
}

// Decides which type a key frame's "v" must have and which field of the key frame receives it.
// Point, Pair and Blend are all read as two numbers into x and y.
enum class FrameKind { Point, Pair, Color, Texture, Event, Int, Bool, Blend };

// Doubles as the list of permitted properties: a track whose property is missing here is refused.
// A new property needs an entry, and a new kind also needs a case in parse's switch.
const std::map<std::string, FrameKind>& trackKinds() {
    static const std::map<std::string, FrameKind> kinds = {
        {"Position", FrameKind::Point},    {"Scale", FrameKind::Pair},
        {"RotationSkew", FrameKind::Pair}, {"AnchorPoint", FrameKind::Pair},
        {"CColor", FrameKind::Color},      {"FileData", FrameKind::Texture},
        {"FrameEvent", FrameKind::Event},  {"Alpha", FrameKind::Int},
        {"ZOrder", FrameKind::Int},        {"VisibleForFrame", FrameKind::Bool},
        {"BlendFunc", FrameKind::Blend}};
    return kinds;
}

} // namespace

bool LayoutDescription::parse(const std::string& jsonText, LayoutSpec* out) {
    // A fresh context for each call, so sheets gathered by an earlier parse do not leak into this
    // layout's texture list.
    Context ctx{*this, {}};
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(jsonText.c_str());
    if (doc.HasParseError()) {
        return ctx.fail("description",
                        "not valid JSON (offset " + std::to_string(doc.GetErrorOffset()) + ")");
    }
    if (!doc.IsObject() || !doc.HasMember("root")) {
        return ctx.fail("description", "needs a \"root\" node");
    }
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto it = doc.MemberBegin() + i; // rapidjson's iterator != is ambiguous in C++20
        const std::string key = it->name.GetString();
        if (key != "root" && key != "timeline" && key != "design") {
            return ctx.fail("description", "key \"" + key + "\" is not \"root\", \"timeline\" or \"design\"");
        }
    }
    // Everything is gathered in this local and moved to the caller at the very end, so the early
    // returns below need no cleanup.
    LayoutSpec spec;
    if (!ctx.readNode(doc["root"], "", "", &spec.root)) {
        return false;
    }

    // The timeline is optional; without it the duration stays 0 and there are no tracks or clips.
    // Once present, it must have "duration" and "tracks", while "clips" may be left out.
    if (doc.HasMember("timeline")) {
        const Value& t = doc["timeline"];
        if (!t.IsObject() || !ctx.readInt(t, "duration", "timeline", &spec.duration, true)) {
            return t.IsObject() ? false : ctx.fail("timeline", "must be an object");
        }
        if (t.HasMember("clips")) {
            if (!t["clips"].IsArray()) {
                return ctx.fail("timeline", "\"clips\" must be an array");
            }
            for (const Value& c : t["clips"].GetArray()) {
                ClipSpec clip;
                // The order counts: || runs left to right, so the name is already filled in when
                // the messages for "start" and "end" are put together.
                if (!c.IsObject() || !ctx.readString(c, "name", "timeline clip", &clip.name) ||
                    !ctx.readInt(c, "start", "timeline clip " + clip.name, &clip.startIndex, true) ||
                    !ctx.readInt(c, "end", "timeline clip " + clip.name, &clip.endIndex, true)) {
                    return false;
                }
                // The end may equal the duration. With a duration of 60, a clip from 0 to 60
                // passes and one ending at 61 is refused.
                if (clip.name.empty() || clip.startIndex > clip.endIndex || clip.endIndex > spec.duration) {
                    return ctx.fail("timeline clip '" + clip.name + "'",
                                    "needs a name and start <= end <= duration");
                }
                spec.clips.push_back(clip);
            }
        }
        if (!t.HasMember("tracks") || !t["tracks"].IsArray()) {
            return ctx.fail("timeline", "\"tracks\" must be an array");
        }
        // Each animated node gets its own non-zero action tag: the timeline binds to nodes by it.
        std::map<std::string, int> tagOfNode;
        // Taken once, before tracks hand out tags. If the highest tag in the tree is 7, the first
        // untagged node that is animated gets 8 and the next one 9.
        int nextTag = maxActionTag(spec.root) + 1;
        for (const Value& tr : t["tracks"].GetArray()) {
            TrackSpec track;
            if (!tr.IsObject() || !ctx.readString(tr, "node", "timeline track", &track.nodePath) ||
                !ctx.readString(tr, "property", "timeline track", &track.property)) {
                return false;
            }
            const std::string item = "timeline track '" + track.nodePath + "' " + track.property;
            // The node is changed in place. The pointer stays valid through this iteration because
            // the tree gets no new children once readNode has finished.
            NodeSpec* node = findNode(spec.root, track.nodePath);
            if (node == nullptr || track.nodePath.empty()) {
                return ctx.fail(item, "names no node below the root");
            }
            auto kind = trackKinds().find(track.property);
            if (kind == trackKinds().end()) {
                return ctx.fail(item, "property is not one a timeline animates");
            }
            // Several tracks may animate the same node, say its Position and its Scale. The first
            // one settles the tag, the later ones find it here, so all of them carry the same
            // number and the counter moves once at most per node.
            auto tagged = tagOfNode.find(track.nodePath);
            if (tagged == tagOfNode.end()) {
                tagged = tagOfNode.emplace(track.nodePath, node->actionTag != 0 ? node->actionTag : nextTag++)
                             .first;
            }
            node->actionTag = tagged->second;
            track.actionTag = tagged->second;
            if (!tr.HasMember("frames") || !tr["frames"].IsArray() || tr["frames"].Empty()) {
                return ctx.fail(item, "needs \"frames\"");
            }
            for (const Value& f : tr["frames"].GetArray()) {
                KeyFrameSpec frame;
                if (!f.IsObject() || !ctx.readInt(f, "i", item, &frame.index, true) ||
                    !ctx.readBool(f, "tween", item, &frame.tween)) {
                    return false;
                }
                const std::string frameItem = item + " frame " + std::to_string(frame.index);
                // Strictly ascending: 0, 10, 20 passes, while 0, 10, 10 and 0, 10, 5 are refused.
                // Comparing with the last stored frame is enough, since the earlier ones have
                // passed the same test.
                if (!track.frames.empty() && frame.index <= track.frames.back().index) {
                    return ctx.fail(frameItem, "key frames must be in ascending order, each index once");
                }
                // Both ends are allowed, so a duration of 60 permits the 61 indices from 0 to 60.
                if (frame.index < 0 || frame.index > spec.duration) {
                    return ctx.fail(frameItem, "index outside 0 .. duration");
                }
                // Needed because the read helpers treat an absent key as success; without this
                // test the frame would silently animate towards a default value.
                if (!f.HasMember("v")) {
                    return ctx.fail(frameItem, "needs a value \"v\"");
                }
                bool ok = true;
                switch (kind->second) {
                case FrameKind::Point:
                case FrameKind::Pair:
                case FrameKind::Blend:
                    ok = ctx.readPair(f, "v", frameItem, &frame.x, &frame.y);
                    break;
                case FrameKind::Color:
                    ok = ctx.readRgb(f, "v", frameItem, &frame.color);
                    break;
                case FrameKind::Int:
                    ok = ctx.readInt(f, "v", frameItem, &frame.intValue);
                    break;
                case FrameKind::Bool:
                    ok = ctx.readBool(f, "v", frameItem, &frame.boolValue);
                    break;
                case FrameKind::Event:
                    ok = ctx.readString(f, "v", frameItem, &frame.text);
                    break;
                case FrameKind::Texture:
                    // Goes through the same resolver as node images, so a sheet used only by the
                    // timeline still ends up in the texture list.
                    ok = f["v"].IsString() ? ctx.resolveImage(f["v"].GetString(), frameItem, &frame.image)
                                           : ctx.fail(frameItem, "\"v\" must be an image reference");
                    break;
                }
                // Skipped when the value was already bad, so that its message is not followed by a
                // second one; the test of ok after this block then ends the parse.
                if (ok && f.HasMember("ease")) {
                    const Value& e = f["ease"];
                    frame.hasEasing = true;
                    if (!e.IsObject() || !ctx.readInt(e, "type", frameItem, &frame.easingType, true)) {
                        return e.IsObject() ? false : ctx.fail(frameItem, "\"ease\" must be {\"type\": n}");
                    }
                    if (e.HasMember("points")) {
                        if (!e["points"].IsArray()) {
                            return ctx.fail(frameItem, "easing \"points\" must be an array of [x, y]");
                        }
                        for (const Value& p : e["points"].GetArray()) {
                            if (!p.IsArray() || p.Size() != 2 || !p[0].IsNumber() || !p[1].IsNumber()) {
                                return ctx.fail(frameItem, "easing \"points\" must be an array of [x, y]");
                            }
                            frame.easingPoints.push_back({p[0].GetFloat(), p[1].GetFloat()});
                        }
                    }
                    // Other easing types may come without points. Type -1 is described by its
                    // points alone, so an empty list is refused.
                    if (frame.easingType == -1 && frame.easingPoints.empty()) {
                        return ctx.fail(frameItem, "a custom easing curve (type -1) needs its points");
                    }
                }
                if (!ok) {
                    return false;
                }
                track.frames.push_back(std::move(frame));
            }
            spec.tracks.push_back(std::move(track));
        }
    }
    // Duplicate tags would bind a timeline to whichever node came last.
    std::map<int, std::string> nodeOfTag;
    std::string clash;
    // Runs after the tracks so that the tags they handed out are covered as well. It also runs
    // without a timeline: two nodes both given "actionTag": 7 are refused in either case.
    if (!uniqueActionTags(spec.root, &nodeOfTag, &clash)) {
        return ctx.fail("node '" + clash + "'", "action tag is used by another node too");
    }
    // Has to wait until nodes and key frames have been resolved, since both add sheets. Copying
    // from the set gives a sorted list without repeats, independent of the order in which the
    // description mentions them.
    spec.textures.assign(ctx.sheets.begin(), ctx.sheets.end());
    *out = std::move(spec);
    return true;
}

} // namespace bundletool
