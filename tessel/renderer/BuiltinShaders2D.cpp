// The 2D built-in shaders. Fragment shaders draw at low float precision except the disc and the grey
// scale, which keep medium; texture coordinates travel at medium precision, colours at low.
#include "renderer/BuiltinShaders.h"

namespace tessel::BuiltinShaders {

// GL fills the components an attribute array leaves out with 0, 0, 1, so a two-component position
// arrives with z 0 and w 1.
const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Expects vertices already transformed by their model-view; a model-view matrix given to the
// program has no effect on the position.
const char* const kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = TS_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Writes no v_texCoord, so a fragment shader that reads one does not link with it.
const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The size is in pixels and counts only for GL_POINTS: a_texCoord (8, 0) gives an 8-pixel point,
// within the driver's size limits.
const char* const kPositionColorTexAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// Passes no colour on, which suits fragment shaders that read only v_texCoord, such as
// kPositionTextureFrag and kPositionTextureUColorFrag.
const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour serves the whole draw, handed on as v_fragmentColor so that kPositionColorFrag can
// read it. Uniforms are 0 after linking, so an unset u_color gives transparent black.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Colour (1, 0.5, 0, 0.5) leaves as (0.5, 0.25, 0, 0.5), so the blend function's source factor
// should be GL_ONE. The varyings v_color and v_texcoord match kPositionLengthTextureColorFrag, not
// the other fragment shaders here.
const char* const kPositionLengthTextureColorVert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texCoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texCoord;
    gl_Position = TS_MVPMatrix * a_position;
}
)";

// All four channels are multiplied separately: vertex alpha 0.5 halves the texel's alpha but not
// its rgb, so a premultiplied texture needs a premultiplied vertex colour to fade properly.
const char* const kPositionTextureColorFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(TS_Texture0, v_texCoord);
}
)";

// The test sees the texel's alpha before the vertex colour is applied, so fading drops no extra
// fragments: at threshold 0.5 a texel of alpha 0.6 passes even with vertex alpha 0.1.
const char* const kPositionTextureColorAlphaTestFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float TS_alpha_value;

void main()
{
    vec4 texColor = texture2D(TS_Texture0, v_texCoord);
    // Fragments at or below the threshold are dropped, so they write neither colour nor depth.
    if (texColor.a <= TS_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const kPositionColorFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// The texel goes out untinted; colour or opacity can't be changed per vertex.
const char* const kPositionTextureFrag = R"(
precision lowp float;

varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(TS_Texture0, v_texCoord);
}
)";

// The tint is a uniform, so quads of different colours can't share a draw call.
const char* const kPositionTextureUColorFrag = R"(
precision lowp float;

uniform vec4 u_color;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(TS_Texture0, v_texCoord) * u_color;
}
)";

// An alpha-only texture samples with rgb 0, so multiplying whole colours would give black; the rgb
// comes from the vertex alone. It is not scaled by coverage, so the output is not premultiplied.
const char* const kPositionTextureA8ColorFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(TS_Texture0, v_texCoord).a);
}
)";

// With a length(fwidth) of 0.1, a fragment at length 0.95 gets half the colour and one at 0.9 or
// less all of it. Scaling all four channels together keeps the premultiplied colour consistent.
const char* const kPositionLengthTextureColorFrag = R"(
#extension GL_OES_standard_derivatives : enable

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    // Inside the unit disc the colour, outside nothing; the last pixel before the rim fades out, which
    // anti-aliases the outlines whose edge normals ride in the texture coordinates.
#ifdef GL_OES_standard_derivatives
    gl_FragColor = v_color * smoothstep(0.0, length(fwidth(v_texcoord)), 1.0 - length(v_texcoord));
#else
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
#endif
}
)";

// Distances up to 0.46 give alpha 0, 0.5 gives 0.5 and 0.54 or more gives 1. The band is fixed in
// field units, so the soft edge widens on screen as the glyph is enlarged.
const char* const kLabelDistanceFieldNormalFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(TS_Texture0, v_texCoord).a;
    // The edge of the glyph is the 0.5 level of the distance field, softened over 0.04 each way.
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// The glow begins where sqrt(dist) passes 0.5, at distance 0.25: at 0.36 alpha is 0 and mu about
// 0.1, a faint u_effectColor. From 0.54 inwards alpha is 1, and max() keeps the glyph solid where
// mu is still below 1.
const char* const kLabelDistanceFieldGlowFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(TS_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// The weights add up to 1, so white stays white, while pure green becomes 0.7152 grey.
const char* const kUIGrayScaleFrag = R"(
precision mediump float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    vec4 c = texture2D(TS_Texture0, v_texCoord);
    // Rec. 709 luma weights.
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// The texture's alpha is used directly as coverage, with no edge threshold: coverage 0.5, text
// alpha 0.8 and vertex alpha 0.5 give 0.2.
const char* const kLabelNormalFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(TS_Texture0, v_texCoord).a);
}
)";

// Text lies over outline: with fontAlpha 0.25 and outlineAlpha 1 the colour is a quarter text and
// three quarters outline, and max() keeps full coverage, so no gap shows between them.
const char* const kLabelOutlineFrag = R"(
precision lowp float;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    // The glyph atlas keeps the text in alpha and the outline in red.
    vec4 texel = texture2D(TS_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (fontAlpha == 0.0 && outlineAlpha == 0.0)
        discard;
    vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
}
)";

} // namespace tessel::BuiltinShaders
