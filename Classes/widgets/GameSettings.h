// The player's sound and music switches, kept in the user defaults ("sound", "music") and mirrored in
// memory, and the two volume values ("music_value", "effect_value"), which nothing applies yet.
#pragma once

class GameSettings {
public:
    /// Reads both switches (default on) and rewrites each volume as its whole number (default 100).
    /// Called once at application start; until then both switches read on. Main thread.
    static void load();

    static bool isSoundOn() { return s_soundOn; }
    static bool isMusicOn() { return s_musicOn; }
    /// Each stores its switch and flushes; none starts or stops anything itself.
    static void setSoundOn();
    static void setSoundOff();
    static void setMusicOn();
    static void setMusicOff();

private:
    static void store(const char* key, bool* field, bool on);

    static bool s_soundOn;
    static bool s_musicOn;
};
