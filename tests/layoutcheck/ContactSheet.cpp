/*
 * Collects shrunken shots with their captions and lays them out in a grid of equal cells.
 * compose() sizes the grid, draws all captions into an off-screen texture, copies that into the
 * sheet and pastes the thumbnails on top. Both passes derive column and row from the shot's index,
 * so a caption stays with its picture.
 */
#include "layoutcheck/ContactSheet.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "2d/Label.h"
#include "2d/RenderTexture.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

namespace tessel::layoutcheck {

void ContactSheet::add(const std::string& caption, const Picture& shot) {
    // Empty shots are dropped, so size() may be less than the number of calls.
    if (!shot.empty()) {
        _shots.emplace_back(caption, shot.scaledDown(_factor));
    }
}

Picture ContactSheet::compose() const {
    if (_shots.empty()) {
        return {};
    }
    int cellWidth = 0;
    int cellHeight = 0;
    // The largest thumbnail sets the cell, so shots of different sizes cannot overlap.
    for (const auto& shot : _shots) {
        cellWidth = std::max(cellWidth, shot.second.width());
        cellHeight = std::max(cellHeight, shot.second.height());
    }
    cellWidth += kGapPixels;
    cellHeight += kCaptionPixels + kGapPixels;
    // At least one column, as it is a divisor below. Five shots in three columns make (5 + 2) / 3
    // = 2 rows.
    const int columns = std::max(1, std::min(_columns, int(_shots.size())));
    const int rows = int((_shots.size() + size_t(columns) - 1) / size_t(columns));
    const int width = columns * cellWidth + kGapPixels;
    const int height = rows * cellHeight + kGapPixels;
    Picture sheet(width, height, 1.0f);

    // The captions: one pass of labels into a frame buffer of the sheet's size, read back as its ground.
    RenderTexture* target = RenderTexture::create(width, height, PixelFormat::RGBA8888, 0);
    // Without a render target the sheet still gets its thumbnails, only no captions.
    if (target != nullptr) {
        Node* captions = Node::create();
        for (size_t i = 0; i < _shots.size(); ++i) {
            const int column = int(i) % columns;
            const int row = int(i) / columns;
            Label* label = Label::createWithSystemFont(_shots[i].first, "DejaVu Sans", 11.0f);
            if (label == nullptr) {
                continue;
            }
            label->setAnchorPoint(Vec2(0.0f, 0.0f));
            // A long name is narrowed to its cell, so that it does not run into the next one's.
            const float room = float(cellWidth - kGapPixels);
            const float wide = label->getContentSize().width;
            if (wide > room) {
                label->setScaleX(room / wide);
            }
            // Points up from the bottom of the texture: the caption strip under the thumbnail.
            const float top = float(height - (kGapPixels + row * cellHeight + cellHeight - kGapPixels));
            // For one row of thumbnails 100 high, the cell is 122 and the sheet 128, so `top` is
            // 6, the strip's lower edge, and the label sits at 8.
            label->setPositionXY(float(kGapPixels + column * cellWidth), top + 2.0f);
            captions->addChild(label);
        }
        Renderer* renderer = Director::getInstance()->getRenderer();
        target->beginWithClear(0.12f, 0.12f, 0.14f, 1.0f);
        captions->visit(renderer, Mat4::IDENTITY, 0);
        target->end();
        // Must run before glReadPixels, so that the captions are in the texture when it is read.
        renderer->render();
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, target->getFrameBufferName());
        std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        const size_t stride = size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            // GL's first row is the bottom one and the picture's is the top: at height 128, row 0
            // comes from row 127.
            std::copy_n(&rows[size_t(height - 1 - y) * stride], stride, sheet.at(0, y));
        }
    }
    // Pasted last, because the caption copy overwrites the whole sheet.
    for (size_t i = 0; i < _shots.size(); ++i) {
        const int column = int(i) % columns;
        const int row = int(i) / columns;
        sheet.paste(_shots[i].second, kGapPixels + column * cellWidth, kGapPixels + row * cellHeight);
    }
    return sheet;
}

} // namespace tessel::layoutcheck
