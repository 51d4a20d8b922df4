// The 3D built-in shaders. They keep the header's precision and flip the texture coordinate (y becomes
// 1 - y). The lit ones size their light arrays with MAX_DIRECTIONAL_LIGHT_NUM,
// MAX_POINT_LIGHT_NUM and MAX_SPOT_LIGHT_NUM, any of which may be 0.
#include "renderer/BuiltinShaders.h"

#include <cstddef>

namespace tessel::BuiltinShaders {

namespace {

// The joined characters of several string constants, made at compile time, so the shared pieces of the
// shaders below are written once and every source is still a constant.
template <size_t N> struct Text { char chars[N]; };

// Ns counts each literal's terminating zero, so the result has room for all the characters and a
// single zero: "ab" and "cde" are arrays of 3 and 4, and 7 - 2 + 1 = 6 holds five characters plus
// the end.
template <size_t... Ns> constexpr auto join(const char (&... parts)[Ns]) {
    Text<(Ns + ...) - sizeof...(Ns) + 1> out{};
    size_t at = 0;
    // The comma fold below calls this once per part from left to right, and `at` carries the write
    // position from one call to the next, so argument order is source order.
    auto append = [&](const char* part, size_t size) {
        // Stops before the part's own terminating zero; copied along, it would end the source
        // there for a reader of C strings.
        for (size_t i = 0; i + 1 < size; ++i) {
            out.chars[at++] = part[i];
        }
    };
    (append(parts, Ns), ...);
    out.chars[at] = '\0';
    return out;
}

} // namespace

// The flip turns a v of 0.25 into 0.75. Because a_position is a vec4, GL fills w with 1 when the
// buffer supplies fewer components, and the matrix's translation then applies.
const char* const k3DPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Skinning: each joint is three vec4 rows of a 3 x 4 matrix; up to four joints weigh in, each only while
// the weight before it is above 0.
constexpr char kSkinningPalette[] = R"(
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void addJoint(float weight, float jointIndex, inout vec4 row1, inout vec4 row2, inout vec4 row3)
{
    int index = int(jointIndex) * 3;
    row1 += u_matrixPalette[index] * weight;
    row2 += u_matrixPalette[index + 1] * weight;
    row3 += u_matrixPalette[index + 2] * weight;
}

void skinningRows(out vec4 row1, out vec4 row2, out vec4 row3)
{
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    row3 = vec4(0.0);
    addJoint(a_blendWeight[0], a_blendIndex[0], row1, row2, row3);
    if (a_blendWeight[1] > 0.0)
    {
        addJoint(a_blendWeight[1], a_blendIndex[1], row1, row2, row3);
        if (a_blendWeight[2] > 0.0)
        {
            addJoint(a_blendWeight[2], a_blendIndex[2], row1, row2, row3);
            if (a_blendWeight[3] > 0.0)
                addJoint(a_blendWeight[3], a_blendIndex[3], row1, row2, row3);
        }
    }
}
)";

// Goes in front of kSkinningPalette, whose functions read a_blendWeight and a_blendIndex: GLSL
// needs a name declared before its use. v_texCoord is declared here because this shader does not
// take kLightVaryings.
constexpr char kSkinPositionTextureAttributes[] = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;
)";
// With w = 1 the dot product adds each row's fourth component as translation: row (1, 0, 0, 5)
// moves x = 2 to 7. The rows are weighted sums that are never normalised, so the weights should
// add up to 1; identity joints weighing 0.5 in total would halve the position.
constexpr char kSkinPositionTextureMain[] = R"(
void main()
{
    vec4 row1;
    vec4 row2;
    vec4 row3;
    skinningRows(row1, row2, row3);
    vec4 p = vec4(a_position, 1.0);
    vec4 position = vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
    gl_Position = TS_MVPMatrix * position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";
// A constant of static storage, so the pointer taken from it below stays valid for the whole
// program.
constexpr auto kSkinPositionTextureVertText =
    join(kSkinPositionTextureAttributes, kSkinningPalette, kSkinPositionTextureMain);
const char* const k3DSkinPositionTextureVert = kSkinPositionTextureVertText.chars;

// Reads no varying, so it links with a vertex shader whatever that one passes on.
const char* const k3DColorFrag = R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// The product covers alpha as well: a u_color of all ones leaves the texel as it is, and an alpha
// of 0.5 halves the texel's alpha.
const char* const k3DColorTextureFrag = R"(
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(TS_Texture0, v_texCoord) * u_color;
}
)";

// The lit vertex shaders hand the fragment shader the eye-space vector from the vertex to each point and
// spot light; the light positions are in eye space.
constexpr char kLightVaryings[] = R"(
varying vec2 v_texCoord;
varying vec3 v_normal;
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
)";

// Needs kLightVaryings in front of it, since it writes those arrays. The vectors stay unnormalised
// because the fragment shader takes the distance from their length: a light at (0, 0, 0) and a
// vertex at (0, 0, -5) give (0, 0, 5). With no point or spot lights the function remains with an
// empty body, so the mains call it without a condition.
constexpr char kLightPositions[] = R"(
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#endif

void passLightVectors(vec4 eyePosition)
{
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;
#endif
}
)";

// Holds attributes only; the varyings this shader writes come from kLightVaryings.
constexpr char kPositionNormalTextureAttributes[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
)";
// The eye-space position is worked out once and serves both the light vectors and the projection.
// v_normal is not normalised here: interpolation between vertices shortens it anyway, so the
// fragment shader normalises it per pixel.
constexpr char kPositionNormalTextureMain[] = R"(
void main()
{
    vec4 eyePosition = TS_MVMatrix * a_position;
    passLightVectors(eyePosition);
    v_normal = TS_NormalMatrix * a_normal;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = TS_PMatrix * eyePosition;
}
)";
// The order is a dependency chain: passLightVectors writes the varyings, and main calls
// passLightVectors.
constexpr auto kPositionNormalTextureVertText =
    join(kPositionNormalTextureAttributes, kLightVaryings, kLightPositions, kPositionNormalTextureMain);
const char* const k3DPositionNormalTextureVert = kPositionNormalTextureVertText.chars;

// Unlike kSkinPositionTextureAttributes this leaves out v_texCoord, which kLightVaryings already
// declares for this shader.
constexpr char kSkinPositionNormalTextureAttributes[] = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
)";
// The normal gets w = 0 so that a joint's translation does not touch it: with row (1, 0, 0, 5), a
// normal x of 1 stays 1 while a position x of 1 becomes 6. Skinning comes before TS_MVMatrix, so
// the joint matrices work in model space and the lights see the posed vertex.
constexpr char kSkinPositionNormalTextureMain[] = R"(
void main()
{
    vec4 row1;
    vec4 row2;
    vec4 row3;
    skinningRows(row1, row2, row3);
    vec4 p = vec4(a_position, 1.0);
    vec4 n = vec4(a_normal, 0.0);
    vec4 position = vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
    vec3 normal = vec3(dot(n, row1), dot(n, row2), dot(n, row3));

    vec4 eyePosition = TS_MVMatrix * position;
    passLightVectors(eyePosition);
    v_normal = TS_NormalMatrix * normal;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = TS_PMatrix * eyePosition;
}
)";
// kSkinningPalette may stand anywhere between the attributes it reads and the main that calls
// skinningRows.
constexpr auto kSkinPositionNormalTextureVertText =
    join(kSkinPositionNormalTextureAttributes, kLightVaryings, kLightPositions, kSkinningPalette,
         kSkinPositionNormalTextureMain);
const char* const k3DSkinPositionNormalTextureVert = kSkinPositionNormalTextureVertText.chars;

// Diffuse lighting: ambient plus, per light, max(dot(normal, direction), 0) x colour x attenuation.
constexpr char kLighting[] = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

#define TS_HAS_LIGHTS (MAX_DIRECTIONAL_LIGHT_NUM > 0 || MAX_POINT_LIGHT_NUM > 0 || MAX_SPOT_LIGHT_NUM > 0)

vec3 computeLighting(vec3 normalVector, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    float diffuse = max(dot(normalVector, lightDirection), 0.0);
    return lightColor * diffuse * attenuation;
}

vec4 lightColor()
{
    vec3 normal = normalize(v_normal);
    vec3 combined = u_AmbientLightSourceColor;
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
    {
        vec3 lightDirection = normalize(u_DirLightSourceDirection[i] * 2.0);
        combined += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
    {
        vec3 ldir = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);
        combined += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                    u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
    {
        vec3 ldir = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(ldir, ldir), 0.0, 1.0);
        vec3 vertexToSpotLight = normalize(v_vertexToSpotLightDirection[i]);
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
        float spotCos = dot(spotDirection, -vertexToSpotLight);
        attenuation = clamp(attenuation * smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                                     u_SpotLightSourceInnerAngleCos[i], spotCos),
                            0.0, 1.0);
        combined += computeLighting(normal, vertexToSpotLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return vec4(combined, 1.0);
}
)";

// TS_HAS_LIGHTS is defined in kLighting, which must therefore come first. With all three light
// counts at 0 the plain colour is drawn and the ambient colour is not applied. lightColor returns
// an alpha of 1, so the output alpha is that of u_color.
constexpr char kColorNormalMain[] = R"(
void main()
{
#if TS_HAS_LIGHTS
    gl_FragColor = u_color * lightColor();
#else
    gl_FragColor = u_color;
#endif
}
)";
// kLighting reads the varyings declared before it. Attenuation falls with the squared distance
// over range: with a range inverse of 0.01, a light 50 away gives 1 - 0.25 = 0.75 and one 100 away
// gives 0. A spot also fades between its cones: outer cosine 0.5, inner 0.7 and spotCos 0.6 give a
// smoothstep of 0.5. The outer cosine must be below the inner one, as smoothstep is undefined
// otherwise.
constexpr auto kColorNormalFragText = join(kLightVaryings, kLighting, kColorNormalMain);
const char* const k3DColorNormalFrag = kColorNormalFragText.chars;

// Lighting scales only the colour channels, so transparency is the texel's alpha times that of
// u_color, lit or not.
constexpr char kColorNormalTextureMain[] = R"(
void main()
{
#if TS_HAS_LIGHTS
    gl_FragColor = texture2D(TS_Texture0, v_texCoord) * u_color * lightColor();
#else
    gl_FragColor = texture2D(TS_Texture0, v_texCoord) * u_color;
#endif
}
)";
constexpr auto kColorNormalTextureFragText = join(kLightVaryings, kLighting, kColorNormalTextureMain);
const char* const k3DColorNormalTextureFrag = kColorNormalTextureFragText.chars;

// Only the projection is applied, so the particle vertices must already be in eye space when they
// are put in the buffer.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    v_color = a_color;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = TS_PMatrix * a_position;
}
)";

// Vertex colour and u_color multiply channel by channel, alpha included: two alphas of 0.5 give
// 0.25.
const char* const k3DParticleColorFrag = R"(
uniform vec4 u_color;
varying vec4 v_color;

void main()
{
    gl_FragColor = v_color * u_color;
}
)";

const char* const k3DParticleTextureFrag = R"(
uniform vec4 u_color;
varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_FragColor = texture2D(TS_Texture0, v_texCoord) * v_color * u_color;
}
)";

// The position's x and y go out as clip coordinates, so the geometry must span -1 to 1 to fill the
// viewport. Depth comes out as 1, which GL_LESS rejects against a buffer cleared to 1; GL_LEQUAL
// lets it through. The direction is multiplied with w = 1, so a translation in u_cameraRot would
// shift it: the matrix should hold rotation only.
const char* const k3DSkyboxVert = R"(
uniform mat4 u_cameraRot;
attribute vec3 a_position;

varying vec3 v_reflect;

void main()
{
    vec4 direction = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = direction.xyz;
    // On the far plane, whatever the camera.
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A cube map lookup uses only the direction of v_reflect, so its length does not matter and it is
// not normalised.
const char* const k3DSkyboxFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// The normal is passed on untransformed, so the fragment shader's dot product with u_lightDir
// takes place in the terrain's model space.
const char* const k3DTerrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = TS_MVPMatrix * a_position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    v_normal = a_normal;
}
)";

// Blend weights (0.5, 0.25, 0) with an alpha of 0.75 give the fourth texture 0.25, which adds up
// to 1; other sums brighten or darken the ground. u_detailSize multiplies the coordinate, so 8
// tiles a texture eight times if its wrap mode repeats. It plays no part without an alpha map,
// when u_texture0 is stretched once over the terrain.
const char* const k3DTerrainFrag = R"(
precision mediump float;

uniform vec3 u_lightDir;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightMap = vec4(1.0);
    if (u_has_light_map > 0)
        lightMap = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0)
    {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightMap * lightFactor;
    }
    else
    {
        // The alpha map mixes four detail textures: r, g and b weigh the first three, 1 - a the fourth.
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r +
                     texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g +
                     texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b +
                     texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightMap.rgb * lightFactor, 1.0);
    }
}
)";

// `depth` becomes the normalised device depth directly, as w is 1: -1 is the near plane and 1 the
// far one. GL writes depth only while the depth test is enabled, so the caller needs it on for
// this to reset the depth buffer.
const char* const kCameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec3 a_color;

varying vec3 v_color;

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_color = a_color;
}
)";

const char* const kCameraClearFrag = R"(
varying vec3 v_color;

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

} // namespace tessel::BuiltinShaders
