// The texts and buttons a node tree draws this frame, in design points: every visible label of any
// kind (TTF, bitmap font, character map, system font, the texts of text widgets, text fields and
// button titles, which widgets keep as their own renderers) with the box of its drawn glyphs, and every
// visible button, each cut by the clipping ancestors (layouts that clip, clipping nodes, scroll views).
// What lies wholly outside the view or its clipping is not drawn and is left out; what reaches past the
// view is kept whole.
#pragma once

#include <string>
#include <vector>

#include "math/Rect.h"

namespace tessel {
class Node;
}

namespace tessel::layoutcheck {

struct DrawnText {
    /// The Label or LabelAtlas that draws the text.
    Node* node = nullptr;
    /// The rank of the node in the walk, which follows the drawing order: what has a higher rank is
    /// drawn over what has a lower one.
    int order = 0;
    /// What a layout places: the text widget whose own label the node is, else the node itself.
    Node* placed = nullptr;
    std::string path;
    /// UTF-8.
    std::string text;
    /// The glyphs' box in world space, before and after the clipping ancestors cut it.
    Rect fullBox;
    Rect box;
    /// The nearest ancestor that draws a background (image view, nine-slice, sprite, button, layout
    /// with a background), when there is one.
    bool hasBackground = false;
    Rect background;
    std::string backgroundPath;
    /// The nearest clipping ancestor's box, and the axes along which cutting the text is a defect (not
    /// those a scroll view scrolls along).
    bool hasCut = false;
    Rect cut;
    bool cutsX = false;
    bool cutsY = false;
    std::string cutPath;
};

/// A node that paints a ground or a picture of its own (image view, nine-slice, sprite, button, layout
/// with a background), reached as a node of the tree rather than as a widget's own renderer (which draws
/// the widget's box, already there as the widget).
struct DrawnImage {
    Node* node = nullptr;
    /// As DrawnText's.
    int order = 0;
    std::string path;
    /// In world space, cut by the clipping ancestors.
    Rect box;
};

struct DrawnButton {
    Node* node = nullptr;
    std::string path;
    Rect box;
};

class DrawnTree {
public:
    /// Walks the visible tree under `root` (its children and the widgets' renderers); `view` is the
    /// design view in the root's world space.
    DrawnTree(Node* root, const Rect& view);

    const std::vector<DrawnText>& texts() const { return _texts; }
    const std::vector<DrawnButton>& buttons() const { return _buttons; }
    const std::vector<DrawnImage>& images() const { return _images; }
    /// Every node visited, with its path (for the rules that name a node the walk found).
    std::string pathOf(const Node* node) const;

private:
    struct Ancestry;
    /// `own`: the node is a widget's own renderer (a protected child).
    void visit(Node* node, const std::string& path, const Ancestry& above, bool own);

    Rect _view;
    std::vector<DrawnText> _texts;
    std::vector<DrawnButton> _buttons;
    std::vector<DrawnImage> _images;
    int _visited = 0;
    std::vector<std::pair<const Node*, std::string>> _paths;
};

/// The box in world space of a node-space rectangle (the bounding box of its four corners).
Rect worldBoxOf(const Node* node, const Rect& local);
/// The overlap of two rectangles; an empty rectangle (size 0) when they do not meet.
Rect overlapOf(const Rect& a, const Rect& b);
/// The short class name of the node ("Text", "MainLayer").
std::string classNameOf(const Node* node);

} // namespace tessel::layoutcheck
