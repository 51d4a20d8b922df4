/*
 * Draws line outlines directly from the caller's point array, without a vertex buffer. lazyInit
 * fetches and retains the program and its uniform locations on first use, drawPoly relies on them
 * for each outline, and free drops them so that the next call starts afresh.
 */
#include "2d/DrawPrimitives.h"

#include <GLES2/gl2.h>

#include "base/Director.h"
#include "base/Macros.h"
#include "base/Types.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace tessel::DrawPrimitives {

namespace {

static_assert(sizeof(Vec2) == 2 * sizeof(float), "points are handed to GL as tightly packed float pairs");

// Process-wide, main thread only: the program lives from the first outline to free().
struct PrimitivesState {
    GLProgram* program = nullptr;
    bool initialised = false;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    ColorRGBAF drawColor{1.0f, 1.0f, 1.0f, 1.0f};
};
PrimitivesState s_state;

bool lazyInit() {
    // The flag is set only after everything has been fetched, so a missing program is looked up
    // again on the next outline.
    if (s_state.initialised) {
        return true;
    }
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionUColor);
    TS_FAIL_IF(program == nullptr, false, "drawprimitives: no program '%s'",
               GLProgram::kShaderNamePositionUColor);
    program->retain();
    s_state.program = program;
    s_state.colorLocation = program->getUniformLocation("u_color");
    s_state.pointSizeLocation = program->getUniformLocation("u_pointSize");
    s_state.initialised = true;
    return true;
}

} // namespace

void drawPoly(const Vec2* points, unsigned int count, bool closed) {
    TS_FAIL_IF(points == nullptr || count < 2, , "drawprimitives: drawPoly of %u points%s", count,
               points == nullptr ? " from a null array" : "");
    if (!lazyInit()) {
        return;
    }
    GLProgram* program = s_state.program;
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4fv(s_state.colorLocation, &s_state.drawColor.r, 1);

    GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    // With a buffer bound, GL would read the points pointer as an offset into it; binding 0 makes
    // it a client memory address.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points));
    // The loop adds the edge from last point to first: four points give four segments closed,
    // three open.
    TS_GL_CHECK(glDrawArrays(closed ? GL_LINE_LOOP : GL_LINE_STRIP, 0, GLsizei(count)));

    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

void free() {
    TS_SAFE_RELEASE_NULL(s_state.program);
    // Without this reset, lazyInit would report success and drawPoly would use a null program.
    s_state.initialised = false;
}

} // namespace tessel::DrawPrimitives
