/*
 * Keeps one program-wide listener pointer and calls it directly from each announcement, with a cue
 * that lives only during that call.
 */
#include "engine/resources/AudioCue.h"

namespace qx {

namespace {
void (*g_p_audio_listener)(const AudioCue&) = nullptr;
}  // namespace

void setAudioListener(void (*p_listener)(const AudioCue& cue)) {
  g_p_audio_listener = p_listener;
}

void announceAudioCue(AudioCue::Action action, const std::string& label, bool loop) {
  if (g_p_audio_listener != nullptr) g_p_audio_listener(AudioCue{action, label, loop});
}

}  // namespace qx
