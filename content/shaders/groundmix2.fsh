// Mixes a landscape into what lies behind it along "u_texture1" (dark at the ground, bright at the sky,
// with a ragged edge): at time 0 only the ground part shows, fading out upwards over a soft band; the
// front rises with "time" (0 to 1) until, at 1, the whole picture shows.
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture1;
uniform float time;

// How much of the mask shows at time 0, and the width of the soft front.
const float kGround = 0.45;
const float kBand = 0.15;

void main()
{
    float mask = texture2D(u_texture1, v_texCoord).r;
    float front = kGround + time * (1.0 + kBand - kGround);
    float shown = clamp((front - mask) / kBand, 0.0, 1.0);
    gl_FragColor = v_fragmentColor * texture2D(TS_Texture0, v_texCoord) * shown;
}
