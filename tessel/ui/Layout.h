// The container widget: an optional solid, gradient and image background, clipping of its children to
// its rectangle (through the stencil buffer, or through the scissor box where nested clipping layouts
// intersect), a layout type whose manager places the widget children once before the next draw, and
// focus moves among its children.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Types.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/SavedStencilState.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace tessel {
class DrawNode;
class LayerColor;
class LayerGradient;
} // namespace tessel

namespace tessel::ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    /// Gives the index of the child that receives focus, for a direction and the widget it comes from.
    using FocusSearchCallback = std::function<int(FocusDirection direction, Widget* base)>;

    /// A new autoreleased layout (absolute, size 0 x 0, anchor (0, 0)), or null when init fails.
    static Layout* create();

    ~Layout() override;

    /// "Layout".
    std::string getDescription() const override;

    // --- Children: widgets get a default parameter of the layout's kind; each change asks for a layout

    void addChild(Node* child) override;
    void addChildWithZ(Node* child, int localZOrder) override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- Background --------------------------------------------------------------------------------------

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const ColorRGB& color);
    const ColorRGB& getBackGroundColor() const { return _cColor; }
    void setBackGroundColorGradient(const ColorRGB& startColor, const ColorRGB& endColor);
    const ColorRGB& getBackGroundStartColor() const { return _gStartColor; }
    const ColorRGB& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    /// Loads the image from a file or a sprite frame; an empty name changes nothing. A name that cannot
    /// be loaded leaves the image empty (logged).
    void setBackGroundImage(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    const std::string& getBackGroundImageFileName() const { return _backGroundImageFileName; }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const ColorRGB& color);
    const ColorRGB& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    /// Removes the background image.
    void removeBackGroundImage();
    /// The image's content size after loading.
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    /// The background image node, or null.
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }

    // --- Clipping ------------------------------------------------------------------------------------------

    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    /// The world rectangle the scissor pass cuts to: this layout's, within its clipping parent's.
    const Rect& getClippingRect();

    // --- Arrangement
    // ---------------------------------------------------------------------------------------------

    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    virtual void requestDoLayout();
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const RefVector<Node*>& getLayoutElements() const override { return _children; }

    // --- Focus
    // -------------------------------------------------------------------------------------------------

    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void setFocusSearchCallback(const FocusSearchCallback& callback) { onPassFocusToChild = callback; }
    /// Focus wraps around inside this layout.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    /// Focus that reaches the layout goes on into a child.
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    /// Set and read by the scroll views while they take over a child's touch.
    void setInterceptingTouch(bool intercepting) { _isInterceptTouch = intercepting; }
    bool isInterceptingTouch() const { return _isInterceptTouch; }

    /// Picks the child that receives focus.
    FocusSearchCallback onPassFocusToChild;

    // --- Lifecycle and drawing
    // ----------------------------------------------------------------------------------

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;
    bool init() override;

protected:
    Layout();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    /// Gives a widget child the default parameter of the layout's kind when it has none of it.
    void supplyDefaultLayoutParameter(Widget* child);
    void addBackGroundImage();
    /// Redraws the stencil rectangle (stencil clipping only).
    void setStencilClippingSize(const Size& size);

    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();

    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // --- Focus steps (LayoutFocus.cpp)
    // -----------------------------------------------------------------------
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    // Shared steps of the two searches: the answer when focus stays, the answer at the end of a
    // container that does not loop, and handing focus to the widget taken.
    Widget* keptFocus(Widget* current) const;
    Widget* focusPastContainerEnd(FocusDirection direction, Widget* current);
    Widget* passFocus(FocusDirection direction, Widget* current, Widget* taken);
    /// Whether the widget is at the end of every linear layout above it in that direction.
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    /// Whether a layout above the widget loops focus along the direction.
    bool isAncestorLoopingFocus(Widget* widget, FocusDirection direction) const;
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex();
    /// The first widget child at or after the index, wrapping to the start; null without one.
    Widget* findChildWidgetByIndex(size_t index);
    /// Depth first: the first widget below that is not a layout.
    Widget* findFirstNonLayoutWidget();
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    bool hasFocusEnabledChild() const;
    /// The index of the child among the children, or -1.
    int indexOfChild(Node* child) const;

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    ColorRGB _backGroundImageColor{255, 255, 255};
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    ColorRGB _cColor{255, 255, 255};
    ColorRGB _gStartColor{255, 255, 255};
    ColorRGB _gEndColor{255, 255, 255};
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _cOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;

    // The stencil and depth-write state saved around each stencil pass.
    SavedStencilState _savedStencil;
    bool _currentDepthWriteMask = true;
    uint32_t _mask_layer_le = 0;
    int _stencilLayer = -1;
    bool _stencilOverflowLogged = false;
    // The colour writes, switched off while a layout past the stencil bits draws its stencil rectangle.
    unsigned char _savedColorMask[4] = {1, 1, 1, 1};

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

} // namespace tessel::ui
