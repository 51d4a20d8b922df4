/*
 * Checks one open screen against the layout rules and gathers what breaks them. The tree of drawn
 * nodes gives the findings on boxes and language, and captured frames give those on contrast and
 * on what shows through. LayoutCheck::run sets the order: it draws the screen, walks the tree,
 * draws again with the texts hidden, and last draws with a test pattern under the full view. The
 * texts are shown again before the pattern goes in, as each capture must differ from the plain
 * screen in one thing only. Without a capture only the tree is checked.
 */
#include "layoutcheck/LayoutCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "layoutcheck/Contrast.h"
#include "layoutcheck/DrawnTree.h"
#include "layoutcheck/SceneCapture.h"
#include "layoutcheck/TestPattern.h"

namespace tessel::layoutcheck {

namespace {

// Whether the node lies in the running scene, which the capture draws.
bool inRunningScene(Node* node) {
    // With no running scene the answer is false, as the loop ends before it could compare a null
    // node.
    const Node* scene = Director::getInstance()->getRunningScene();
    for (; node != nullptr; node = node->getParent()) {
        if (node == scene) {
            return true;
        }
    }
    return false;
}

// Takes what printf takes, so strings go in as c_str() and floats as doubles. A result past 511
// characters is cut off there.
std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Left, bottom, width and height, rounded to whole points for reading; the checks themselves use
// the unrounded box.
std::string boxText(const Rect& r) {
    return format("(%.0f, %.0f, %.0f x %.0f)", double(r.getMinX()), double(r.getMinY()), double(r.size.width),
                  double(r.size.height));
}

// How far `inner` reaches past `outer` on its worst side, and which side; 0 when inside.
std::pair<float, const char*> overreach(const Rect& inner, const Rect& outer) {
    // Each distance is positive only where `inner` sticks out. Y grows upwards, so the lower edge
    // is the minimum. With `inner` from x 90 to 130 and `outer` from 0 to 100, the left gives -90
    // and the right 30, so the result is 30 at the "right" if top and bottom fit.
    const std::pair<float, const char*> sides[] = {{outer.getMinX() - inner.getMinX(), "left"},
                                                   {inner.getMaxX() - outer.getMaxX(), "right"},
                                                   {outer.getMinY() - inner.getMinY(), "bottom"},
                                                   {inner.getMaxY() - outer.getMaxY(), "top"}};
    std::pair<float, const char*> worst{0.0f, ""};
    for (const auto& side : sides) {
        // Strictly greater, so a tie keeps the side listed first, and a box that fits keeps 0 and
        // the empty name.
        if (side.first > worst.first) {
            worst = side;
        }
    }
    return worst;
}

// Whether `ancestor` holds `node` (or is it).
bool holdsNode(const Node* ancestor, Node* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
}

// Both sides of the shared area must exceed the slack: a long but very thin overlap, as of two
// rows that just touch, does not count.
bool overlapsPast(const Rect& a, const Rect& b, float slack) {
    const Rect both = overlapOf(a, b);
    return both.size.width > slack && both.size.height > slack;
}

// Keeps a message to one short line. The length is in bytes: a text of 41 is cut to its first 37
// and three dots, 40 in all, and line breaks become spaces.
std::string quoted(const std::string& text) {
    std::string shown = text.size() > 40 ? joinText(text.substr(0, 37), "...") : text;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return joinText("'", shown, "'");
}

// Takes channel means from 0 to 255. Adding a half before the cast, which drops the fraction,
// rounds to the nearest: 127.6 becomes 128, shown as 80.
std::string hexOf(double r, double g, double b) {
    return format("#%02x%02x%02x", int(r + 0.5), int(g + 0.5), int(b + 0.5));
}

Finding findingOf(const Subject& subject, Rule rule, std::string path, std::string detail) {
    Finding finding;
    finding.rule = rule;
    finding.screen = subject.screen;
    finding.save = subject.save;
    finding.path = std::move(path);
    finding.detail = std::move(detail);
    return finding;
}

} // namespace

// For a screen that could not be checked. `what` takes the place of the node path, so it is part
// of the finding's key and a list can match it.
Finding LayoutCheck::notOpened(const std::string& screen, const std::string& save, const std::string& what,
                               const std::string& detail) {
    Finding finding;
    finding.rule = Rule::Opens;
    finding.screen = screen;
    finding.save = save;
    finding.path = what;
    finding.detail = detail;
    return finding;
}

// Works on the boxes and strings of the tree alone and needs no picture. The tests are mostly
// independent, so one text can give several findings.
std::vector<Finding> LayoutCheck::checkTree(const Subject& subject, const DrawnTree& tree) const {
    std::vector<Finding> findings;
    const std::vector<DrawnText>& texts = tree.texts();
    for (const DrawnText& text : texts) {
        const auto [pastView, viewSide] = overreach(text.box, _view);
        // The background is compared only when the text stays within the view, so a text that
        // leaves both is reported once, for the view.
        if (pastView > kInsideSlack) {
            findings.push_back(
                findingOf(subject, Rule::Inside, text.path,
                          format("%s %s leaves the view by %.0f pt at the %s", quoted(text.text).c_str(),
                                 boxText(text.box).c_str(), double(pastView), viewSide)));
        } else if (text.hasBackground) {
            const auto [pastBox, boxSide] = overreach(text.box, text.background);
            if (pastBox > kInsideSlack) {
                findings.push_back(
                    findingOf(subject, Rule::Inside, text.path,
                              format("%s %s leaves %s %s by %.0f pt at the %s", quoted(text.text).c_str(),
                                     boxText(text.box).c_str(), text.backgroundPath.c_str(),
                                     boxText(text.background).c_str(), double(pastBox), boxSide)));
            }
        }
        if (text.hasCut) {
            // The cutting box, but only along the axes it cuts; along the other the text's own
            // extent stands in, so nothing can stick out there. A text from x 0 to 120, cut in x
            // to 0 to 100, sticks out by 20 at the right, however tall it is. The full box is
            // measured, as the cut is what hides the rest.
            const Rect across(text.cutsX ? text.cut.getMinX() : text.fullBox.getMinX(),
                              text.cutsY ? text.cut.getMinY() : text.fullBox.getMinY(),
                              text.cutsX ? text.cut.size.width : text.fullBox.size.width,
                              text.cutsY ? text.cut.size.height : text.fullBox.size.height);
            const auto [pastCut, cutSide] = overreach(text.fullBox, across);
            if (pastCut > kInsideSlack) {
                findings.push_back(
                    findingOf(subject, Rule::Inside, text.path,
                              format("%s %s is cut by %s %s, %.0f pt at the %s", quoted(text.text).c_str(),
                                     boxText(text.fullBox).c_str(), text.cutPath.c_str(),
                                     boxText(text.cut).c_str(), double(pastCut), cutSide)));
            }
        }
        // A picture that is not the text's own ground, laid beside the text on the same parent (a plate,
        // an icon) or drawn over it from anywhere (a bar, a panel): the text lies wholly on it or wholly
        // off it. One running over its edge spills past it, or is cut by what is drawn over it.
        for (const DrawnImage& image : tree.images()) {
            // A higher order means drawn later, and so on top of the text.
            const bool over = image.order > text.order;
            // Left out are a picture whose node holds the text, one drawn before the text that
            // does not lie under the parent of the text's placed node, and one that barely touches
            // the text or misses it.
            if (holdsNode(image.node, text.node) ||
                (!over && !holdsNode(text.placed->getParent(), image.node)) ||
                !overlapsPast(text.box, image.box, kInsideSlack)) {
                continue;
            }
            const auto [pastImage, imageSide] = overreach(text.box, image.box);
            // A text that lies wholly on the picture sticks out by nothing and passes. If the
            // picture on top hides it completely, checkLegible reports it, as no glyph shows
            // there.
            if (pastImage > kInsideSlack) {
                findings.push_back(findingOf(
                    subject, Rule::Inside, joinText(text.path, over ? " under " : " over ", image.path),
                    format("%s %s %s %s %s, %.0f pt past its edge at the %s", quoted(text.text).c_str(),
                           boxText(text.box).c_str(), over ? "is partly covered by" : "runs over the edge of",
                           image.path.c_str(), boxText(image.box).c_str(), double(pastImage), imageSide)));
            }
        }
        // Only the first foreign character is asked for, so a text gives at most one finding of
        // this rule.
        const std::string foreign = _language.firstForeign(text.text);
        if (!foreign.empty()) {
            findings.push_back(findingOf(subject, Rule::Language, text.path,
                                         format("%s in %s, the strings table being %s", foreign.c_str(),
                                                quoted(text.text).c_str(), scriptName(_language.script()))));
        }
    }
    // Starting the inner loop at i + 1 takes each pair once and no text with itself. The pair's
    // path names the text that comes first in the tree's list first, and a list entry must keep
    // that order: "a + b" does not match "b + a".
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (overlapsPast(texts[i].box, texts[j].box, kApartSlack)) {
                findings.push_back(
                    findingOf(subject, Rule::Apart, joinText(texts[i].path, " + ", texts[j].path),
                              format("%s %s and %s %s overlap", quoted(texts[i].text).c_str(),
                                     boxText(texts[i].box).c_str(), quoted(texts[j].text).c_str(),
                                     boxText(texts[j].box).c_str())));
            }
        }
    }
    const std::vector<DrawnButton>& buttons = tree.buttons();
    // Tells from the paths whether one button lies inside another. The slash after the shared part
    // is needed: "page/card" holds "page/card/buy" but not "page/card2". The size test comes
    // first, so that the index of the slash stays within `inner`.
    const auto holds = [](const std::string& outer, const std::string& inner) {
        return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
               inner[outer.size()] == '/';
    };
    for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const DrawnButton& a = buttons[i];
            const DrawnButton& b = buttons[j];
            if (!holds(a.path, b.path) && !holds(b.path, a.path) && overlapsPast(a.box, b.box, kApartSlack)) {
                findings.push_back(findingOf(
                    subject, Rule::Apart, joinText(a.path, " + ", b.path),
                    format("buttons %s and %s overlap", boxText(a.box).c_str(), boxText(b.box).c_str())));
            }
        }
    }
    return findings;
}

// Finds a text's glyphs by comparing the screen with and without its texts: the pixels that change
// are the glyphs, and the second picture shows the ground under them. This takes two frames that
// differ in nothing else.
std::vector<Finding> LayoutCheck::checkLegible(const Subject& subject, const DrawnTree& tree,
                                               const Picture& shown, const Picture& hidden) const {
    std::vector<Finding> findings;
    // Pixels are compared one to one, so pictures of different sizes, or an empty one, give no
    // findings at all.
    if (shown.empty() || hidden.width() != shown.width() || hidden.height() != shown.height()) {
        return findings;
    }
    struct Glyph {
        int change;
        int x, y;
    };
    std::vector<Glyph> glyphs;
    for (const DrawnText& text : tree.texts()) {
        // Clipped to the view, so a text that is partly outside is judged by the part within.
        PixelRect area = shown.pixelsOf(overlapOf(text.box, _view));
        glyphs.clear();
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const uint8_t* a = shown.at(x, y);
                const uint8_t* b = hidden.at(x, y);
                // The largest difference of the three channels, so a change in one colour alone is
                // enough: (200, 40, 40) against (200, 40, 90) gives 50. The bytes are widened to
                // int before the subtraction, so it may go below zero.
                const int change =
                    std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
                if (change >= kGlyphChange) {
                    glyphs.push_back({change, x, y});
                }
            }
        }
        // The means below divide by the number of glyph pixels and read the first one, so a text
        // without them has to end here.
        if (glyphs.empty()) {
            findings.push_back(findingOf(subject, Rule::Legible, text.path,
                                         format("%s %s: no glyph shows (covered, or in the colour under it)",
                                                quoted(text.text).c_str(), boxText(text.box).c_str())));
            continue;
        }
        // The ink: the half of the glyph pixels that hiding the text changes most (the cores, not the
        // blended edges); the ground: what lies under all of them with the text hidden.
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const Glyph& l, const Glyph& r) { return l.change > r.change; });
        // Half, rounded down, but at least one pixel: 5 give 2, and a single one gives 1 and not
        // 0.
        const size_t core = std::max<size_t>(1, glyphs.size() / 2);
        double ink[3] = {}, inkBytes[3] = {}, groundLuminance = 0.0, groundBytes[3] = {};
        for (size_t i = 0; i < core; ++i) {
            const uint8_t* a = shown.at(glyphs[i].x, glyphs[i].y);
            for (int c = 0; c < 3; ++c) {
                // The ratio needs the mean of linear light, since luminance is a weighted sum of
                // linear values; averaging the encoded bytes would shift it. The byte sums serve
                // only for the colours in the message.
                ink[c] += linearOf(a[c]);
                inkBytes[c] += a[c];
            }
        }
        for (const Glyph& glyph : glyphs) {
            const uint8_t* b = hidden.at(glyph.x, glyph.y);
            groundLuminance += relativeLuminance(b);
            for (int c = 0; c < 3; ++c) {
                groundBytes[c] += b[c];
            }
        }
        const double n = double(core);
        const double m = double(glyphs.size());
        const double inkLuminance = relativeLuminanceOfLinear(ink[0] / n, ink[1] / n, ink[2] / n);
        const double ratio = contrastRatio(inkLuminance, groundLuminance / m);
        if (ratio < kMinContrast) {
            findings.push_back(
                findingOf(subject, Rule::Legible, text.path,
                          format("%s %s: contrast %.1f:1, text %s on %s", quoted(text.text).c_str(),
                                 boxText(text.box).c_str(), ratio,
                                 hexOf(inkBytes[0] / n, inkBytes[1] / n, inkBytes[2] / n).c_str(),
                                 hexOf(groundBytes[0] / m, groundBytes[1] / m, groundBytes[2] / m).c_str())));
        }
    }
    return findings;
}

// Counts the pixels of the view where the pattern laid under the screen can be seen, and reports
// them as one finding with the box around them all.
std::vector<Finding> LayoutCheck::checkOpaque(const Subject& subject, const std::string& path,
                                              const Picture& overPattern, const Picture& overSwapped) const {
    std::vector<Finding> findings;
    if (overPattern.empty()) {
        return findings;
    }
    // A page shows nothing of what is under it; a modal may show it dimmed, never at full strength.
    // (Without the swapped capture, whose pattern could not be made, only what shows at full strength.)
    const bool page = subject.cover == Cover::Page && overSwapped.width() == overPattern.width() &&
                      overSwapped.height() == overPattern.height();
    const PixelRect area = overPattern.pixelsOf(_view);
    // Starts inside out, each edge at the opposite side of the view, so that the first pixel found
    // sets all four. Right and bottom are exclusive, hence the + 1: a single pixel at (10, 20)
    // gives 10 to 11 and 20 to 21.
    PixelRect shows{area.right, area.bottom, area.left, area.top};
    int64_t count = 0;
    int strongest = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const int strength = page ? TestPattern::strengthAt(overPattern, overSwapped, x, y) : 0;
            // A page is measured by comparing the two captures, so a dimmed pattern counts as
            // well. Otherwise a pixel either shows the pattern in full or not at all, and is
            // entered as 255, which the message gives as 100%.
            if (page ? strength > TestPattern::kTolerance : TestPattern::showsAt(overPattern, x, y)) {
                ++count;
                strongest = std::max(strongest, page ? strength : 255);
                shows.left = std::min(shows.left, x);
                shows.right = std::max(shows.right, x + 1);
                shows.top = std::min(shows.top, y);
                shows.bottom = std::max(shows.bottom, y + 1);
            }
        }
    }
    // Puts the limit in square points, so it means the same area at any resolution: with 2 pixels
    // to a point, 800 pixels are 200 square points.
    const double pixelsPerSquarePoint =
        double(overPattern.pixelsPerPoint()) * double(overPattern.pixelsPerPoint());
    if (double(count) > kPatternPoints * pixelsPerSquarePoint) {
        findings.push_back(
            findingOf(subject, Rule::Opaque, path,
                      format("what is under it shows over %.0f square points (%.1f%% of the view), "
                             "within %s, at up to %.0f%% strength%s",
                             double(count) / pixelsPerSquarePoint,
                             100.0 * double(count) / double(std::max<int64_t>(area.area(), 1)),
                             boxText(overPattern.pointsOf(shows)).c_str(), 100.0 * strongest / 255.0,
                             page ? " (a page hides it wholly)" : "")));
    }
    return findings;
}

// Draws up to four frames: the screen as it is, without its texts, over the pattern and over the
// swapped pattern. The first is also returned in the report. `capture` may be null, which leaves
// just the checks on the tree.
Report LayoutCheck::run(const Subject& subject, SceneCapture* capture) const {
    Report report;
    if (subject.root == nullptr) {
        report.findings.push_back(notOpened(subject.screen, subject.save, "(root)", "no node to check"));
        return report;
    }
    // Drawn first: a visit lays out what changed (widgets' arrangement, labels' letters), so that the
    // tree is walked as it is drawn.
    if (capture != nullptr) {
        report.picture = capture->draw();
    }
    const DrawnTree tree(subject.root, _view);
    report.findings = checkTree(subject, tree);
    if (capture == nullptr) {
        return report;
    }
    // The same frame with the texts hidden: what lies under each text's glyphs.
    std::vector<Node*> hiddenTexts;
    // Only nodes that are visible now are hidden and noted, so showing the noted ones again cannot
    // reveal a node that was hidden before. A node listed twice is noted once.
    for (const DrawnText& text : tree.texts()) {
        if (text.node->isVisible()) {
            text.node->setVisible(false);
            hiddenTexts.push_back(text.node);
        }
    }
    // Nothing else may change in the scene between the first capture and this one: any other
    // difference within a text's box would be taken for its glyphs.
    const Picture withoutTexts = capture->draw();
    // Shown again before the pattern is laid, as the captures over it must show the screen
    // complete.
    for (Node* node : hiddenTexts) {
        node->setVisible(true);
    }
    for (Finding& finding : checkLegible(subject, tree, report.picture, withoutTexts)) {
        report.findings.push_back(std::move(finding));
    }
    if (subject.fullView != nullptr) {
        TestPattern pattern;
        // The order matters: the pattern is placed only once the node is known to be in the
        // running scene, since the capture would not draw it elsewhere.
        if (inRunningScene(subject.fullView) && pattern.placeUnder(subject.fullView, _view)) {
            const Picture overPattern = capture->draw();
            Picture overSwapped;
            // Only a page needs the second capture, to find a dimmed pattern; a modal is allowed
            // to show one. If the swap fails, the picture stays empty and checkOpaque falls back
            // to looking for full strength.
            if (subject.cover == Cover::Page && pattern.placeUnder(subject.fullView, _view, true)) {
                overSwapped = capture->draw();
            }
            // Taken out as soon as the captures are done; checkOpaque works on the pictures alone.
            pattern.remove();
            for (Finding& finding :
                 checkOpaque(subject, tree.pathOf(subject.fullView), overPattern, overSwapped)) {
                report.findings.push_back(std::move(finding));
            }
        } else {
            // A screen the check cannot lay the pattern under is a finding of its own, not a pass.
            report.findings.push_back(notOpened(subject.screen, subject.save, "(full view)",
                                                "the node laid over the view is not in the running scene"));
        }
    }
    return report;
}

} // namespace tessel::layoutcheck
