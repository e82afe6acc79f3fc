// Measures how steadily the game loop holds its frame rate: runs 300+ frames at the configured
// frame time with a little work in each, and prints the median and 99th-percentile frame
// period and the largest overrun of one period. Usage: bench_loop_pacing [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Quorvex.h"
#include "engine/core/platform.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Stamps the start of every frame and does a little arithmetic, like a light game would.
class FrameStamper : public qx::Object {
 public:
  explicit FrameStamper(int frames) : m_frames(frames) { m_stamps.reserve(frames + 1); }

  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::STEP_EVENT) return 0;
    m_stamps.push_back(SteadyClock::now());
    volatile double sink = 0;
    for (int i = 0; i < 20000; i++) sink = sink + i * 0.5;
    if (static_cast<int>(m_stamps.size()) > m_frames) qx::GameManager::getInstance().setGameOver();
    return 1;
  }

  std::vector<double> periodsMs() const {
    std::vector<double> periods;
    for (size_t i = 1; i < m_stamps.size(); i++) {
      periods.push_back(
          std::chrono::duration<double, std::milli>(m_stamps[i] - m_stamps[i - 1]).count());
    }
    return periods;
  }

 private:
  int m_frames;
  std::vector<SteadyClock::time_point> m_stamps;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  if (frames < 2) frames = 2;
  if (!std::getenv("QUORVEX_LOG")) setenv("QUORVEX_LOG", "/dev/null", 1);

  // The loop presents every frame in a window; without a display there is nothing to time.
  if (!qx::windowSystemAvailable()) {
    std::fprintf(stderr, "bench_loop_pacing: needs a display (is DISPLAY set?)\n");
    return 1;
  }
  qx::GameManager& game_manager = qx::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    std::fprintf(stderr, "bench_loop_pacing: the game manager did not start\n");
    return 1;
  }
  auto* p_stamper = new FrameStamper(frames);
  game_manager.registerInterest(p_stamper, qx::STEP_EVENT);
  game_manager.run();
  // Read before the shut-down, which deletes the world's objects, the stamper among them.
  const std::vector<double> periods = p_stamper->periodsMs();
  const double frame_time = game_manager.getFrameTime();
  game_manager.shutDown();

  double worst = *std::max_element(periods.begin(), periods.end());
  std::printf("frames measured:       %zu\n", periods.size());
  std::printf("frame time:            %.0f ms\n", frame_time);
  std::printf("median frame period:   %.3f ms\n", percentile(periods, 0.5));
  std::printf("99th percentile:       %.3f ms\n", percentile(periods, 0.99));
  std::printf("largest oversleep:     %.3f ms (longest period %.3f ms)\n",
              std::max(0.0, worst - frame_time), worst);
  return 0;
}
