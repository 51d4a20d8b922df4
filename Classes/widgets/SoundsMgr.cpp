/*
 * Plays and preloads sounds through one lazily made manager, which puts its folder before each
 * name and hands the path to the audio engine. The free functions sit on top: they swap effect
 * extensions, check the switches for playing, and keep the last music name. That name lives
 * outside the manager, so destroyInstance leaves it in place.
 */
#include "widgets/SoundsMgr.h"

#include "audio/SimpleAudioEngine.h"
#include "widgets/GameSettings.h"

using Resonar::SimpleAudioEngine;

namespace {

SoundsMgr* s_instance = nullptr;
std::string s_rememberedMusic;
const char* const kEffectExtension = ".mp3";

// "a.ogg" -> "a.mp3"; two dots keep only what precedes the first. Empty for a name without a dot.
std::string effectFileOf(const char* file) {
    if (!file) {
        return std::string();
    }
    const std::string name(file);
    // The first dot counts, not the last: "hit.v2.ogg" becomes "hit.mp3".
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    return name.substr(0, dot) + kEffectExtension;
}

} // namespace

SoundsMgr* SoundsMgr::getInstance() {
    if (!s_instance) {
        s_instance = new SoundsMgr();
        s_instance->init();
    }
    return s_instance;
}

void SoundsMgr::destroyInstance() {
    if (s_instance) {
        // The new in getInstance leaves one reference, which this gives up. The pointer is cleared
        // so that the next getInstance builds a fresh manager, with the folder back at "sounds".
        s_instance->release();
        s_instance = nullptr;
    }
}

bool SoundsMgr::init() {
    _folder = "sounds";
    return true;
}

void SoundsMgr::preloadEffect(const std::string& file) {
    SimpleAudioEngine::getInstance()->preloadEffect(path(file));
}

uint32_t SoundsMgr::playEffect(const std::string& file, bool loop) {
    return SimpleAudioEngine::getInstance()->playEffect(path(file), loop, 1.0f, 0.0f, 1.0f);
}

void SoundsMgr::stopAllEffects() {
    SimpleAudioEngine::getInstance()->stopAllEffects();
}

void SoundsMgr::playMusic(const std::string& file, bool loop) {
    SimpleAudioEngine::getInstance()->playBackgroundMusic(path(file), loop);
}

void SoundsMgr::stopMusic(bool /*release*/) {
    SimpleAudioEngine::getInstance()->stopBackgroundMusic();
}

// Preloading does not look at the sound switch, unlike playEffectFile.
void preloadEffectFile(const char* file) {
    const std::string effect = effectFileOf(file);
    if (!effect.empty()) {
        SoundsMgr::getInstance()->preloadEffect(effect);
    }
}

uint32_t playEffectFile(const char* file, bool loop) {
    const std::string effect = effectFileOf(file);
    if (!GameSettings::isSoundOn() || effect.empty()) {
        return 0;
    }
    return SoundsMgr::getInstance()->playEffect(effect, loop);
}

void stopAllEffectFiles() {
    SoundsMgr::getInstance()->stopAllEffects();
}

void playMusicFile(const char* file, bool loop) {
    if (file) {
        // Stored before the switch is checked, so a track asked for while music is off can start
        // later through a null name.
        s_rememberedMusic = file;
        if (GameSettings::isMusicOn()) {
            SoundsMgr::getInstance()->playMusic(s_rememberedMusic, loop);
        }
        return;
    }
    // Replay path: with nothing remembered, or music off, the call does nothing.
    if (GameSettings::isMusicOn() && !s_rememberedMusic.empty()) {
        SoundsMgr::getInstance()->playMusic(s_rememberedMusic, loop);
    }
}

void stopMusicFile(bool release) {
    SoundsMgr::getInstance()->stopMusic(release);
}

const std::string& rememberedMusicFile() {
    return s_rememberedMusic;
}

void forgetMusicFile() {
    s_rememberedMusic.clear();
}
