// Hides the sprite along the sweep of "u_texture1" (clockwise from twelve o'clock): the complement of
// the gradual show, all of it at "time" 0, nothing at 1.
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture1;
uniform float time;

const float kBand = 0.05;

void main()
{
    float mask = texture2D(u_texture1, v_texCoord).r;
    float shown = clamp((time * (1.0 + kBand) - mask) / kBand, 0.0, 1.0);
    gl_FragColor = v_fragmentColor * texture2D(TS_Texture0, v_texCoord) * (1.0 - shown);
}
