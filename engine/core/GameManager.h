// Starts the engine, runs the fixed-rate game loop and stops the engine. Objects registered
// for "qx-step" get a step event at the start of every frame; any object ends the game with
// setGameOver().
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "engine/core/Manager.h"

namespace qx {

const float QUORVEX_VERSION = 4.22f;

class GameManager : public Manager {
 public:
  static GameManager& getInstance();
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  // Loads the configuration, opens the log and starts every engine manager in order.
  // 0 when all started, -1 at the first that did not (those started before stay started).
  [[nodiscard]] int startUp() override;
  // What the last start-up could not start, in a few words for the player; empty when all
  // started.
  const std::string& getStartUpFailure() const { return m_failure; }
  // Stops the managers in the reverse order, the log last.
  void shutDown() override;

  // Only "qx-step" interests are kept here.
  bool isValid(std::string event_type) override;

  // Runs frames until game over is set; always runs at least one.
  void run();

  // Setting it also ends the frame's sleep at once. Safe to call from a signal handler.
  void setGameOver(bool game_over = true);
  // Ends this loop and every later one after its frame, unlike a game over, which the next
  // run() forgets. For requests from outside the game, such as a termination signal; safe to
  // call from a signal handler.
  void requestStop();
  // From now on Ctrl-C (SIGINT) and termination requests (SIGTERM) call requestStop(), so that
  // the program ends the way closing the window ends it, even before the loop has started.
  void catchStopSignals();
  bool getGameOver() const { return m_game_over; }
  int getFrameTime() const { return m_frame_time; }
  // The number of the current frame; frames completed since run() began.
  int getStepCount() const { return m_step_count; }

  // Who steps the world. LOOP_STEPS (the default): each frame of the loop sends the step event
  // and then updates the world. STEPPED_FROM_OUTSIDE: a world kept in step with another one (a
  // watcher's copy of a served game) steps as that one's frames come, which is not once a frame
  // of this loop: the loop neither steps nor updates the world itself, and calls `outside_turn`
  // (if any) where it would step, once a frame; whatever steps the world calls stepWorld() and
  // updateWorld(). Back in LOOP_STEPS the outside turn is forgotten.
  enum Stepping { LOOP_STEPS, STEPPED_FROM_OUTSIDE };
  void setStepping(Stepping stepping, std::function<void()> outside_turn = {});
  Stepping getStepping() const { return m_stepping; }
  // A paused game: the loop goes on showing frames, reading input and serving the network, but
  // sends no step events and does not update the world, and animations keep their frame, so
  // that everything in the world stays as it was until the game is resumed. A world stepped
  // from outside is not affected.
  void setPaused(bool paused) { m_paused = paused; }
  bool isPaused() const { return m_paused; }

  // Called at the end of every frame of the loop, after its turns and its searching, with the
  // frame's number: for what needs the frame's world as it finally stands (a replay checks it
  // there, and ends the game where its recording ended). One observer; an empty function for
  // none. A new loop keeps it.
  void setFrameObserver(std::function<void(int frame)> observer) {
    m_frame_observer = std::move(observer);
  }

  // One step of the world from outside the loop: the step event, numbered `frame`, to every
  // object interested.
  void stepWorld(int frame);
  // The world manager's update (moves, collisions, deletions) from outside the loop.
  void updateWorld();

 private:
  GameManager();

  std::atomic<bool> m_game_over;
  std::atomic<bool> m_stop_requested;
  int m_frame_time;
  int m_step_count;
  Stepping m_stepping = LOOP_STEPS;
  bool m_paused = false;
  std::function<void()> m_outside_turn;
  std::function<void(int)> m_frame_observer;
  std::string m_failure;
};

}  // namespace qx
