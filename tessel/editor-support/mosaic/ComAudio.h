// A node's sound from a layout: a file and a loop flag, filled in by the layout file's audio reader, or
// configured from a JSON or binary-tree description, which preloads it (and starts background music).
#pragma once

#include <string>

#include "2d/Component.h"

namespace mosaic {

class ComAudio : public tessel::Component {
public:
    /// The component name every audio component carries.
    static constexpr const char* kComponentName = "TSComAudio";

    /// A new autoreleased component, or null.
    static ComAudio* create();
    /// The object factory's creation function for "ComAudio": a new autoreleased component.
    static tessel::Ref* createInstance();

    ~ComAudio() override;

    bool init() override { return true; }
    void onEnter() override {}
    /// Stops the background music when this component started it and it was not replaced since; the
    /// music and effects others started keep playing.
    void onExit() override;
    void onAdd() override {}
    void onRemove() override;

    /// Configures from a ComponentSerialData: class "TSBackgroundAudio" preloads and plays the file as
    /// background music, "TSComAudio" preloads it as an effect. False when the record is null or names
    /// no file of type 0 or no known class: then nothing but the name is configured.
    bool serialize(void* data) override;

    void setFilePath(const std::string& path) { _filePath = path; }
    const std::string& getFilePath() const { return _filePath; }
    void setLoopEnabled(bool loop) { _loop = loop; }
    bool isLoopEnabled() const { return _loop; }

    /// True while the background music playing is the one this component started.
    bool isPlayingOwnMusic() const;

protected:
    ComAudio();

private:
    void stopOwnMusic();

    std::string _filePath;
    bool _loop = false;
};

} // namespace mosaic
