// The audio module's result codes, notification names and tunables, in one place.
#pragma once

#include <cstdint>

namespace Resonar {

/// Returned where an effect id (an OpenAL source name) is expected: no source could be had, or the play
/// failed in OpenAL.
constexpr uint32_t kSoundNoSource = 0xFEEDFAC;
/// Returned where an effect id is expected: the request was refused (engine off or disabled, bad sound
/// id, buffer not loaded, group blocked, or no buffer for the file).
constexpr uint32_t kSoundMuted = 0xFEEDBAB;

/// Posted (object null) when a play failed and no OpenAL context was current.
constexpr const char* kRSNBadAlContext = "kRSN_BadAlContext";
/// Posted (object null) from the loader's thread when an asynchronous buffer load has finished.
constexpr const char* kRSNAsynchLoadComplete = "kRSN_AsynchLoadComplete";
/// Posted (object null) when the audio manager has been created.
constexpr const char* kRSNAudioManagerInitialised = "kRSN_AudioManagerInitialised";

/// Application notifications the audio manager observes once a resign behaviour with auto-handle is set;
/// the host posts them on RSNotificationCenter when the game loses or regains the foreground.
constexpr const char* kRSNApplicationWillResignActive = "UIApplicationWillResignActiveNotification";
constexpr const char* kRSNApplicationDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kRSNApplicationWillTerminate = "UIApplicationWillTerminateNotification";

/// OpenAL buffer formats by value (AL_FORMAT_MONO8 ...), so that portable headers need no OpenAL header.
constexpr int kFormatMono8 = 0x1100;
constexpr int kFormatMono16 = 0x1101;
constexpr int kFormatStereo8 = 0x1102;
constexpr int kFormatStereo16 = 0x1103;

/// OpenAL sources the sound engine creates at most. More sources cost mixing time on every frame.
constexpr int kMaxSources = 32;
/// Buffer records the sound engine starts with; the table grows in steps of kBufferTableGrowStep.
constexpr int kInitialBufferTotal = 64;
/// Smallest growth of the buffer table. Larger steps waste names, smaller ones reallocate more often.
constexpr int kBufferTableGrowStep = 16;
/// Mixer rate of the output device when none was set with RSSoundEngine::setMixerSampleRate.
constexpr float kDefaultMixerSampleRate = 44100.0f;

/// Buffers a long audio source keeps queued on its OpenAL source, and the frames in each. Together they
/// are the lead the stream has over the frame loop (4 x 8192 frames is about 0.74 s at 44.1 kHz): a
/// hitch longer than that makes the music stutter, a longer lead makes pause and seek costlier.
constexpr int kStreamBufferCount = 4;
constexpr int kStreamBufferFrames = 8192;

/// Channels of long audio sources the audio manager owns; channel 0 is the background music.
constexpr int kAudioManagerChannelCount = 2;

} // namespace Resonar
