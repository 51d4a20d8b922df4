// What a long audio source tells its delegate; both calls are optional.
#pragma once

namespace Resonar {

class RSLongAudioSource;

class RSLongAudioSourceDelegate {
public:
    virtual ~RSLongAudioSourceDelegate() = default;
    /// The source played its file to the end, with every loop.
    virtual void rsAudioSourceDidFinishPlaying(RSLongAudioSource* source) { (void)source; }
    /// The source opened a different file.
    virtual void rsAudioSourceFileDidChange(RSLongAudioSource* source) { (void)source; }
};

} // namespace Resonar
