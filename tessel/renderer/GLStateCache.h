// The GL states the engine switches most often, each remembered so that a request for the value GL
// already has makes no GL call. Everything that draws goes through these functions; a direct GL call
// for one of these states leaves the cache out of step until invalidateStateCache.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace tessel::GLStateCache {

/// Texture units the cache tracks; callers never bind above the last one.
inline constexpr int kMaxTextureUnits = 16;
/// Vertex attribute arrays the enabled mask covers.
inline constexpr int kMaxVertexAttribs = 16;

/// Resets the director's three matrix stacks to one identity each (making the director when there is
/// none yet), then forgets every remembered value except the active unit (the program, the textures
/// and the blend pair become unknown, the attribute mask and the VAO go back to GL's start values), so
/// that the next request of each reaches GL. Call it after the context was recreated and when the
/// director resets.
void invalidateStateCache();

/// glUseProgram unless `program` is already the current one.
void useProgram(GLuint program);

/// glDeleteProgram; forgets the program first when it is the current one.
void deleteProgram(GLuint program);

/// Sets the blend factors unless they are the pair set last. (GL_ONE, GL_ZERO) means "no blending": it
/// disables GL_BLEND, and sets those factors too, so that GL_BLEND turned on elsewhere still replaces.
/// The default state block of the render-state system (RenderState::getDefaultStateBlock) is kept in
/// step, when it exists.
void blendFunc(GLenum source, GLenum destination);

/// bindTexture2DN on unit 0.
void bindTexture2D(GLuint texture);

/// Binds a GL_TEXTURE_2D texture on a unit (0 to kMaxTextureUnits - 1), switching the active unit only
/// when it differs; nothing when the unit already holds the texture.
void bindTexture2DN(GLuint unit, GLuint texture);

/// bindTexture2DN for any texture target (GL_TEXTURE_CUBE_MAP). One entry per unit covers all targets.
void bindTextureN(GLuint unit, GLuint texture, GLenum target);

/// glDeleteTextures of one name; every unit that held it forgets it, so a new texture that reuses the
/// name is bound again.
void deleteTexture(GLuint texture);

/// Binds a vertex array object (0 unbinds); nothing when VAOs are not usable (GLExtensions) or it is
/// already bound.
void bindVAO(GLuint vao);

/// Unbinds any VAO, then enables the vertex attribute arrays whose bits are set in `flags` and disables
/// the others (arrays 0 to kMaxVertexAttribs - 1), calling GL only for arrays that change.
void enableVertexAttribs(uint32_t flags);

/// Kept for the director, which calls it when it changes the projection; there is nothing to do.
void setProjectionMatrixDirty();

} // namespace tessel::GLStateCache
