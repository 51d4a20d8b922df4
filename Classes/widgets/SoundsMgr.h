// Every game sound goes through here: files under the bundle folder "sounds", forwarded to the engine's
// audio; the free functions below honour the player's sound and music switches (GameSettings).
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"

class SoundsMgr : public tessel::Node {
public:
    /// The manager, made on first use with the folder "sounds"; never added to a scene. Main thread.
    static SoundsMgr* getInstance();
    /// Drops the manager (tests).
    static void destroyInstance();

    bool init() override;

    void setFolder(const std::string& folder) { _folder = folder; }
    const std::string& getFolder() const { return _folder; }

    void preloadEffect(const std::string& file);
    /// The engine's sound id (pitch 1, pan 0, gain 1).
    uint32_t playEffect(const std::string& file, bool loop);
    void stopAllEffects();
    void playMusic(const std::string& file, bool loop);
    /// The engine frees the stream whenever music stops, so the release flag changes nothing here.
    void stopMusic(bool release);

private:
    SoundsMgr() = default;
    std::string path(const std::string& file) const { return _folder + "/" + file; }

    std::string _folder;
};

/// Preloads "sounds/<base>.mp3" for a name "<base>.<anything>"; a name without '.' is ignored.
void preloadEffectFile(const char* file);
/// Plays "sounds/<base>.mp3" when effects are on; its sound id, or 0 when off or the name has no '.'.
uint32_t playEffectFile(const char* file, bool loop);
void stopAllEffectFiles();
/// Music plays its file as named (no extension swap) when music is on; the name is remembered either
/// way, and a null name replays the remembered one (see GameSettings::setMusicOn).
void playMusicFile(const char* file, bool loop);
/// Stops the music whatever the switch.
void stopMusicFile(bool release);
/// The music last handed to playMusicFile (empty before any).
const std::string& rememberedMusicFile();
/// Forgets the remembered music (tests, a new run).
void forgetMusicFile();
