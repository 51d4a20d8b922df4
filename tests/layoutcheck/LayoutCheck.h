// The layout check: what a player would call a broken screen, found on the node tree as drawn and on
// its pixels. Five rules (Finding.h names them): texts inside the view and their background's box,
// texts and buttons apart, full-view screens opaque, texts legible, texts in the strings table's
// language. Knows the engine only: a game hands it the root of a screen and a capture of the frame.
#pragma once

#include <string>
#include <vector>

#include "layoutcheck/Finding.h"
#include "layoutcheck/Picture.h"
#include "layoutcheck/TextLanguage.h"
#include "math/Rect.h"

namespace tessel {
class Node;
}

namespace tessel::layoutcheck {

class DrawnTree;
class SceneCapture;

/// What a screen laid over the whole view puts between the player and what is under it.
enum class Cover {
    /// A page, a shop, a full-screen dialog: its ground hides what is under it wholly; nothing under it
    /// shows, not even dimmed.
    Page,
    /// A modal over a dimmed backdrop: what is under it may show through, dimmed, never at full strength.
    Modal,
};

/// One screen to check.
struct Subject {
    std::string screen;
    std::string save;
    /// The node whose texts and buttons are checked (a dialog, a page, the running scene).
    Node* root = nullptr;
    /// A screen laid over the whole view, whose ground must hide what is under it; null for none.
    Node* fullView = nullptr;
    /// How the full-view screen hides what is under it.
    Cover cover = Cover::Page;
};

struct Report {
    std::vector<Finding> findings;
    /// The frame as a player sees it (empty without a capture).
    Picture picture;
};

class LayoutCheck {
public:
    /// How far a text may reach past its box, points.
    static constexpr float kInsideSlack = 2.0f;
    /// How far two texts or two buttons may overlap before they count as overlapping, points: the glyph
    /// boxes carry a little padding.
    static constexpr float kApartSlack = 1.0f;
    static constexpr double kMinContrast = 3.0;
    /// A pixel belongs to a text's glyphs when hiding the text changes a channel by this much.
    static constexpr int kGlyphChange = 32;
    /// Pattern pixels that may show before a screen counts as see-through, per square point.
    static constexpr int kPatternPoints = 64;

    /// The design view (world space of the roots) and the language of the strings table.
    LayoutCheck(const Rect& view, const TextLanguage& language) : _view(view), _language(language) {}

    /// Every rule; the pixel rules (opaque, legible) only with a capture. Leaves the tree as it was.
    Report run(const Subject& subject, SceneCapture* capture) const;

    /// The rules on the node tree alone: inside, apart, language.
    std::vector<Finding> checkTree(const Subject& subject, const DrawnTree& tree) const;
    /// Legible: `shown` is the frame, `hidden` the same frame with the tree's texts hidden.
    std::vector<Finding> checkLegible(const Subject& subject, const DrawnTree& tree, const Picture& shown,
                                      const Picture& hidden) const;
    /// Opaque: `overPattern` is the frame with the test pattern under the full-view screen, `overSwapped`
    /// the same with the pattern's two colours swapped; a pixel that differs between the two lets what is
    /// under the screen show through, at any strength.
    std::vector<Finding> checkOpaque(const Subject& subject, const std::string& path,
                                     const Picture& overPattern, const Picture& overSwapped) const;

    /// The finding of a screen that did not open or lacks a node the check needs.
    static Finding notOpened(const std::string& screen, const std::string& save, const std::string& what,
                             const std::string& detail);

private:
    Rect _view;
    TextLanguage _language;
};

} // namespace tessel::layoutcheck
