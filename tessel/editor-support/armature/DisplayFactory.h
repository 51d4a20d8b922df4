// Makes a display slot's node from its display data (a skin, a child armature, a particle system) and
// updates the shown node every frame with its bone's transform. Stateless.
#pragma once

#include <string>

namespace tessel {
class Node;
}

namespace mosaic {

class Bone;
class DecorativeDisplay;
class Skin;

class DisplayFactory {
public:
    DisplayFactory() = delete;

    /// The slot's node, by the type of its display data; a node that cannot be made leaves the slot empty.
    static void createDisplay(Bone* bone, DecorativeDisplay* slot);
    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* slot);
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* slot);
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* slot);
    /// The skin's anchor from its texture data's pivot, and a collider detector for the slot when the
    /// texture has contours.
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* slot, const std::string& displayName,
                                  Skin* skin);

    /// Called by the bone every frame: moves the shown node with the bone (when dirty), advances a
    /// particle system or child armature, and moves the slot's contours.
    static void updateDisplay(Bone* bone, float dt, bool dirty);
    static void updateParticleDisplay(Bone* bone, tessel::Node* display, float dt);
};

} // namespace mosaic
