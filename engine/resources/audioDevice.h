// Whether this machine can play sound at all. SFML opens the audio device when its first audio
// object is made and carries on when none opens: every call of every player then fails and says
// so on standard error, the music stream's thread thousands of times a second, and stopping the
// stream may never return. So Sound and Music ask here before they make any SFML audio object.
#pragma once

namespace qx {

// True when a playback device opens. The first call opens OpenAL's default device and closes it
// again at once, with standard error silenced meanwhile (the ALSA library alone prints a dozen
// lines for a missing card); when none opens it writes one log line saying that sound is off
// and why. Later calls give the first answer without trying again.
bool audioDeviceOpens();

}  // namespace qx
