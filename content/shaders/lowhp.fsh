#extension GL_OES_standard_derivatives : enable
// A blur whose strength follows the mask in "u_texture1": none where the mask is black, about six
// pixels where it is white (the edges of the screen, in the game's mask).
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture1;

void main()
{
#ifdef GL_OES_standard_derivatives
    vec2 pixel = fwidth(v_texCoord);
#else
    vec2 pixel = vec2(1.0 / 512.0);
#endif
    float strength = texture2D(u_texture1, v_texCoord).r;
    vec2 radius = pixel * (6.0 * strength);
    vec4 sum = vec4(0.0);
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            sum += texture2D(TS_Texture0, v_texCoord + radius * vec2(float(x), float(y)) * 0.5);
        }
    }
    gl_FragColor = v_fragmentColor * (sum / 25.0);
}
