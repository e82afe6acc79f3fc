#include "engine/resources/audioDevice.h"

#include <string>

#include "engine/core/LogManager.h"
#include "engine/core/platform.h"

namespace qx {

namespace {

// OpenAL, the library SFML's audio is built on, is loaded with it; the two calls needed here
// are looked up in the running program rather than linked, which would need OpenAL's headers
// and a link of its own.
using OpenDevice = void* (*)(const char* device_name);
using CloseDevice = char (*)(void* p_device);

// Everything OpenAL and the libraries under it print about a device that does not open is
// summed up in the one log line (standard error is quiet for the probe); when a device does
// open, the same messages come again when SFML opens it for real. Why no playback device
// opens; empty when one does.
std::string tryDevice() {
  auto open_device = reinterpret_cast<OpenDevice>(findLoadedFunction("alcOpenDevice"));
  auto close_device = reinterpret_cast<CloseDevice>(findLoadedFunction("alcCloseDevice"));
  if (open_device == nullptr || close_device == nullptr) return "the OpenAL library is not loaded";
  QuietStandardError quiet;
  void* p_device = open_device(nullptr);
  if (p_device == nullptr) return "no audio playback device opened";
  close_device(p_device);
  return "";
}

bool probe() {
  const std::string reason = tryDevice();
  if (reason.empty()) return true;
  LogManager::getInstance().writeLog("Sound is off: %s; sounds and music play silently.",
                                     reason.c_str());
  return false;
}

}  // namespace

bool audioDeviceOpens() {
  static const bool opens = probe();
  return opens;
}

}  // namespace qx
