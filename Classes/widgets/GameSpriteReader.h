// Layout nodes of the class "GameSprite" (the reader "GameSpriteReader"): the sprite reader's every
// property rule, applied to a QxSprite.
#pragma once

#include "editor-support/mosaic/SpriteReader.h"

class GameSpriteReader : public mosaic::SpriteReader {
public:
    /// The one reader, made on first use.
    static GameSpriteReader* getInstance();
    /// The object factory's creation function: the one reader.
    static tessel::Ref* createInstance();

    /// A QxSprite with the options applied; null when the sprite cannot be made.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};
