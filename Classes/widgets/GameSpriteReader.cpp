/*
 * Makes a QxSprite for a layout node and leaves the filling to the inherited
 * setPropsWithFlatBuffers, so the property rules stay in the base reader and just the class made
 * differs.
 */
#include "widgets/GameSpriteReader.h"

#include "editor-support/mosaic/ReaderSingleton.h"
#include "widgets/QxSprite.h"

GameSpriteReader* GameSpriteReader::getInstance() {
    return mosaic::readerSingleton<GameSpriteReader>();
}

tessel::Ref* GameSpriteReader::createInstance() {
    return getInstance();
}

tessel::Node* GameSpriteReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    qxui::QxSprite* sprite = qxui::QxSprite::createForReader();
    if (sprite != nullptr) {
        setPropsWithFlatBuffers(sprite, options);
    }
    return sprite;
}
