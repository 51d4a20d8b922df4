// The GLSL ES 1.00 sources of the built-in programs (GLProgramCache). Each gets GLProgram's precision
// line and built-in uniform header in front of it, so none starts with a #version line.
#pragma once

namespace tessel::BuiltinShaders {

// 2D vertex shaders.
extern const char* const kPositionTextureColorVert;        // a_color, a_texCoord; by TS_MVPMatrix
extern const char* const kPositionTextureColorNoMVPVert;   // the same by TS_PMatrix only
extern const char* const kPositionColorVert;               // a_color
extern const char* const kPositionColorTexAsPointsizeVert; // a_color; point size from a_texCoord.x
extern const char* const kPositionTextureVert;             // a_texCoord
extern const char* const kPositionUColorVert;              // colour u_color, point size u_pointSize
extern const char* const kPositionLengthTextureColorVert;  // a_texcoord, premultiplied a_color

// 2D fragment shaders.
extern const char* const kPositionTextureColorFrag;
extern const char* const kPositionTextureColorAlphaTestFrag;
extern const char* const kPositionColorFrag;
extern const char* const kPositionTextureFrag;
extern const char* const kPositionTextureUColorFrag;
extern const char* const kPositionTextureA8ColorFrag;
extern const char* const kPositionLengthTextureColorFrag;
extern const char* const kLabelDistanceFieldNormalFrag;
extern const char* const kLabelDistanceFieldGlowFrag;
extern const char* const kUIGrayScaleFrag;
extern const char* const kLabelNormalFrag;
extern const char* const kLabelOutlineFrag;

// 3D shaders. The lit ones need the light macros (GLProgramCache::getShaderMacrosForLight) in front.
extern const char* const k3DPositionTextureVert;
extern const char* const k3DSkinPositionTextureVert;
extern const char* const k3DColorFrag;
extern const char* const k3DColorTextureFrag;
extern const char* const k3DPositionNormalTextureVert;
extern const char* const k3DSkinPositionNormalTextureVert;
extern const char* const k3DColorNormalFrag;
extern const char* const k3DColorNormalTextureFrag;
extern const char* const k3DParticleVert;
extern const char* const k3DParticleColorFrag;
extern const char* const k3DParticleTextureFrag;
extern const char* const k3DSkyboxVert;
extern const char* const k3DSkyboxFrag;
extern const char* const k3DTerrainVert;
extern const char* const k3DTerrainFrag;
extern const char* const kCameraClearVert;
extern const char* const kCameraClearFrag;

} // namespace tessel::BuiltinShaders
