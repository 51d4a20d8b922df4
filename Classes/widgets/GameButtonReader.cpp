/*
 * Makes a GameButton for a layout node and leaves the filling to the inherited
 * setPropsWithFlatBuffers, so the property rules stay in the base reader and just the class made
 * differs.
 */
#include "widgets/GameButtonReader.h"

#include "editor-support/mosaic/ReaderSingleton.h"
#include "widgets/GameButton.h"

GameButtonReader* GameButtonReader::getInstance() {
    return mosaic::readerSingleton<GameButtonReader>();
}

tessel::Ref* GameButtonReader::createInstance() {
    return getInstance();
}

tessel::Node* GameButtonReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    GameButton* button = GameButton::createInstance();
    if (button != nullptr) {
        setPropsWithFlatBuffers(button, options);
    }
    return button;
}
