#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/LogManager.h"
#include "engine/resources/AudioCue.h"
#include "engine/resources/Mp3Reader.h"
#include "engine/resources/Music.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sound.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaveCapture.h"
#include "tests/support/poll.h"

using qxtest::LogCapture;
using qxtest::TempDir;
using qxtest::WaveCapture;
using qxtest::WaveData;
using Lines = std::vector<std::string>;

namespace {

// The files made by tools/make_test_audio.sh: sine tones at half of full scale, 440 Hz in the
// mono files, 440 Hz left and 660 Hz right in the stereo ones. mono_22050 starts with an ID3v2
// tag.
struct Tone {
  std::string file;
  unsigned int rate;
  unsigned int channels;
  double seconds;
};

const std::vector<Tone> TONES = {
    {"mono_22050.mp3", 22050, 1, 0.5},
    {"mono_32000.mp3", 32000, 1, 0.5},
    {"stereo_44100.mp3", 44100, 2, 0.5},
    {"stereo_48000.mp3", 48000, 2, 1.0},
};

const char* const PLAYING_SOUND = "Sound::play(): Playing sound.";

std::string dataFile(const std::string& name) {
  return std::string(QX_TEST_DATA) + "/" + name;
}

// Hand-made and fuzzer-found files that no audio object may take for a sound (see the tests
// that use them for what each one is).
std::string badFile(const std::string& name) {
  return dataFile("bad-audio/" + name);
}

// Writes `frames` sample frames of a 440 Hz tone through SFML's own writer, which picks the
// format (WAV, OGG or FLAC) by the extension; returns the path.
std::string writeTone(const TempDir& dir, const std::string& name, unsigned int rate,
                      unsigned int channels, size_t frames) {
  std::string path = dir.path() + "/" + name;
  sf::OutputSoundFile out;
  if (!out.openFromFile(path, rate, channels)) return path;
  std::vector<sf::Int16> samples(frames * channels);
  for (size_t i = 0; i < samples.size(); i++)
    samples[i] = static_cast<sf::Int16>(12000 * std::sin(i / channels * 6.2832 * 440 / rate));
  out.write(samples.data(), samples.size());
  return path;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WaveData toWave(const sf::SoundBuffer& buffer) {
  WaveData wave;
  wave.rate = buffer.getSampleRate();
  wave.channels = buffer.getChannelCount();
  const sf::Int16* p_samples = buffer.getSamples();
  for (sf::Uint64 i = 0; i < buffer.getSampleCount(); i++)
    wave.samples.push_back(p_samples[i] / 32768.0f);
  return wave;
}

// Polls until `done` holds, for up to ten seconds.
bool waitFor(const std::function<bool()>& done) {
  return qxtest::waitUntil(done, 10, 10);
}

// Runs `load` on a thread of its own and waits up to ten seconds for its result. A load that
// never returns is left running, so that the test fails instead of hanging; `load` must own
// everything it touches.
bool loadsInTime(const std::function<int()>& load, int& result) {
  auto outcome = std::make_shared<std::atomic<int>>(INT_MIN);
  std::thread([outcome, load] { outcome->store(load()); }).detach();
  bool returned = waitFor([&] { return outcome->load() != INT_MIN; });
  result = outcome->load();
  return returned;
}

// Waits until the device has written `ms` milliseconds of output past frame `from`, as its own
// clock counts them (the wave writer keeps to real time), and returns how many frames it has
// written by then. The rate comes from the file's header, which the device writes on opening.
size_t waitForOutput(const WaveCapture& capture, size_t from, int ms) {
  unsigned int rate = 0;
  size_t written = 0;
  qxtest::waitUntil(
      [&] {
        WaveData header;
        if (rate == 0 && capture.read(header)) rate = header.rate;
        written = capture.framesWritten();
        return rate != 0 && written >= from + static_cast<size_t>(rate) * ms / 1000;
      },
      10 + ms / 1000.0, 10);
  return written;
}

// The most memory this process has held so far, in megabytes.
long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// OpenAL Soft sent to an OSS device file that does not exist: no playback device opens, as on
// a machine without a sound card, whether or not this one has one, and OpenAL complains on
// standard error as it does then. (Not ALSA: OpenAL Soft loads the ALSA library at run time, and
// the dynamic loader keeps a block the leak checker reports. The whole-program test meets ALSA
// as the machine has it.) Like WaveCapture, made first in a test, before anything touches audio.
class WithoutSoundDevice {
 public:
  WithoutSoundDevice() {
    std::string conf =
        m_dir.write("alsoft.conf", "[general]\ndrivers=oss\n[oss]\ndevice=/nonexistent/qx-dsp\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
  }
  ~WithoutSoundDevice() { unsetenv("ALSOFT_CONF"); }

 private:
  TempDir m_dir;
};

// Every audio cue announced while it lives, as "action label loop".
class CueRecorder {
 public:
  CueRecorder() {
    heard().clear();
    qx::setAudioListener([](const qx::AudioCue& cue) {
      const char* const ACTIONS[] = {"sound-play", "sound-stop", "music-play", "music-pause",
                                     "music-stop"};
      heard().push_back(std::string(ACTIONS[cue.action]) + " " + cue.label + " " +
                        (cue.loop ? "loop" : "once"));
    });
  }
  ~CueRecorder() { qx::setAudioListener(nullptr); }
  const Lines& cues() const { return heard(); }

 private:
  static Lines& heard() {
    static Lines cues;
    return cues;
  }
};

const char* const SOUND_IS_OFF =
    "Sound is off: no audio playback device opened; sounds and music play silently.";

}  // namespace

// Each tone decodes to its own rate, channels, length, pitch and level. Without gapless
// decoding the encoder's delay and padding would add more than 25 ms to every file.
TEST(Sound, LoadsMp3FilesInMonoAndStereoAtCommonRates) {
  for (const Tone& tone : TONES) {
    SCOPED_TRACE(tone.file);
    qx::Sound sound;
    ASSERT_EQ(sound.loadSound(dataFile(tone.file)), 0);
    ASSERT_NE(sound.getSoundBuffer(), nullptr);
    const sf::SoundBuffer& buffer = *sound.getSoundBuffer();
    EXPECT_EQ(buffer.getSampleRate(), tone.rate);
    EXPECT_EQ(buffer.getChannelCount(), tone.channels);
    WaveData wave = toWave(buffer);
    EXPECT_NEAR(static_cast<double>(wave.frames()), tone.rate * tone.seconds, tone.rate / 200.0);
    EXPECT_NEAR(wave.frequency(0, 0, wave.frames()), 440, 440 * 0.02);
    if (tone.channels == 2) {
      EXPECT_NEAR(wave.frequency(1, 0, wave.frames()), 660, 660 * 0.02);
    }
    for (unsigned int c = 0; c < tone.channels; c++) {
      EXPECT_GT(wave.peak(c, 0, wave.frames()), 0.4f);
      EXPECT_LT(wave.peak(c, 0, wave.frames()), 0.6f);
    }
    ASSERT_NE(sound.getPlayer(), nullptr);
    EXPECT_EQ(sound.getPlayer()->getBuffer(), &buffer);
  }
}

TEST(Music, OpensMp3FilesWithTheirFormatAndDuration) {
  for (const Tone& tone : TONES) {
    SCOPED_TRACE(tone.file);
    qx::Music music;
    ASSERT_EQ(music.loadMusic(dataFile(tone.file)), 0);
    EXPECT_EQ(music.getStream()->getSampleRate(), tone.rate);
    EXPECT_EQ(music.getStream()->getChannelCount(), tone.channels);
    EXPECT_NEAR(music.getStream()->getDuration().asSeconds(), tone.seconds, 0.005);
  }
}

// Music loops by seeking to the start; every seek must land on the samples a straight read gives.
TEST(Mp3Reader, SeekingLandsOnTheSamplesOfAStraightRead) {
  qx::Mp3Reader::ensureRegistered();
  sf::InputSoundFile file;
  ASSERT_TRUE(file.openFromFile(dataFile("stereo_48000.mp3")));
  std::vector<sf::Int16> whole(file.getSampleCount());
  ASSERT_EQ(file.read(whole.data(), whole.size()), whole.size());
  sf::Int16 spare[64];
  EXPECT_EQ(file.read(spare, 64), 0u);

  auto largestDifference = [&](sf::Uint64 offset, sf::Uint64 count) {
    std::vector<sf::Int16> again(count);
    file.seek(offset);
    EXPECT_EQ(file.read(again.data(), count), count);
    int largest = 0;
    for (sf::Uint64 i = 0; i < count; i++)
      largest = std::max(largest, std::abs(again[i] - whole[offset + i]));
    return largest;
  };
  // Decoding restarts a little before the target frame; the samples may differ in the last bit.
  const sf::Uint64 inside_a_frame = 2 * 31111;
  EXPECT_LE(largestDifference(inside_a_frame, whole.size() - inside_a_frame), 4);
  EXPECT_LE(largestDifference(0, 9600), 4);
  file.seek(whole.size() + 1000);
  EXPECT_EQ(file.read(spare, 64), 0u);
}

// check() tells MP3 data from other data; nothing that is not MP3 loads, and nothing crashes.
TEST(Mp3Reader, FilesThatAreNotMp3FailToLoad) {
  std::string mp3 = readBytes(dataFile("stereo_44100.mp3"));
  std::string tagged = readBytes(dataFile("mono_22050.mp3"));
  std::string text = "This is a text file, not a sound.\n";
  std::string id3_then_text = std::string("ID3\x03\0\0\0\0\0\x10", 10) + text + text;
  std::string frame_then_text = std::string("\xFF\xFB\x90\x64", 4) + std::string(600, 'x');
  std::string riff_start = std::string(mp3).replace(0, 4, "RIFF");

  auto check = [](const std::string& bytes) {
    sf::MemoryInputStream stream;
    stream.open(bytes.data(), bytes.size());
    return qx::Mp3Reader::check(stream);
  };
  EXPECT_TRUE(check(mp3));
  EXPECT_TRUE(check(tagged));
  EXPECT_FALSE(check(text));
  EXPECT_FALSE(check(id3_then_text));
  EXPECT_FALSE(check(frame_then_text));
  EXPECT_FALSE(check(riff_start));
  EXPECT_FALSE(check(""));

  TempDir dir;
  std::vector<std::string> files = {
      dir.write("text.mp3", text),
      dir.write("id3.mp3", id3_then_text),
      dir.write("frame.mp3", frame_then_text),
      dir.write("empty.mp3", ""),
      dir.path() + "/missing.mp3",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    qx::Sound sound;
    EXPECT_EQ(sound.loadSound(file), -1);
    EXPECT_EQ(sound.getPlayer(), nullptr);
    qx::Music music;
    EXPECT_EQ(music.loadMusic(file), -1);
    EXPECT_EQ(music.getStream(), nullptr);
  }
}

// A file cut inside its first frames holds nothing to play and fails. A file cut in the middle
// keeps the frames before the cut, and nothing is made up beyond them.
TEST(Mp3Reader, TruncatedFilesKeepOnlyTheWholeFramesBeforeTheCut) {
  TempDir dir;
  std::string stereo = readBytes(dataFile("stereo_44100.mp3"));
  std::string tagged = readBytes(dataFile("mono_22050.mp3"));
  std::vector<std::string> cut_early = {
      dir.write("tag.mp3", tagged.substr(0, 100)),
      dir.write("tag_and_header.mp3", tagged.substr(0, 160)),
      dir.write("header.mp3", stereo.substr(0, 4)),
      dir.write("first_frame.mp3", stereo.substr(0, 100)),
  };
  for (const std::string& file : cut_early) {
    SCOPED_TRACE(file);
    qx::Sound sound;
    EXPECT_EQ(sound.loadSound(file), -1);
    qx::Music music;
    EXPECT_EQ(music.loadMusic(file), -1);
  }

  std::string half = dir.write("half.mp3", stereo.substr(0, stereo.size() / 2));
  qx::Sound sound;
  ASSERT_EQ(sound.loadSound(half), 0);
  WaveData wave = toWave(*sound.getSoundBuffer());
  EXPECT_GT(wave.frames(), 44100 / 8);
  EXPECT_LT(wave.frames(), 44100 / 2);
  EXPECT_LT(wave.peak(0, 0, wave.frames()), 0.6f);
  EXPECT_LT(wave.peak(1, 0, wave.frames()), 0.6f);
  qx::Music music;
  ASSERT_EQ(music.loadMusic(half), 0);
  EXPECT_GT(music.getStream()->getDuration().asSeconds(), 0.125f);
  EXPECT_LT(music.getStream()->getDuration().asSeconds(), 0.5f);
}

// Every format the engine reads is told by its own first bytes, an ID3v2 tag in front of FLAC
// data included, and loads with its rate, channels and length.
TEST(AudioFiles, EachFormatLoadsAsSoundAndAsMusic) {
  TempDir dir;
  std::string flac = readBytes(writeTone(dir, "tone.flac", 22050, 2, 2205));
  std::string id3 = std::string("ID3\x04\0\0\0\0\0\x0A", 10) + std::string(10, '\0');
  struct Case {
    std::string file;
    unsigned int rate, channels;
    sf::Uint64 frames;
  };
  const std::vector<Case> cases = {
      {writeTone(dir, "mono.wav", 8000, 1, 800), 8000, 1, 800},
      {writeTone(dir, "stereo.wav", 44100, 2, 4410), 44100, 2, 4410},
      {writeTone(dir, "mono.ogg", 16000, 1, 1600), 16000, 1, 1600},
      {writeTone(dir, "stereo.ogg", 48000, 2, 4800), 48000, 2, 4800},
      {writeTone(dir, "mono.flac", 11025, 1, 1103), 11025, 1, 1103},
      {dir.write("tagged.flac", id3 + flac), 22050, 2, 2205},
      {dataFile("mono_32000.mp3"), 32000, 1, 16000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    qx::Sound sound;
    ASSERT_EQ(sound.loadSound(c.file), 0);
    EXPECT_EQ(sound.getSoundBuffer()->getSampleRate(), c.rate);
    EXPECT_EQ(sound.getSoundBuffer()->getChannelCount(), c.channels);
    EXPECT_NEAR(static_cast<double>(sound.getSoundBuffer()->getSampleCount()),
                static_cast<double>(c.frames * c.channels), c.rate / 100.0);
    EXPECT_NEAR(toWave(*sound.getSoundBuffer()).frequency(0, 0, c.frames), 440, 440 * 0.05);
    qx::Music music;
    ASSERT_EQ(music.loadMusic(c.file), 0);
    EXPECT_EQ(music.getStream()->getSampleRate(), c.rate);
    EXPECT_EQ(music.getStream()->getChannelCount(), c.channels);
  }
}

// Files a decoder opens but the engine cannot play: no channels, a rate no audio is made at, no
// samples, more channels than a sound or music may have. None of them loads, and a Sound or
// Music that held something keeps it. "ff f9" is the start of a FLAC frame with no stream
// header: SFML's FLAC reader opened it with no channels, and the stream then divided by zero
// when stopped or destroyed. SFML's WAV reader divided by zero on opening a WAV file whose data
// chunk comes before its format chunk. A stereo WAV file cut off inside a sample frame, short
// of what its header announces, opened as music, and OpenAL refused its last part: a short
// piece was never heard.
TEST(AudioFiles, FilesWithoutPlayableSamplesFailAndKeepWhatWasLoaded) {
  TempDir dir;
  std::vector<std::string> files = {
      badFile("flac-frame-only.mp3"),
      badFile("wav-rate-0.wav"),
      badFile("wav-rate-10mhz.wav"),
      badFile("wav-no-samples.wav"),
      badFile("wav-data-before-format.wav"),
      badFile("wav-stereo-cut-inside-a-frame.wav"),
      writeTone(dir, "quad.wav", 8000, 4, 800),
      writeTone(dir, "quad.ogg", 8000, 4, 800),
      writeTone(dir, "three.flac", 8000, 3, 800),
  };
  std::string good = dataFile("stereo_44100.mp3");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();  // SFML's own complaints
    qx::Sound fresh;
    EXPECT_EQ(fresh.loadSound(file), -1);
    EXPECT_EQ(fresh.getPlayer(), nullptr);
    qx::Sound loaded;
    ASSERT_EQ(loaded.loadSound(good), 0);
    EXPECT_EQ(loaded.loadSound(file), -1);
    EXPECT_EQ(loaded.getSoundBuffer()->getChannelCount(), 2u);
    EXPECT_EQ(loaded.getSoundBuffer()->getSampleRate(), 44100u);
    EXPECT_EQ(loaded.getSoundBuffer()->getSampleCount(), 2u * 22050);

    qx::Music never_opened;
    EXPECT_EQ(never_opened.loadMusic(file), -1);
    EXPECT_EQ(never_opened.getStream(), nullptr);
    qx::Music opened;
    ASSERT_EQ(opened.loadMusic(good), 0);
    EXPECT_EQ(opened.loadMusic(file), -1);
    EXPECT_EQ(opened.getStream()->getChannelCount(), 2u);
    EXPECT_NEAR(opened.getStream()->getDuration().asSeconds(), 0.5, 0.005);
    opened.play(false);  // still streams its own file
    EXPECT_TRUE(waitFor([&] { return opened.getStream()->getPlayingOffset() > sf::Time::Zero; }));
    opened.stop();
    testing::internal::GetCapturedStderr();
  }  // each object is destroyed here, which is where the FLAC frame's stream used to fail
}

// A directory or a named pipe is never handed to a decoder: SFML's FLAC check never returned
// on a directory, and opening a pipe waits for a writer that never comes.
TEST(AudioFiles, DirectoriesAndPipesFailAtOnce) {
  TempDir dir;
  std::string folder = dir.path() + "/sounds.mp3";
  std::string pipe = dir.path() + "/stream.ogg";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {folder, pipe}) {
    SCOPED_TRACE(path);
    int result = 0;
    ASSERT_TRUE(loadsInTime([path] { return qx::Sound().loadSound(path); }, result));
    EXPECT_EQ(result, -1);
    ASSERT_TRUE(loadsInTime([path] { return qx::Music().loadMusic(path); }, result));
    EXPECT_EQ(result, -1);
  }
}

// A WAV header claiming 256 MB of samples in front of 64 bytes: the claim is not believed
// before the samples come, so loading fails without taking the memory it names.
TEST(AudioFiles, AClaimedSampleCountIsNotAllocatedUpFront) {
  std::string file = badFile("wav-claims-256mb.wav");
  long before = peakMegabytes();
  qx::Sound sound;
  testing::internal::CaptureStderr();
  EXPECT_EQ(sound.loadSound(file), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_LT(peakMegabytes() - before, 64);
}

// A stereo WAV file whose data chunk ends inside a sample frame (33 samples): OpenAL takes whole
// frames only and refused the whole buffer, so the sound or music loaded and was never heard.
// A sound keeps its 16 whole frames; a stream cannot leave the last sample out, so music fails.
TEST(AudioFiles, AWavFileEndingInsideAFrameIsASoundOfItsWholeFramesAndNoMusic) {
  std::string file = badFile("wav-stereo-ends-inside-a-frame.wav");
  std::ostringstream complaints;
  std::streambuf* p_was = sf::err().rdbuf(complaints.rdbuf());
  qx::Sound sound;
  int sound_result = sound.loadSound(file);
  qx::Music music;
  int music_result = music.loadMusic(file);
  sf::err().rdbuf(p_was);
  ASSERT_EQ(sound_result, 0);
  EXPECT_EQ(sound.getSoundBuffer()->getSampleCount(), 32u);
  EXPECT_EQ(sound.getSoundBuffer()->getChannelCount(), 2u);
  EXPECT_EQ(complaints.str(), "");
  EXPECT_EQ(music_result, -1);
  EXPECT_EQ(music.getStream(), nullptr);
}

// Through the resource manager: a file that fails is named in the one line the manager writes,
// is not counted, and the resource loaded earlier under the same label is the one found.
TEST(AudioLoading, AFailedLoadLogsItsFileAndKeepsTheEarlierResource) {
  TempDir dir;
  std::string folder = dir.path() + "/hum.mp3";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::string frame = badFile("flac-frame-only.mp3");
  std::string good = dataFile("mono_22050.mp3");
  qx::ResourceManager& rm = qx::ResourceManager::getInstance();
  ASSERT_EQ(rm.startUp(), 0);
  LogCapture capture;
  ASSERT_EQ(rm.loadSound(good, "boom"), 0);
  ASSERT_EQ(rm.loadMusic(good, "hum"), 0);
  qx::Sound* p_sound = rm.getSound("boom");
  qx::Music* p_music = rm.getMusic("hum");
  int result = 0;
  ASSERT_TRUE(loadsInTime([&rm, folder] { return rm.loadSound(folder, "boom"); }, result));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(rm.loadSound(frame, "boom"), -1);
  ASSERT_TRUE(loadsInTime([&rm, folder] { return rm.loadMusic(folder, "hum"); }, result));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(rm.loadMusic(frame, "hum"), -1);
  EXPECT_EQ(capture.lines(),
            (Lines{
                "RM::loadSound(): Error! Cannot load sound from file '" + folder + "'.",
                "RM::loadSound(): Error! Cannot load sound from file '" + frame + "'.",
                "RM::loadmusic(): Error! Cannot load music from file '" + folder + "'.",
                "RM::loadmusic(): Error! Cannot load music from file '" + frame + "'.",
            }));
  EXPECT_EQ(rm.getSoundCount(), 1);
  EXPECT_EQ(rm.getMusicCount(), 1);
  EXPECT_EQ(rm.getSound("boom"), p_sound);
  EXPECT_EQ(rm.getMusic("hum"), p_music);
  EXPECT_EQ(p_sound->getSoundBuffer()->getSampleRate(), 22050u);
  EXPECT_EQ(p_music->getStream()->getSampleRate(), 22050u);
  rm.shutDown();  // stops every slot that was counted
}

// Seeks in corrupt streams the fuzzer found: at or past the end nothing more is read, and
// inside the stream never more than what lies between the target and the end. Before, the
// decoder landed frames short of the target and the reader went on from there.
TEST(Mp3Reader, SeeksInCorruptStreamsReadNoMoreThanIsLeft) {
  for (const char* name : {"mp3-seek-short.mp3", "mp3-seek-mixed-frames.mp3"}) {
    SCOPED_TRACE(name);
    std::string bytes = readBytes(badFile(name));
    sf::MemoryInputStream stream;
    stream.open(bytes.data(), bytes.size());
    qx::Mp3Reader reader;
    sf::SoundFileReader::Info info{};
    ASSERT_TRUE(reader.open(stream, info));
    const sf::Uint64 count = info.sampleCount;
    const unsigned int channels = info.channelCount;
    std::vector<sf::Int16> buffer(count + 4096);
    ASSERT_EQ(reader.read(buffer.data(), buffer.size()), count);
    size_t landed_short = 0;
    for (sf::Uint64 target = 0; target <= count + 4 * channels; target += channels) {
      reader.seek(target);
      sf::Uint64 got = reader.read(buffer.data(), buffer.size());
      if (target >= count) {
        ASSERT_EQ(got, 0u) << "after a seek to " << target << " of " << count;
      } else {
        ASSERT_LE(got, count - target) << "after a seek to " << target << " of " << count;
        landed_short += got < count - target;
      }
    }
    // Where the decoder cannot reach the target it reads nothing; that stays the exception.
    EXPECT_LT(landed_short, count / channels / 4);
  }
}

TEST(Sound, PlayWritesItsLevel5LineThenStartsAndSetsLoopingStopEnds) {
  LogCapture capture;
  qx::LogManager& log = qx::LogManager::getInstance();
  qx::Sound sound;
  ASSERT_EQ(sound.loadSound(dataFile("stereo_44100.mp3")), 0);
  const sf::Sound* p_player = sound.getPlayer();
  ASSERT_NE(p_player, nullptr);

  log.setLogLevel(4);
  sound.play(false);
  EXPECT_EQ(capture.lines(), Lines{});
  log.setLogLevel(5);
  sound.play(true);
  EXPECT_EQ(p_player->getStatus(), sf::Sound::Playing);
  EXPECT_TRUE(p_player->getLoop());
  sound.stop();
  EXPECT_EQ(p_player->getStatus(), sf::Sound::Stopped);
  sound.play(false);
  EXPECT_EQ(p_player->getStatus(), sf::Sound::Playing);
  EXPECT_FALSE(p_player->getLoop());
  sound.stop();
  EXPECT_EQ(capture.lines(), (Lines{PLAYING_SOUND, PLAYING_SOUND}));
}

TEST(Sound, WithoutALoadedFilePlayOnlyWritesItsLine) {
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(5);
  qx::Sound never_loaded;
  qx::Sound failed;
  EXPECT_EQ(never_loaded.getLabel(), "[Undefined]");
  failed.setLabel("fire");
  EXPECT_EQ(failed.getLabel(), "fire");
  ASSERT_EQ(failed.loadSound(dataFile("missing.mp3")), -1);

  never_loaded.play(true);
  never_loaded.stop();
  failed.play(false);
  failed.stop();
  EXPECT_EQ(never_loaded.getPlayer(), nullptr);
  EXPECT_EQ(failed.getPlayer(), nullptr);
  EXPECT_EQ(capture.lines(), (Lines{PLAYING_SOUND, PLAYING_SOUND}));
}

// Pausing and playing again resumes the music and turns its looping off.
TEST(Music, PlayPauseAndStopWriteTheirLinesAndDriveTheStream) {
  LogCapture capture;
  qx::LogManager& log = qx::LogManager::getInstance();
  log.setLogLevel(5);
  qx::Music music;
  ASSERT_EQ(music.loadMusic(dataFile("stereo_48000.mp3")), 0);
  ASSERT_NE(music.getStream(), nullptr);
  const sf::Music& stream = *music.getStream();
  using Status = qx::Music::Status;

  music.play(true);
  EXPECT_TRUE(stream.getLoop());
  ASSERT_TRUE(waitFor([&] { return stream.getPlayingOffset() > sf::Time::Zero; }));
  EXPECT_EQ(stream.getStatus(), sf::Music::Playing);
  EXPECT_EQ(music.getStatus(), Status::PLAYING);
  music.pause();
  EXPECT_EQ(stream.getStatus(), sf::Music::Paused);
  EXPECT_EQ(music.getStatus(), Status::PAUSED);
  sf::Time paused_at = stream.getPlayingOffset();
  music.play(false);
  EXPECT_EQ(stream.getStatus(), sf::Music::Playing);
  EXPECT_FALSE(stream.getLoop());
  EXPECT_FALSE(music.getLoop());
  EXPECT_GE(stream.getPlayingOffset(), paused_at);
  music.stop();
  EXPECT_EQ(stream.getStatus(), sf::Music::Stopped);
  EXPECT_EQ(music.getStatus(), Status::STOPPED);
  EXPECT_EQ(capture.lines(),
            (Lines{"Music::play(): Playing music.", "Music::pause(): Pausing music.",
                   "Music::play(): Playing music.", "Music::stop(): Stopping music."}));

  log.setLogLevel(4);
  music.play(true);
  music.pause();
  music.stop();
  EXPECT_EQ(capture.lines().size(), 4u);
}

TEST(Music, WithoutAnOpenedFileOnlyTheLinesAreWritten) {
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(5);
  qx::Music music;
  EXPECT_EQ(music.getLabel(), "[Undefined]");
  music.setLabel("coreHum");
  EXPECT_EQ(music.getLabel(), "coreHum");

  music.play(true);
  EXPECT_EQ(music.getStatus(), qx::Music::Status::STOPPED);
  music.pause();
  music.stop();
  EXPECT_EQ(music.getStatus(), qx::Music::Status::STOPPED);
  EXPECT_EQ(music.getStream(), nullptr);
  EXPECT_EQ(capture.lines(),
            (Lines{"Music::play(): Playing music.", "Music::pause(): Pausing music.",
                   "Music::stop(): Stopping music."}));
}

// The tests below listen to what reaches the audio device (OpenAL Soft's wave backend). The
// file position at the moment of stop() can trail the mixer by a few tens of milliseconds.

// A looping sound is heard, at its pitch, right up to stop(); after that the device is silent.
TEST(AudioOutput, PlayedSoundIsHeardUntilStopped) {
  WaveCapture capture;  // before anything touches audio
  size_t stopped_at = 0;
  {
    qx::Sound sound;
    ASSERT_EQ(sound.loadSound(dataFile("stereo_44100.mp3")), 0);
    sound.play(true);
    // past the end of the half-second tone: it must loop
    stopped_at = waitForOutput(capture, capture.framesWritten(), 700);
    sound.stop();
    waitForOutput(capture, stopped_at, 400);
  }  // with the last audio object gone the device closes and completes the file
  WaveData out;
  ASSERT_TRUE(capture.read(out));
  const size_t ms = out.rate / 1000;
  ASSERT_GT(stopped_at, 300 * ms);
  ASSERT_GT(out.frames(), stopped_at + 300 * ms);
  for (unsigned int c = 0; c < 2; c++) {
    EXPECT_GT(out.rms(c, stopped_at - 200 * ms, stopped_at), 0.2f) << "channel " << c;
    EXPECT_LT(out.peak(c, stopped_at + 100 * ms, out.frames()), 0.001f) << "channel " << c;
  }
  EXPECT_NEAR(out.frequency(0, stopped_at - 200 * ms, stopped_at), 440, 440 * 0.05);
  EXPECT_NEAR(out.frequency(1, stopped_at - 200 * ms, stopped_at), 660, 660 * 0.05);
}

// A second load keeps the player and makes it play the new samples: the right channel carries
// the stereo file's 660 Hz, not the mono file's 440 Hz.
TEST(AudioOutput, ReloadedSoundPlaysTheNewSamplesOnTheSamePlayer) {
  WaveCapture capture;
  size_t stopped_at = 0;
  {
    qx::Sound sound;
    ASSERT_EQ(sound.loadSound(dataFile("mono_22050.mp3")), 0);
    const sf::Sound* p_player = sound.getPlayer();
    ASSERT_NE(p_player, nullptr);
    ASSERT_EQ(sound.loadSound(dataFile("stereo_44100.mp3")), 0);
    EXPECT_EQ(sound.getPlayer(), p_player);
    EXPECT_EQ(sound.getSoundBuffer()->getChannelCount(), 2u);
    sound.play(true);
    stopped_at = waitForOutput(capture, capture.framesWritten(), 400);
    sound.stop();
  }
  WaveData out;
  ASSERT_TRUE(capture.read(out));
  const size_t ms = out.rate / 1000;
  ASSERT_GT(stopped_at, 200 * ms);
  EXPECT_NEAR(out.frequency(0, stopped_at - 200 * ms, stopped_at), 440, 440 * 0.05);
  EXPECT_NEAR(out.frequency(1, stopped_at - 200 * ms, stopped_at), 660, 660 * 0.05);
}

// Looped music runs on across its seams without a silent gap: decoding drops the encoder's
// delay and padding, and the loop seeks back to the first sample.
TEST(AudioOutput, LoopedMusicHasNoGapAtTheSeam) {
  WaveCapture capture;
  size_t stopped_at = 0;
  {
    qx::Music music;
    ASSERT_EQ(music.loadMusic(dataFile("stereo_44100.mp3")), 0);
    music.play(true);
    stopped_at = waitForOutput(capture, capture.framesWritten(), 1500);  // two seams at least
    music.stop();
  }
  WaveData out;
  ASSERT_TRUE(capture.read(out));
  const size_t ms = out.rate / 1000;
  size_t start = 0;
  while (start < out.frames() && out.peak(0, start, start + 1) < 0.05f) start++;
  ASSERT_GT(stopped_at, start + 1050 * ms) << "first sound at frame " << start;
  size_t longest_quiet = 0;
  size_t quiet = 0;
  for (size_t f = start; f < stopped_at - 20 * ms; f++) {
    quiet = out.peak(0, f, f + 1) < 0.02f && out.peak(1, f, f + 1) < 0.02f ? quiet + 1 : 0;
    longest_quiet = std::max(longest_quiet, quiet);
  }
  EXPECT_LT(longest_quiet, 1 * ms);
}

// Audio objects are made as they are loaded: an engine that starts and stops without loading
// any (a headless tool, a silent game) never opens the audio device. OpenAL's own log shows it;
// it writes the log out when the program ends, so each run is a child process of its own.
TEST(AudioDeathTest, NothingLoadedNoAudioDeviceOpened) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the children share this test's paths
  qxtest::TempDir dir;
  std::string al_log = dir.path() + "/openal.log";
  std::string tone = writeTone(dir, "beep.wav", 8000, 1, 800);
  setenv("ALSOFT_LOGLEVEL", "3", 1);
  setenv("ALSOFT_LOGFILE", al_log.c_str(), 1);
  auto opened = [&] {
    std::ifstream in(al_log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("alcOpenDevice") != std::string::npos;
  };
  auto run = [&](bool load) {
    qx::ResourceManager& rm = qx::ResourceManager::getInstance();
    if (rm.startUp() != 0) std::exit(2);
    if (rm.getSound("none") || rm.getMusic("none")) std::exit(3);
    if (load && rm.loadSound(tone, "beep") != 0) std::exit(4);
    rm.shutDown();
    std::exit(0);
  };
  EXPECT_EXIT(run(false), testing::ExitedWithCode(0), "");
  EXPECT_FALSE(opened());
  // The first sound loaded opens it.
  EXPECT_EXIT(run(true), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(opened());
  unsetenv("ALSOFT_LOGLEVEL");
  unsetenv("ALSOFT_LOGFILE");
}

// Without a device, sounds and music load as before (a broken file still fails) and play, pause
// and stop with their lines and cues, while nothing of the audio library runs: one log line says
// that sound is off, standard error stays empty and shut-down is prompt. Before, the music
// stream's thread wrote OpenAL's errors to standard error in a tight loop and shut-down hung.
TEST(NoSoundDevice, SoundsAndMusicPlaySilentlyAfterOneLogLine) {
  WithoutSoundDevice no_device;
  TempDir dir;
  std::string good = dataFile("stereo_44100.mp3");
  std::string text = dir.write("text.mp3", "This is a text file, not a sound.\n");
  std::string no_samples = badFile("wav-no-samples.wav");
  LogCapture capture;
  qx::LogManager& log = qx::LogManager::getInstance();
  qx::ResourceManager& rm = qx::ResourceManager::getInstance();
  CueRecorder recorder;
  testing::internal::CaptureStderr();
  ASSERT_EQ(rm.startUp(), 0);
  EXPECT_EQ(rm.loadSound(text, "boom"), -1);
  EXPECT_EQ(rm.loadSound(good, "boom"), 0);
  EXPECT_EQ(rm.loadSound(good, "bang"), 0);
  EXPECT_EQ(rm.loadMusic(no_samples, "hum"), -1);
  EXPECT_EQ(rm.loadMusic(good, "hum"), 0);
  qx::Sound* p_sound = rm.getSound("boom");
  qx::Music* p_music = rm.getMusic("hum");
  ASSERT_NE(p_sound, nullptr);
  ASSERT_NE(p_music, nullptr);

  EXPECT_EQ(p_sound->getSoundBuffer(), nullptr);
  EXPECT_EQ(p_sound->getPlayer(), nullptr);
  EXPECT_EQ(p_music->getStream(), nullptr);

  // The music keeps the state a stream would have.
  using Status = qx::Music::Status;
  log.setLogLevel(5);
  p_sound->play(true);
  p_sound->stop();
  p_music->pause();  // what does not play does not pause
  EXPECT_EQ(p_music->getStatus(), Status::STOPPED);
  p_music->play(true);
  EXPECT_EQ(p_music->getStatus(), Status::PLAYING);
  EXPECT_TRUE(p_music->getLoop());
  p_music->pause();
  EXPECT_EQ(p_music->getStatus(), Status::PAUSED);
  p_music->play(false);
  EXPECT_EQ(p_music->getStatus(), Status::PLAYING);
  EXPECT_FALSE(p_music->getLoop());
  p_music->stop();
  EXPECT_EQ(p_music->getStatus(), Status::STOPPED);
  p_music->play(true);
  int result = 0;
  EXPECT_TRUE(loadsInTime([&rm] { return rm.shutDown(), 0; }, result));
  std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(errors, "");
  EXPECT_EQ(capture.lines(),
            (Lines{
                "RM::loadSound(): Error! Cannot load sound from file '" + text + "'.",
                SOUND_IS_OFF,
                "RM::loadmusic(): Error! Cannot load music from file '" + no_samples + "'.",
                PLAYING_SOUND,
                "Music::pause(): Pausing music.",
                "Music::play(): Playing music.",
                "Music::pause(): Pausing music.",
                "Music::play(): Playing music.",
                "Music::stop(): Stopping music.",
                "Music::play(): Playing music.",
                "Music::stop(): Stopping music.",  // shut-down stops everything
                "RM::shutDown(): successfully stopped.",
            }));
  EXPECT_EQ(recorder.cues(), (Lines{
                                 "sound-play boom loop",
                                 "sound-stop boom once",
                                 "music-pause hum once",
                                 "music-play hum loop",
                                 "music-pause hum once",
                                 "music-play hum once",
                                 "music-stop hum once",
                                 "music-play hum loop",
                                 "sound-stop boom once",
                                 "sound-stop bang once",
                                 "music-stop hum once",
                             }));
}
