/*
 * Mirrors two switches between static fields and the user defaults: load fills the fields, and the
 * setters go through store, which changes field and stored value together. Volumes are held in the
 * defaults alone, with no field here.
 */
#include "widgets/GameSettings.h"

#include <cmath>

#include "platform/UserDefault.h"

namespace {

const char* const kSoundKey = "sound";
const char* const kMusicKey = "music";
const char* const kVolumeKeys[] = {"music_value", "effect_value"};
constexpr float kDefaultVolume = 100.0f;

} // namespace

bool GameSettings::s_soundOn = true;
bool GameSettings::s_musicOn = true;

void GameSettings::load() {
    tessel::UserDefault* defaults = tessel::UserDefault::getInstance();
    s_soundOn = defaults->getBoolForKey(kSoundKey, true);
    s_musicOn = defaults->getBoolForKey(kMusicKey, true);
    for (const char* key : kVolumeKeys) {
        // Truncation toward zero, as the stored value is shown as a whole number.
        const float whole = std::trunc(defaults->getFloatForKey(key, kDefaultVolume));
        // A stored 73.9 becomes 73, and a missing key is written as 100, so both volume keys are
        // set once load has run.
        defaults->setFloatForKey(key, whole);
    }
    defaults->flush();
}

// The field must be the one that belongs to the key, or memory and the stored switch drift apart.
void GameSettings::store(const char* key, bool* field, bool on) {
    *field = on;
    tessel::UserDefault* defaults = tessel::UserDefault::getInstance();
    defaults->setBoolForKey(key, on);
    defaults->flush();
}

void GameSettings::setSoundOn() {
    store(kSoundKey, &s_soundOn, true);
}
void GameSettings::setSoundOff() {
    store(kSoundKey, &s_soundOn, false);
}
void GameSettings::setMusicOn() {
    store(kMusicKey, &s_musicOn, true);
}
void GameSettings::setMusicOff() {
    store(kMusicKey, &s_musicOn, false);
}
