/*
 * Offers independent calculations and tree walks that keep no state between calls. The tag search
 * recurses through a widget's whole subtree, while the layout pass visits direct children and
 * leaves what lies below to their components. Input out of range gives a fallback value instead of
 * an error.
 */
#include "ui/Helper.h"

#include <vector>

#include "2d/Node.h"
#include "base/RefVector.h"
#include "platform/Device.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

namespace tessel::ui {

Widget* Helper::seekWidgetByActionTag(Widget* root, int tag) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->getActionTag() == tag) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        // A child that is no widget casts to null and ends the recursion at the null check, so
        // widgets beneath a plain node are not found.
        if (Widget* found = seekWidgetByActionTag(dynamic_cast<Widget*>(child), tag)) {
            return found;
        }
    }
    return nullptr;
}

std::string Helper::getSubStringOfUTF8String(const std::string& text, size_t start, size_t length) {
    if (length == 0) {
        return std::string();
    }
    // Where each character starts. The whole text is walked: a byte that begins no character anywhere
    // makes the text unusable as UTF-8.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t bytes = 0;
        if (lead < 0x80) {
            bytes = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            bytes = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            bytes = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            bytes = 4;
        } else {
            // A continuation byte (binary 10xxxxxx) met where a character should begin ends here
            // too.
            return std::string();
        }
        starts.push_back(i);
        i += bytes; // past the end for a truncated last character: the loop ends there
    }
    const size_t count = starts.size();
    if (start >= count) {
        return std::string();
    }
    const size_t begin = starts[start];
    // Comparing with count - start, which is above zero here, avoids start + length, which would
    // overflow for npos. For characters of 1, 2 and 3 bytes, starts is 0, 1, 3: start 1 with
    // length 1 gives bytes 1 to 3.
    const size_t end = length >= count - start ? text.size() : starts[start + length];
    return text.substr(begin, end - begin);
}

void Helper::doLayout(Node* node) {
    if (node == nullptr) {
        return;
    }
    // A copy: a refresh resizes nodes, and their size handlers may change the children.
    const RefVector<Node*> children(node->getChildren());
    for (Node* child : children) {
        auto* component =
            dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        // An earlier refresh may have detached this child; it is still in the copy, and its null
        // parent tells.
        if (component != nullptr && child->getParent() != nullptr) {
            component->refreshLayout();
        }
    }
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    // Insets 100 wide on a texture 64 wide become x 32, width 1. An axis that fits keeps its
    // origin and extent.
    if (textureSize.width < width) {
        x = textureSize.width / 2.0f;
        width = textureSize.width > 0.0f ? 1.0f : 0.0f;
    }
    if (textureSize.height < height) {
        y = textureSize.height / 2.0f;
        height = textureSize.height > 0.0f ? 1.0f : 0.0f;
    }
    return Rect(x, y, width, height);
}

float Helper::getScreenDpi() {
    constexpr float kFallbackDpi = 160.0f;
    const int dpi = Device::getDPI();
    return dpi > 0 ? float(dpi) : kFallbackDpi;
}

} // namespace tessel::ui
