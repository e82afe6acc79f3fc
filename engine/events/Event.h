// The base of every event: a type name that receivers compare with the constants below before
// treating the event as its concrete class. Senders build events as locals; receivers must not
// keep the pointer after their handler returns.
#pragma once

#include <string>

namespace qx {

inline const std::string UNDEFINED_EVENT = "qx-undefined";
inline const std::string STEP_EVENT = "qx-step";
inline const std::string COLLISION_EVENT = "qx-collision";
inline const std::string OUT_EVENT = "qx-out";
inline const std::string KEYBOARD_EVENT = "qx-keyboard";
inline const std::string MOUSE_EVENT = "qx-mouse";
inline const std::string PATH_EVENT = "qx-path";
inline const std::string VIEW_EVENT = "qx-view";
inline const std::string NETWORK_EVENT = "qx-network";
inline const std::string NETWORK_ACCEPT_EVENT = "qx-network-accept";
inline const std::string NETWORK_CLOSE_EVENT = "qx-network-close";
inline const std::string NETWORK_CONNECT_EVENT = "qx-network-connect";
inline const std::string NETWORK_CREATE_EVENT = "qx-network-create";
inline const std::string NETWORK_DELETE_EVENT = "qx-network-delete";
inline const std::string NETWORK_GAME_OVER_EVENT = "qx-network-game-over";
inline const std::string NETWORK_SYNC_EVENT = "qx-network-sync";
// The engine raises none of these three: the network manager keeps interests in them for a
// game's own messages, which the game raises through NetworkManager::onEvent().
inline const std::string CUSTOM_NETWORK_EVENT = "qx-custom-network";
inline const std::string KEYBOARD_NETWORK_EVENT = "qx-keyboard-network";
inline const std::string MOUSE_NETWORK_EVENT = "qx-mouse-network";

// The engine's default file names and window title.
inline const std::string LOGFILE_DEFAULT = "quorvex.log";
inline const std::string CONFIG_FILE_DEFAULT = "qx-config.txt";
inline const std::string FONT_FILE_DEFAULT = "qx-font.ttf";
inline const std::string WINDOW_TITLE_DEFAULT = "Quorvex";

class Event {
 public:
  Event();
  virtual ~Event();

  void setType(std::string type);
  std::string getType() const;

 private:
  std::string m_type;
};

}  // namespace qx
