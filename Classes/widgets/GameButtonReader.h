// Layout nodes of the class "GameButton" (the reader "GameButtonReader"): the button reader's every
// property rule, applied to a GameButton.
#pragma once

#include "editor-support/mosaic/ButtonReader.h"

class GameButtonReader : public mosaic::ButtonReader {
public:
    /// The one reader, made on first use.
    static GameButtonReader* getInstance();
    /// The object factory's creation function: the one reader.
    static tessel::Ref* createInstance();

    /// A GameButton with the options applied; null when the button cannot be made.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};
