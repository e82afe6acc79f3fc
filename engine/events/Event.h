// The base of every event: a type name that receivers compare with the constants below before
// treating the event as its concrete class. Senders build events as locals; receivers must not
// keep the pointer after their handler returns.
#pragma once

#include <string>

namespace qx {

const std::string UNDEFINED_EVENT = "qx-undefined";
const std::string STEP_EVENT = "qx-step";
const std::string COLLISION_EVENT = "qx-collision";
const std::string OUT_EVENT = "qx-out";
const std::string KEYBOARD_EVENT = "qx-keyboard";
const std::string MOUSE_EVENT = "qx-mouse";
const std::string PATH_EVENT = "qx-path";
const std::string VIEW_EVENT = "qx-view";
const std::string NETWORK_EVENT = "qx-network";
const std::string NETWORK_ACCEPT_EVENT = "qx-network-accept";
const std::string NETWORK_CLOSE_EVENT = "qx-network-close";
const std::string NETWORK_CONNECT_EVENT = "qx-network-connect";
const std::string NETWORK_CREATE_EVENT = "qx-network-create";
const std::string NETWORK_DELETE_EVENT = "qx-network-delete";
const std::string NETWORK_GAME_OVER_EVENT = "qx-network-game-over";
const std::string NETWORK_SYNC_EVENT = "qx-network-sync";
const std::string CUSTOM_NETWORK_EVENT = "qx-custom-network";
const std::string KEYBOARD_NETWORK_EVENT = "qx-keyboard-network";
const std::string MOUSE_NETWORK_EVENT = "qx-mouse-network";

// The engine's default file names and window title.
const std::string LOGFILE_DEFAULT = "quorvex.log";
const std::string CONFIG_FILE_DEFAULT = "qx-config.txt";
const std::string FONT_FILE_DEFAULT = "qx-font.ttf";
const std::string WINDOW_TITLE_DEFAULT = "Quorvex";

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
