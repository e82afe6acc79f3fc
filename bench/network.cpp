// Network throughput between two engines in separate processes over the loopback interface: a
// receiver listens and counts what arrives; a sender connects and sends a number of messages of
// one size every frame. Both run the real game loop (headless, 33 ms frames), so the figures are
// what a game gets while it holds its frame rate. Prints, for each load, the messages and bytes
// per second received and both loops' median and slowest frame periods.
// Usage: bench_network [SECONDS per load]   (default 4)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Quorvex.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

const int FRAME_MS = 33;

struct Load {
  int message_bytes;
  int per_frame;
};

// What one side measured, sent back to the parent through a pipe.
struct Report {
  long long messages = 0;
  long long bytes = 0;
  double seconds = 0;
  double median_ms = 0;
  double slowest_ms = 0;
  int dropped = 0;  // connections the sender lost
};

// Stamps each frame, ends the loop after `frames`, and does the side's work in each.
class Side : public qx::Object {
 public:
  Side(int frames, const Load& load, bool sending)
      : m_frames(frames), m_load(load), m_sending(sending) {
    setSolidness(qx::SPECTRAL);
    qx::GameManager::getInstance().registerInterest(this, qx::STEP_EVENT);
    registerInterest(qx::NETWORK_EVENT);
    registerInterest(qx::NETWORK_CLOSE_EVENT);
    m_block.assign(static_cast<size_t>(load.message_bytes), 'm');
  }

  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() == qx::NETWORK_EVENT) {
      const auto* p_net = static_cast<const qx::EventNetwork*>(p_e);
      if (m_report.messages == 0) m_first = SteadyClock::now();
      m_report.messages++;
      m_report.bytes += p_net->getBytes();
      m_last = SteadyClock::now();
      return 1;
    }
    if (p_e->getType() == qx::NETWORK_CLOSE_EVENT) {
      if (m_sending) m_report.dropped++;
      return 1;
    }
    m_stamps.push_back(SteadyClock::now());
    qx::NetworkManager& nm = qx::NetworkManager::getInstance();
    if (m_sending && nm.getConnectionCount() > 0) {
      for (int i = 0; i < m_load.per_frame; i++) {
        if (nm.send(m_block.data(), m_load.message_bytes, nm.getConnection(0)) != 0) break;
        m_report.messages++;
        m_report.bytes += m_load.message_bytes;
      }
    }
    if (static_cast<int>(m_stamps.size()) > m_frames) qx::GameManager::getInstance().setGameOver();
    return 1;
  }

  Report report() {
    std::vector<double> periods;
    for (size_t i = 1; i < m_stamps.size(); i++)
      periods.push_back(
          std::chrono::duration<double, std::milli>(m_stamps[i] - m_stamps[i - 1]).count());
    std::sort(periods.begin(), periods.end());
    if (!periods.empty()) {
      m_report.median_ms = periods[periods.size() / 2];
      m_report.slowest_ms = periods.back();
    }
    m_report.seconds = m_sending ? m_frames * FRAME_MS / 1000.0
                                 : std::chrono::duration<double>(m_last - m_first).count();
    return m_report;
  }

 private:
  int m_frames;
  Load m_load;
  bool m_sending;
  std::string m_block;
  std::vector<SteadyClock::time_point> m_stamps;
  SteadyClock::time_point m_first, m_last;
  Report m_report;
};

void configure(const std::string& dir, const char* side) {
  std::string config = dir + "/" + side + ".txt";
  FILE* p_file = std::fopen(config.c_str(), "w");
  std::fprintf(p_file, "headless:true,\nframe_time:%d,\nnetworking:true,\n", FRAME_MS);
  std::fclose(p_file);
  setenv("QUORVEX_CONFIG", config.c_str(), 1);
  setenv("QUORVEX_LOG", (dir + "/" + side + ".log").c_str(), 1);
}

// Runs one engine in this (child) process and writes its report to `out`.
[[noreturn]] void runSide(bool sending, const Load& load, int frames, int port_pipe[2], int out,
                          const std::string& dir) {
  configure(dir, sending ? "sender" : "receiver");
  qx::GameManager& game = qx::GameManager::getInstance();
  if (game.startUp() != 0) _exit(2);
  qx::NetworkManager& nm = qx::NetworkManager::getInstance();
  // The receiver runs a little longer, so that it takes in what the sender's last frames sent.
  auto* p_side = new Side(sending ? frames : frames + 30, load, sending);
  if (sending) {
    int port = 0;
    if (read(port_pipe[0], &port, sizeof port) != sizeof port) _exit(3);
    if (nm.connect("127.0.0.1", port) < 0) _exit(4);
  } else {
    if (nm.listen(0) != 0) _exit(3);
    int port = nm.getListenPort();
    if (write(port_pipe[1], &port, sizeof port) != sizeof port) _exit(4);
  }
  game.run();
  Report report = p_side->report();
  game.shutDown();
  if (write(out, &report, sizeof report) != sizeof report) _exit(5);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 4;
  int frames = std::max(10, static_cast<int>(seconds * 1000 / FRAME_MS));
  char dir_template[] = "/tmp/bench_network.XXXXXX";
  std::string dir = mkdtemp(dir_template);

  const Load LOADS[] = {{64, 10000},    {1024, 3000}, {16 << 10, 200},
                        {256 << 10, 8}, {1 << 20, 3}, {1 << 20, 6}};
  std::printf("%-22s %12s %10s %20s %20s %8s\n", "load (bytes x /frame)", "messages/s", "MB/s",
              "sender frame ms", "receiver frame ms", "dropped");
  for (const Load& load : LOADS) {
    int port_pipe[2], sender_out[2], receiver_out[2];
    if (pipe(port_pipe) != 0 || pipe(sender_out) != 0 || pipe(receiver_out) != 0) return 1;
    pid_t receiver = fork();
    if (receiver == 0) runSide(false, load, frames, port_pipe, receiver_out[1], dir);
    pid_t sender = fork();
    if (sender == 0) runSide(true, load, frames, port_pipe, sender_out[1], dir);
    Report sent, received;
    bool ok = read(sender_out[0], &sent, sizeof sent) == sizeof sent &&
              read(receiver_out[0], &received, sizeof received) == sizeof received;
    int status_s = 0, status_r = 0;
    waitpid(sender, &status_s, 0);
    waitpid(receiver, &status_r, 0);
    for (int fd : {port_pipe[0], port_pipe[1], sender_out[0], sender_out[1], receiver_out[0],
                   receiver_out[1]})
      close(fd);
    char name[32];
    std::snprintf(name, sizeof name, "%d x %d", load.message_bytes, load.per_frame);
    if (!ok) {
      std::printf("%-22s failed (sender status %d, receiver status %d; logs in %s)\n", name,
                  status_s, status_r, dir.c_str());
      continue;
    }
    double rate = received.seconds > 0 ? received.messages / received.seconds : 0;
    double mbs = received.seconds > 0 ? received.bytes / received.seconds / 1e6 : 0;
    char sender_ms[32], receiver_ms[32];
    std::snprintf(sender_ms, sizeof sender_ms, "%.1f / %.1f", sent.median_ms, sent.slowest_ms);
    std::snprintf(receiver_ms, sizeof receiver_ms, "%.1f / %.1f", received.median_ms,
                  received.slowest_ms);
    std::printf("%-22s %12.0f %10.1f %20s %20s %8d\n", name, rate, mbs, sender_ms, receiver_ms,
                sent.dropped);
  }
  std::printf("(frame ms: median / slowest; %d frames of %d ms per load; received %s)\n", frames,
              FRAME_MS, "messages counted from the first to the last that arrived");
  return 0;
}
