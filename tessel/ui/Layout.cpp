/*
 * Arranges child widgets, draws an optional colour, gradient or picture behind them, and can clip
 * them to the layout's box. Changes to the children, the size or the type set dirty flags, and
 * visit brings the arrangement up to date before it queues any drawing. The background nodes are
 * protected children, held in a list apart from the ordinary ones. Clipping puts callbacks around
 * the children's draw commands; they change GL state when the renderer executes them, not during
 * visit, so members carry the saved state from the callback before to the one after.
 */
#include "ui/Layout.h"

#include <GLES2/gl2.h>

#include <new>

#include "2d/ClippingNode.h"
#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/ObjectFactory.h"
#include "platform/GLCheck.h"
#include "platform/GLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/StencilLayerAllocator.h"
#include "ui/LayoutManager.h"
#include "ui/Scale9Sprite.h"

namespace tessel::ui {

namespace {

// Lets the layout loader make layouts by class name.
Ref* createLayout() {
    return Layout::create();
}
const ObjectFactory::TypeEntry s_layoutType("Layout", &createLayout);

} // namespace

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout != nullptr && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Layout::Layout() = default;

Layout::~Layout() {
    // The stencil node is no child of the layout; setClippingEnabled retained it, and this gives
    // that reference back.
    TS_SAFE_RELEASE(_clippingStencil);
}

std::string Layout::getDescription() const {
    return "Layout";
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    setIgnoreSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

// --- Children --------------------------------------------------------------------------------------------

void Layout::addChild(Node* child) {
    if (child == nullptr) {
        Widget::addChild(child); // the node logs the refusal
        return;
    }
    // The child's own z order and name are passed on unchanged, and addChildWithName does the
    // parameter and the dirty flag for this overload and for addChildWithZ.
    addChildWithName(child, child->getLocalZOrder(), child->getName());
}

void Layout::addChildWithZ(Node* child, int localZOrder) {
    if (child == nullptr) {
        Widget::addChildWithZ(child, localZOrder);
        return;
    }
    addChildWithName(child, localZOrder, child->getName());
}

void Layout::addChildWithTag(Node* child, int localZOrder, int tag) {
    // The parameter is in place before the child joins. A null child fails the cast and goes on to
    // the base class.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyDefaultLayoutParameter(widget);
    }
    Widget::addChildWithTag(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyDefaultLayoutParameter(widget);
    }
    Widget::addChildWithName(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// Keeps a parameter of the kind the layout type needs and replaces a missing one or one of another
// kind. A child with a RelativeLayoutParameter that joins a vertical layout gets a fresh linear
// one, and its old settings are gone. Other layout types leave the child as it is.
void Layout::supplyDefaultLayoutParameter(Widget* child) {
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::RELATIVE:
        if (dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    default:
        break;
    }
}

// --- Arrangement
// ---------------------------------------------------------------------------------------------

void Layout::setLayoutType(Type type) {
    // The type is stored before the loop, because supplyDefaultLayoutParameter reads it.
    _layoutType = type;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyDefaultLayoutParameter(widget);
        }
    }
    _doLayoutDirty = true;
}

void Layout::requestDoLayout() {
    _doLayoutDirty = true;
}

// For a caller that needs the children's positions at once and cannot wait for the next visit.
void Layout::forceDoLayout() {
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    default:
        // No manager means no arrangement: the children stay where they were put.
        return nullptr;
    }
}

void Layout::doLayout() {
    if (!_doLayoutDirty) {
        return;
    }
    // Sorted first, so that the manager finds the children in their z order.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    // Cleared after the manager has run, so requests raised by its own moving and resizing of
    // children do not ask for another pass at the next visit.
    _doLayoutDirty = false;
}

// --- Lifecycle
// -----------------------------------------------------------------------------------------------

void Layout::onEnter() {
    Widget::onEnter();
    // Not being in a child list, the stencil node gets its enter, exit and camera mask calls by
    // hand from this class.
    if (_clippingStencil != nullptr) {
        _clippingStencil->onEnter();
    }
    // The layout may have entered under another parent, which can change its world box and the
    // ancestor that clips it.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil != nullptr) {
        _clippingStencil->onExit();
    }
}

void Layout::setCameraMask(uint16_t mask, bool applyChildren) {
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil != nullptr) {
        _clippingStencil->setCameraMask(mask, applyChildren);
    }
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // Redraws the stencil rectangle at the new size; without stencil clipping the call returns at
    // once.
    setStencilClippingSize(_contentSize);
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage != nullptr) {
        _backGroundImage->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
        // A plain picture is just centred again and keeps its size; a nine-slice one is stretched
        // to fill the box.
        if (_backGroundScale9Enabled) {
            _backGroundImage->setPreferredSize(_contentSize);
        }
    }
    if (_colorRender != nullptr) {
        _colorRender->setContentSize(_contentSize);
    }
    if (_gradientRender != nullptr) {
        _gradientRender->setContentSize(_contentSize);
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden layout returns before the arrangement, so its dirty flag stays set until it is
    // shown.
    if (!_visible) {
        return;
    }
    // Renderers and positions are settled before either path queues a draw command, so this frame
    // already shows the new arrangement.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (_clippingType == ClippingType::STENCIL) {
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    } else {
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    }
}

// --- Background colour -------------------------------------------------------------------------------------

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == _colorType) {
        return;
    }
    // Both tests look at the type being left, not the new one. NONE counts for both, so leaving it
    // clears whichever renderer may be there.
    const bool dropSolid =
        _colorType == BackGroundColorType::SOLID || _colorType == BackGroundColorType::NONE;
    const bool dropGradient =
        _colorType == BackGroundColorType::GRADIENT || _colorType == BackGroundColorType::NONE;
    if (dropSolid && _colorRender != nullptr) {
        removeProtectedChild(_colorRender, true);
        // The setters take a non-null pointer to mean a live renderer, so it must not outlast the
        // removal.
        _colorRender = nullptr;
    }
    if (dropGradient && _gradientRender != nullptr) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    _colorType = type;
    // The new renderer takes its size, colours, opacity and direction from the members, where the
    // setters keep them even while there is no renderer to receive them.
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorRender = LayerColor::create();
        if (_colorRender != nullptr) {
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_cColor);
            // At z order -2 the colour lies beneath the background image, which is added at -1.
            addProtectedChildWithTag(_colorRender, -2, -1);
        }
        break;
    case BackGroundColorType::GRADIENT:
        _gradientRender = LayerGradient::create();
        if (_gradientRender != nullptr) {
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChildWithTag(_gradientRender, -2, -1);
        }
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const ColorRGB& color) {
    _cColor = color;
    if (_colorRender != nullptr) {
        _colorRender->setColor(color);
    }
}

void Layout::setBackGroundColorGradient(const ColorRGB& startColor, const ColorRGB& endColor) {
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender != nullptr) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

// Solid and gradient share one opacity, so a later change of type carries it over to the new
// renderer.
void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::SOLID && _colorRender != nullptr) {
        _colorRender->setOpacity(opacity);
    } else if (_colorType == BackGroundColorType::GRADIENT && _gradientRender != nullptr) {
        _gradientRender->setOpacity(opacity);
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender != nullptr) {
        _gradientRender->setVector(vector);
    }
}

// --- Background image --------------------------------------------------------------------------------------

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    if (_backGroundImage == nullptr) {
        return;
    }
    // Starts as a plain picture; callers turn nine-slice on afterwards where the layout wants it.
    _backGroundImage->setScale9Enabled(false);
    addProtectedChildWithTag(_backGroundImage, -1, -1);
    _backGroundImage->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::removeBackGroundImage() {
    if (_backGroundImage == nullptr) {
        return;
    }
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    // With the name gone, a later setBackGroundImageScale9Enabled or a clone does not load the
    // removed picture again, since setBackGroundImage does nothing for an empty name.
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType type) {
    if (fileName.empty()) {
        return;
    }
    // The image node is made on first use. addBackGroundImage leaves nine-slice off, so the
    // layout's own setting is applied after it.
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        if (_backGroundImage == nullptr) {
            return;
        }
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    }
    // Name and type are stored before the load and stay stored if it fails; copySpecialProperties
    // hands them to a clone, which then tries the load for itself.
    _backGroundImageFileName = fileName;
    _bgImageTexType = type;
    bool loaded = false;
    if (type == TextureResType::LOCAL) {
        loaded = _backGroundImage->initWithFile(fileName);
    } else {
        loaded = _backGroundImage->initWithSpriteFrameName(fileName);
        if (!loaded) {
            log("layout: no sprite frame '%s' for the background image", fileName.c_str());
        }
    }
    if (!loaded) {
        // The image stays empty: nothing draws, and the layout goes on without a background picture.
        _backGroundImageTextureSize = Size::ZERO;
        return;
    }
    if (_backGroundScale9Enabled) {
        _backGroundImage->setPreferredSize(_contentSize);
    }
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // Tint and opacity may have been set before there was an image node; the setters stored them
    // for this moment.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (enabled == _backGroundScale9Enabled) {
        return;
    }
    _backGroundScale9Enabled = enabled;
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        if (_backGroundImage == nullptr) {
            return;
        }
        // A new node starts empty, so the remembered picture is loaded into it; with no name
        // remembered the call does nothing.
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setScale9Enabled(enabled);
    if (enabled) {
        _backGroundImage->setPreferredSize(_contentSize);
    }
    // Insets given while nine-slice was off were merely stored, so they are passed on now.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage != nullptr) {
        _backGroundImage->setCapInsets(capInsets);
    }
}

void Layout::setBackGroundImageColor(const ColorRGB& color) {
    _backGroundImageColor = color;
    if (_backGroundImage != nullptr) {
        _backGroundImage->setColor(color);
    }
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage != nullptr) {
        _backGroundImage->setOpacity(opacity);
    }
}

// --- Clipping
// ------------------------------------------------------------------------------------------------

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) {
        return;
    }
    _clippingEnabled = enabled;
    // Scissor clipping needs nothing beyond the flag; the rest manages the node that the stencil
    // type draws.
    if (_clippingType != ClippingType::STENCIL) {
        return;
    }
    if (enabled) {
        _clippingStencil = DrawNode::create();
        if (_clippingStencil == nullptr) {
            return;
        }
        // Layout::onEnter has already run for a running layout, so a node made now has to be
        // entered here. Switching off mirrors this with onExit before the release.
        if (_running) {
            _clippingStencil->onEnter();
        }
        _clippingStencil->retain();
        // Comes after the flag and the node are set: setStencilClippingSize returns without
        // drawing if either is missing.
        setStencilClippingSize(_contentSize);
    } else if (_clippingStencil != nullptr) {
        if (_running) {
            _clippingStencil->onExit();
        }
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) {
        return;
    }
    const bool enabled = _clippingEnabled;
    // Clipping is switched off under the old type, which frees its stencil node, and back on under
    // the new one, which builds what that type needs. Setting the type alone would leave a scissor
    // layout holding a stencil node, or a stencil layout without one.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize(const Size& size) {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || _clippingStencil == nullptr) {
        return;
    }
    // The polygon of the old size has to go first: a smaller rectangle drawn on top would leave
    // the larger area open.
    _clippingStencil->clear();
    // A layout of no area shows nothing: an empty stencil, not a degenerate polygon refused with a log line.
    if (size.width <= 0.0f || size.height <= 0.0f) {
        return;
    }
    const Vec2 corners[4] = {Vec2(0.0f, 0.0f), Vec2(size.width, 0.0f), Vec2(size.width, size.height),
                             Vec2(0.0f, size.height)};
    // The colour never reaches the screen. The stencil test rejects the polygon's fragments, and
    // where no stencil layer was free the colour mask is off.
    const ColorRGBAF green{0.0f, 1.0f, 0.0f, 1.0f};
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

// Gives the box in world coordinates, cut to the box of the nearest clipping layout above. The
// result is cached until the size changes, the layout enters a scene again, or a scissor visit
// gets dirty parent flags.
const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) {
        return _clippingRect;
    }
    const Vec2 worldOrigin = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform toWorld = getNodeToWorldAffineTransform();
    // For a node without rotation, a and d are the world scales along x and y: a width of 100 at
    // scale 2 covers 200.
    const float scaledWidth = _contentSize.width * toWorld.a;
    const float scaledHeight = _contentSize.height * toWorld.d;

    Layout* clippingParent = nullptr;
    // The search climbs through layouts alone. It ends at the first one that clips, or at the
    // first ancestor that is no layout, in which case the box stays uncut.
    for (Node* parent = _parent; parent != nullptr; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout == nullptr) {
            break;
        }
        if (layout->isClippingEnabled()) {
            clippingParent = layout;
            _clippingParent = layout;
            break;
        }
    }

    // Local (0, 0) is already the box's lower-left corner, whatever the anchor: taking the anchor's share
    // off again would put the scissor beside the box that the stencil type cuts to.
    Rect rect(worldOrigin.x, worldOrigin.y, scaledWidth, scaledHeight);
    if (clippingParent != nullptr) {
        // The parent's box is already cut by its own clipping ancestors through the same call, so
        // one level is enough here.
        const Rect parentRect = clippingParent->getClippingRect();
        // Each offset is measured from the uncut box, so the cuts add up independently. Against a
        // parent from x 100 to 300, a box from 50 to 350 has offsets of -50 on the left and 50 on
        // the right: the origin moves to 100 and the width goes from 300 to 200.
        const float leftOffset = worldOrigin.x - parentRect.origin.x;
        if (leftOffset < 0.0f) {
            rect.origin.x = parentRect.origin.x;
            rect.size.width += leftOffset;
        }
        const float rightOffset =
            (worldOrigin.x + scaledWidth) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0.0f) {
            rect.size.width -= rightOffset;
        }
        const float topOffset =
            (worldOrigin.y + scaledHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0.0f) {
            rect.size.height -= topOffset;
        }
        const float bottomOffset = worldOrigin.y - parentRect.origin.y;
        if (bottomOffset < 0.0f) {
            rect.origin.y = parentRect.origin.y;
            rect.size.height += bottomOffset;
        }
        // A box wholly outside the parent ends up negative and must show nothing. From 350 to 450
        // against 100 to 300, the right offset is 150 and the width 100 - 150 = -50, which becomes
        // 0.
        if (rect.size.width < 0.0f) {
            rect.size.width = 0.0f;
        }
        if (rect.size.height < 0.0f) {
            rect.size.height = 0.0f;
        }
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An ancestor's change moves this layout's world box too, so the cached one no longer holds.
    if ((parentFlags & FLAGS_DIRTY_MASK) != 0) {
        _clippingRectDirty = true;
    }
    // The commands are members, not locals, because the renderer is given their addresses and
    // executes them after this function has returned.
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    // A scissor may already be active, for instance from an enclosing layout. Its state and
    // rectangle are kept so that onAfterVisitScissor can put them back for what is drawn next.
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) {
        TS_GL_CHECK(glEnable(GL_SCISSOR_TEST));
    }
    const Rect clipping = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    if (!clipping.equals(_clippingOldRect)) {
        view->setScissorInPoints(clipping.origin.x, clipping.origin.y, clipping.size.width,
                                 clipping.size.height);
    }
}

void Layout::onAfterVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    if (_scissorOldState) {
        // Equal rectangles mean that the callback before had nothing to change, so there is
        // nothing to put back.
        if (!_clippingOldRect.equals(_clippingRect)) {
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y,
                                     _clippingOldRect.size.width, _clippingOldRect.size.height);
        }
    } else {
        // The test was off before this layout, so turning it off is enough: the rectangle has no
        // effect without it.
        TS_GL_CHECK(glDisable(GL_SCISSOR_TEST));
    }
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Code that reads the model-view matrix from the director during the visit finds this layout's
    // transform; the pop at the end must match.
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    // From pushGroup to popGroup the commands go into this group's own queue, which keeps the
    // stencil callbacks together with the drawing they enclose.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [this]() { onBeforeVisitStencil(); };
    renderer->addCommand(&_beforeVisitCmdStencil);
    if (_clippingStencil != nullptr) {
        // Queued between the two callbacks, the rectangle is drawn while GL is set up to write the
        // stencil, not to test it.
        _clippingStencil->visit(renderer, _modelViewTransform, flags);
    }
    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this]() { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    // The loops below stop at the first z order of zero or more, which is right just for sorted
    // lists.
    sortAllChildren();
    sortAllProtectedChildren();
    // Drawing order: ordinary children below zero, protected ones below zero, the layout itself,
    // the other protected ones, the other ordinary ones. With a background colour at -2 and an
    // image at -1, a child at 0 covers both, while a child at -1 lies beneath both.
    size_t ordinary = 0;
    for (; ordinary < _children.size() && _children.at(ordinary)->getLocalZOrder() < 0; ++ordinary) {
        _children.at(ordinary)->visit(renderer, _modelViewTransform, flags);
    }
    size_t protectedIndex = 0;
    for (; protectedIndex < _protectedChildren.size() &&
           _protectedChildren.at(protectedIndex)->getLocalZOrder() < 0;
         ++protectedIndex) {
        _protectedChildren.at(protectedIndex)->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; protectedIndex < _protectedChildren.size(); ++protectedIndex) {
        _protectedChildren.at(protectedIndex)->visit(renderer, _modelViewTransform, flags);
    }
    for (; ordinary < _children.size(); ++ordinary) {
        _children.at(ordinary)->visit(renderer, _modelViewTransform, flags);
    }

    // Must be queued before popGroup, or the stencil state would be restored outside the group.
    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this]() { onAfterVisitStencil(); };
    renderer->addCommand(&_afterVisitCmdStencil);
    renderer->popGroup();
    _director->popMatrix(MatrixStackType::ModelView);
}

void Layout::onBeforeVisitStencil() {
    // The layer comes from the allocator clipping nodes share, so nesting either in the other takes the
    // next bit. Past the last bit the children draw unclipped (logged once).
    _stencilLayer = StencilLayerAllocator::acquire("layout", &_stencilOverflowLogged);
    if (_stencilLayer == StencilLayerAllocator::kNoLayer) {
        // The green stencil rectangle still draws (it is queued): into no colour buffer.
        TS_GL_CHECK(glGetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask));
        TS_GL_CHECK(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
        return;
    }
    const GLuint bit = StencilLayerAllocator::layerBit(_stencilLayer);
    _mask_layer_le = StencilLayerAllocator::layerMask(_stencilLayer);

    // Taken before the first stencil call below, so that onAfterVisitStencil can restore what an
    // enclosing clip had set.
    _savedStencil = SavedStencilState::current();

    TS_GL_CHECK(glEnable(GL_STENCIL_TEST));
    // Limits stencil writes to this layer's bit; the clear and the rectangle leave the bits of
    // enclosing clips alone.
    TS_GL_CHECK(glStencilMask(bit));
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    // Kept for onAfterDrawStencil. The rectangle must not write depth, or it could hide children
    // drawn behind it.
    _currentDepthWriteMask = depthWrite != GL_FALSE;
    TS_GL_CHECK(glDepthMask(GL_FALSE));
    if (RenderState::StateBlock* defaults = RenderState::getDefaultStateBlock()) {
        // The default state block is told as well, so that its record agrees with the direct GL
        // call.
        defaults->setDepthWrite(false);
    }

    TS_GL_CHECK(glStencilFunc(GL_NEVER, GLint(bit), bit));
    // GL_NEVER fails every fragment, so the first operation applies and no colour is written. The
    // full-screen quad thus sets this layer's bit to 0 everywhere.
    TS_GL_CHECK(glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP));
    ClippingNode::drawFullScreenQuadClearStencil();
    TS_GL_CHECK(glStencilFunc(GL_NEVER, GLint(bit), bit));
    // The rectangle drawn next fails the test in the same way, but now writes the reference value:
    // the bit becomes 1 inside the layout's box and stays 0 outside.
    TS_GL_CHECK(glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP));
}

void Layout::onAfterDrawStencil() {
    if (_stencilLayer == StencilLayerAllocator::kNoLayer) {
        TS_GL_CHECK(
            glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]));
        return;
    }
    // The children need the depth writing that was in force before the rectangle.
    TS_GL_CHECK(glDepthMask(_currentDepthWriteMask ? GL_TRUE : GL_FALSE));
    if (RenderState::StateBlock* defaults = RenderState::getDefaultStateBlock()) {
        defaults->setDepthWrite(_currentDepthWriteMask);
    }
    // A child's fragment passes where all bits of _mask_layer_le are set in the stencil buffer.
    // Bits of enclosing layers in that mask therefore restrict the children as well.
    TS_GL_CHECK(glStencilFunc(GL_EQUAL, GLint(_mask_layer_le), _mask_layer_le));
    // The children leave the stencil untouched, so the shape stays valid for all of them.
    TS_GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
}

void Layout::onAfterVisitStencil() {
    // Without a layer no stencil state was changed, and onAfterDrawStencil has already put the
    // colour mask back.
    if (_stencilLayer == StencilLayerAllocator::kNoLayer) {
        return;
    }
    _savedStencil.restore();
    // The layer is given back once its drawing is done, so a clip drawn later can use the same
    // bit.
    StencilLayerAllocator::release(_stencilLayer);
    _stencilLayer = StencilLayerAllocator::kNoLayer;
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) {
        return;
    }
    // The nine-slice setting goes first, so that setBackGroundImage loads the picture in the right
    // mode; the insets follow once the image node is there.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    // Creates the renderer with the clone's own colours; the setters after it then reach both the
    // stored values and the live renderer.
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_cColor);
    setBackGroundColorGradient(layout->_gStartColor, layout->_gEndColor);
    setBackGroundColorOpacity(layout->_cOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    // If the type differs, setClippingType switches clipping off and on again, so the enabled
    // state just copied survives and the stencil node matches the new type.
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

} // namespace tessel::ui
