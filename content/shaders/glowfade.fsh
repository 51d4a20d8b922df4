#extension GL_OES_standard_derivatives : enable
// A soft halo of "colorglow" in the sprite's transparent margin: the sprite's alpha blurred over a few
// pixels round it, drawn under the sprite. Straight alpha out: the glow mode blends by source alpha.
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform vec3 colorglow;

void main()
{
#ifdef GL_OES_standard_derivatives
    // Texture coordinates per screen pixel, so the halo is as wide on every sheet size.
    vec2 pixel = fwidth(v_texCoord);
#else
    vec2 pixel = vec2(1.0 / 512.0);
#endif
    vec4 texel = texture2D(TS_Texture0, v_texCoord);
    float around = 0.0;
    for (int ring = 1; ring <= 2; ++ring) {
        vec2 offset = pixel * (3.0 * float(ring));
        around += texture2D(TS_Texture0, v_texCoord + vec2(offset.x, 0.0)).a;
        around += texture2D(TS_Texture0, v_texCoord - vec2(offset.x, 0.0)).a;
        around += texture2D(TS_Texture0, v_texCoord + vec2(0.0, offset.y)).a;
        around += texture2D(TS_Texture0, v_texCoord - vec2(0.0, offset.y)).a;
        around += texture2D(TS_Texture0, v_texCoord + offset * 0.7071).a;
        around += texture2D(TS_Texture0, v_texCoord - offset * 0.7071).a;
        around += texture2D(TS_Texture0, v_texCoord + vec2(offset.x, -offset.y) * 0.7071).a;
        around += texture2D(TS_Texture0, v_texCoord + vec2(-offset.x, offset.y) * 0.7071).a;
    }
    float glow = clamp(around / 16.0 * 1.6, 0.0, 1.0) * v_fragmentColor.a;
    // The sprite's premultiplied texel over the glow, then back to straight colour.
    vec4 sprite = texel * v_fragmentColor;
    float alpha = sprite.a + glow * (1.0 - sprite.a);
    vec3 colour = sprite.rgb + colorglow * glow * (1.0 - sprite.a);
    gl_FragColor = alpha > 0.0 ? vec4(colour / alpha, alpha) : vec4(0.0);
}
