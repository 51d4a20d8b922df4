#include "layoutcheck/DrawnTree.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

#include "2d/ClippingNode.h"
#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "2d/MenuItem.h"
#include "2d/ProtectedNode.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/TextJoin.h"
#include "extensions/ScrollView.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/TextureAtlas.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"
#include "ui/ScrollView.h"

namespace tessel::layoutcheck {

// What the walk carries down: the clip of the ancestors and the nearest background.
struct DrawnTree::Ancestry {
    Rect clip;
    // The nearest clip, and along which axes a cut is a defect (a scroll view cuts its rows where it
    // scrolls, never across).
    bool hasCut = false;
    Rect cut;
    bool cutsX = false;
    bool cutsY = false;
    std::string cutPath;
    bool hasBackground = false;
    Rect background;
    std::string backgroundPath;
};

namespace {

// Below this displayed opacity a node draws nothing a player sees.
constexpr uint8_t kUnseenOpacity = 8;

bool isEmpty(const Rect& rect) {
    return rect.size.width <= 0.0f || rect.size.height <= 0.0f;
}

Rect localContentRect(const Node* node) {
    const Size& size = node->getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height);
}

// The union of the quads' corners of a texture atlas, in the owner's space.
bool addQuadBounds(TextureAtlas* atlas, float* minX, float* minY, float* maxX, float* maxY) {
    if (atlas == nullptr || atlas->getTotalQuads() == 0) {
        return false;
    }
    const TexturedQuad* quads = atlas->getQuads();
    for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) {
        for (const TexturedVertex* v : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            *minX = std::min(*minX, v->vertices.x);
            *minY = std::min(*minY, v->vertices.y);
            *maxX = std::max(*maxX, v->vertices.x);
            *maxY = std::max(*maxY, v->vertices.y);
        }
    }
    return true;
}

// The box of the glyphs a text node draws, in its own space; false when it draws none.
bool glyphBoxOf(Node* node, Rect* out) {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    bool any = false;
    if (auto* label = dynamic_cast<Label*>(node)) {
        label->getContentSize(); // lays a changed text out first
        if (Sprite* sprite = label->getTextSprite()) {
            *out = localContentRect(sprite);
            return !isEmpty(*out);
        }
        for (SpriteBatchNode* page : label->getPageBatchNodes()) {
            any = addQuadBounds(page->getTextureAtlas(), &minX, &minY, &maxX, &maxY) || any;
        }
    } else if (auto* atlas = dynamic_cast<LabelAtlas*>(node)) {
        any = addQuadBounds(atlas->getTextureAtlas(), &minX, &minY, &maxX, &maxY);
    }
    if (!any) {
        return false;
    }
    *out = Rect(minX, minY, maxX - minX, maxY - minY);
    return !isEmpty(*out);
}

bool isTextNode(const Node* node) {
    return dynamic_cast<const Label*>(node) != nullptr || dynamic_cast<const LabelAtlas*>(node) != nullptr;
}

std::string textOf(Node* node) {
    if (auto* label = dynamic_cast<Label*>(node)) {
        return label->getString();
    }
    if (auto* atlas = dynamic_cast<LabelAtlas*>(node)) {
        return atlas->getString();
    }
    return {};
}

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

// Whether the node paints a ground of its own under its children.
bool drawsBackground(Node* node) {
    if (isEmpty(localContentRect(node))) {
        return false;
    }
    if (dynamic_cast<ui::Button*>(node) || dynamic_cast<ui::Scale9Sprite*>(node)) {
        return true;
    }
    if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        return image->getVirtualRendererSize().width > 0.0f;
    }
    if (auto* layout = dynamic_cast<ui::Layout*>(node)) {
        return layout->getBackGroundColorType() != ui::Layout::BackGroundColorType::NONE ||
               !layout->getBackGroundImageFileName().empty();
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        return sprite->getTexture() != nullptr;
    }
    return false;
}

// The clip a node puts on its descendants, in world space, and the axes along which it must not cut a
// text (those it does not scroll); false when it clips nothing.
bool clipOf(Node* node, Rect* out, bool* cutsX, bool* cutsY) {
    *cutsX = true;
    *cutsY = true;
    if (auto* layout = dynamic_cast<ui::Layout*>(node); layout && layout->isClippingEnabled()) {
        *out = worldBoxOf(layout, localContentRect(layout));
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(node)) {
            const ui::ScrollView::Direction direction = scroll->getDirection();
            *cutsX = direction == ui::ScrollView::Direction::VERTICAL ||
                     direction == ui::ScrollView::Direction::NONE;
            *cutsY = direction == ui::ScrollView::Direction::HORIZONTAL ||
                     direction == ui::ScrollView::Direction::NONE;
        }
        return true;
    }
    if (auto* scroll = dynamic_cast<extension::ScrollView*>(node)) {
        *out = scroll->getViewRect();
        *cutsX = scroll->getDirection() == extension::ScrollView::Direction::VERTICAL;
        *cutsY = scroll->getDirection() == extension::ScrollView::Direction::HORIZONTAL;
        return true;
    }
    if (auto* clipping = dynamic_cast<ClippingNode*>(node); clipping && !clipping->isInverted()) {
        Node* stencil = clipping->getStencil();
        if (stencil != nullptr) {
            *out = worldBoxOf(stencil, localContentRect(stencil));
            return !isEmpty(localContentRect(stencil));
        }
    }
    return false;
}

} // namespace

Rect worldBoxOf(const Node* node, const Rect& local) {
    const Mat4 toWorld = node->getNodeToWorldTransform();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vec3& corner :
         {Vec3(local.getMinX(), local.getMinY(), 0), Vec3(local.getMaxX(), local.getMinY(), 0),
          Vec3(local.getMinX(), local.getMaxY(), 0), Vec3(local.getMaxX(), local.getMaxY(), 0)}) {
        Vec3 world;
        toWorld.transformPoint(corner, &world);
        minX = std::min(minX, world.x);
        minY = std::min(minY, world.y);
        maxX = std::max(maxX, world.x);
        maxY = std::max(maxY, world.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect overlapOf(const Rect& a, const Rect& b) {
    const float left = std::max(a.getMinX(), b.getMinX());
    const float right = std::min(a.getMaxX(), b.getMaxX());
    const float bottom = std::max(a.getMinY(), b.getMinY());
    const float top = std::min(a.getMaxY(), b.getMaxY());
    if (right <= left || top <= bottom) {
        return Rect(left, bottom, 0.0f, 0.0f);
    }
    return Rect(left, bottom, right - left, top - bottom);
}

std::string classNameOf(const Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

DrawnTree::DrawnTree(Node* root, const Rect& view) : _view(view) {
    if (root == nullptr) {
        return;
    }
    Ancestry top;
    // No clip above the root: what leaves the view is the inside rule's to find.
    top.clip = Rect(-1e7f, -1e7f, 2e7f, 2e7f);
    const std::string name = root->getName().empty() ? classNameOf(root) : root->getName();
    visit(root, name, top, false);
}

std::string DrawnTree::pathOf(const Node* node) const {
    for (const auto& [visited, path] : _paths) {
        if (visited == node) {
            return path;
        }
    }
    return classNameOf(node);
}

void DrawnTree::visit(Node* node, const std::string& path, const Ancestry& above, bool own) {
    if (!node->isVisible()) {
        return;
    }
    _paths.emplace_back(node, path);
    const int order = _visited++;
    Ancestry here = above;
    Rect clip;
    bool cutsX = false, cutsY = false;
    if (clipOf(node, &clip, &cutsX, &cutsY)) {
        here.clip = overlapOf(above.clip, clip);
        here.hasCut = true;
        here.cut = clip;
        here.cutsX = cutsX;
        here.cutsY = cutsY;
        here.cutPath = path;
    }
    const bool seen = node->getDisplayedOpacity() >= kUnseenOpacity;

    if (isTextNode(node)) {
        const std::string text = textOf(node);
        Rect glyphs;
        if (seen && !isBlank(text) && glyphBoxOf(node, &glyphs)) {
            DrawnText drawn;
            drawn.node = node;
            drawn.order = order;
            drawn.placed =
                own && dynamic_cast<ui::Button*>(node->getParent()) == nullptr ? node->getParent() : node;
            drawn.path = path;
            drawn.text = text;
            drawn.fullBox = worldBoxOf(node, glyphs);
            drawn.box = overlapOf(drawn.fullBox, above.clip);
            drawn.hasBackground = above.hasBackground;
            drawn.background = above.background;
            drawn.backgroundPath = above.backgroundPath;
            drawn.hasCut = above.hasCut;
            drawn.cut = above.cut;
            drawn.cutsX = above.cutsX;
            drawn.cutsY = above.cutsY;
            drawn.cutPath = above.cutPath;
            if (!isEmpty(overlapOf(drawn.box, _view))) {
                _texts.push_back(std::move(drawn));
            }
        }
        // A label's letters and page nodes are its own drawing: nothing under it is a text of its own.
        return;
    }
    if (seen && (dynamic_cast<ui::Button*>(node) || dynamic_cast<MenuItem*>(node))) {
        const Rect box = overlapOf(worldBoxOf(node, localContentRect(node)), above.clip);
        if (!isEmpty(overlapOf(box, _view))) {
            _buttons.push_back({node, path, box});
        }
    }
    if (seen && drawsBackground(node)) {
        here.hasBackground = true;
        here.background = worldBoxOf(node, localContentRect(node));
        here.backgroundPath = path;
        const Rect box = overlapOf(here.background, above.clip);
        if (!own && !isEmpty(overlapOf(box, _view))) {
            _images.push_back({node, order, path, box});
        }
    }

    // Names repeat among siblings (cells of a list): the second and later get their rank, "cell[1]".
    std::map<std::string, int> seenNames;
    const auto childPath = [&](Node* child, bool own) {
        std::string name = child->getName().empty() ? classNameOf(child) : child->getName();
        if (own && isTextNode(child)) {
            // A text widget's label is the widget as layouts name it; a button's is its title.
            if (dynamic_cast<ui::Button*>(node) == nullptr) {
                return path;
            }
            name = "title";
        }
        // A scroll view's items are its own as layouts name them, not its container's.
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(node);
            own && scroll && child == scroll->getInnerContainer()) {
            return path;
        }
        if (own) {
            name = joinText("(", name, ")");
        }
        const int rank = seenNames[name]++;
        return rank == 0 ? joinText(path, "/", name) : joinText(path, "/", name, "[", rank, "]");
    };
    if (auto* widget = dynamic_cast<ProtectedNode*>(node)) {
        for (Node* child : widget->getProtectedChildren()) {
            visit(child, childPath(child, true), here, true);
        }
    }
    for (Node* child : node->getChildren()) {
        // A scroll view lists its container's children as its own: they are walked through the
        // container, where they are drawn.
        if (child->getParent() == node) {
            visit(child, childPath(child, false), here, false);
        }
    }
}

} // namespace tessel::layoutcheck
