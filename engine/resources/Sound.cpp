#include "engine/resources/Sound.h"

#include <new>

#include "engine/core/LogManager.h"
#include "engine/resources/Mp3Reader.h"

namespace qx {

Sound::Sound() : m_p_sound(nullptr), m_label("[Undefined]") {}

Sound::~Sound() {
  delete m_p_sound;  // before the buffer it plays
}

int Sound::loadSound(std::string file_name) {
  Mp3Reader::ensureRegistered();
  if (!m_sound_buffer.loadFromFile(file_name)) return -1;
  if (m_p_sound) {
    m_p_sound->setBuffer(m_sound_buffer);
    return 0;
  }
  m_p_sound = new (std::nothrow) sf::Sound(m_sound_buffer);
  if (!m_p_sound) {
    LogManager::getInstance().writeLog("Sound::loadSound(): Error! Cannot allocate m_p_sound.");
    return -1;
  }
  return 0;
}

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  if (!m_p_sound) return;
  m_p_sound->play();
  m_p_sound->setLoop(loop);
}

void Sound::stop() {
  if (m_p_sound) m_p_sound->stop();
}

}  // namespace qx
