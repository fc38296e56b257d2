// Movies of a run: the AVI file as ffprobe sees it (codec, padded frame size, rate, frame count,
// every frame a key frame), the frame triggers during a worker run and at an alarm, the default
// names, and the temporary file that replaces an existing movie only when the new one closes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "worker_host.h"
#include "definitions/settings.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/movie_state.h"
#include "run/run_state.h"
#include "simulation/movie_writer.h"
#include "simulation/worker_state.h"

namespace movie_writer_test {

using namespace worktest;
namespace fs = std::filesystem;

namespace {

// Counts the calls of the capture hook, not the frames written. SetUp zeroes it, so a test can
// tell whether an update that recorded nothing also skipped the capture.
int32_t captures = 0;
// Stands in for the screen. It writes three bytes per pixel, blue first, and steps rows by stride
// because a row may be longer than 3 * width. The ramps divide by the size, so they stop short of
// 255: at width 101 the last column gets 100 * 255 / 101 = 252. The result 1 reports a successful
// capture.
int32_t capture_solid(uint8_t* buffer, int64_t stride, int32_t width, int32_t height, int32_t)
{
  ++captures;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = buffer + y * stride + 3 * x;
      p[0] = 200;                               // blue
      p[1] = static_cast<uint8_t>(x * 255 / width);  // green ramp
      p[2] = static_cast<uint8_t>(y * 255 / height);
    }
  return 1;
}

bool have_ffprobe() { return std::system("ffprobe -version > /dev/null 2>&1") == 0; }

// Returns only what the command prints to standard output. The exit status is dropped, so a
// command that fails without printing looks the same as one with nothing to say.
std::string run(const std::string& command)
{
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// codec_name, width, height, r_frame_rate, nb_read_packets and keys (packets flagged key).
std::map<std::string, std::string> probe(const fs::path& path)
{
  std::map<std::string, std::string> v;
  // nb_read_packets is filled in only because of -count_packets. The nw=1 option removes the
  // section wrappers and leaves plain key=value lines; the quotes keep a path with spaces as one
  // argument.
  std::istringstream in(run("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                            "stream=codec_name,width,height,r_frame_rate,nb_read_packets -of default=nw=1 '" +
                            path.string() + "'"));
  for (std::string line; std::getline(in, line);) {
    // Splits at the first equals sign: "r_frame_rate=5/1" is stored as "5/1" under r_frame_rate.
    // If ffprobe printed nothing, the key is absent and v.at() in a test throws, which fails the
    // test.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
  }
  // With p=0 the line starts with the flags themselves, so a key packet is recognised by a K in
  // the first column.
  std::istringstream flags(run("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 '" +
                               path.string() + "'"));
  int keys = 0;
  for (std::string line; std::getline(flags, line);)
    if (!line.empty() && line[0] == 'K') ++keys;
  v["keys"] = std::to_string(keys);
  return v;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function the test body would carry on.
#define REQUIRE_FFPROBE()                                                   \
  do {                                                                      \
    if (!have_ffprobe()) GTEST_SKIP() << "ffprobe is not installed (package ffmpeg)"; \
  } while (0)

class Movie : public ::testing::Test {
protected:
  fs::path dir;
  void SetUp() override
  {
    reset_all();
    use_script();
    // The process id keeps test processes running at the same time out of each other's folder.
    // Leftovers under the same id are removed first, since some tests count the files here.
    dir = fs::temp_directory_path() / ("zorvek_movie_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    movie_folder = dir.string();
    movie_capture_hook = capture_solid;
    captures = 0;
  }
  void TearDown() override
  {
    reset_all();
    movie_capture_hook = nullptr;
    fs::remove_all(dir);
  }
  // Sets the four triggers together with their sum in movie_recording, which is above zero as soon
  // as one is on; recorded_run() relies on that to predict what avi_open() returns.
  void triggers(int32_t tool, int32_t axis, int32_t block, int32_t every)
  {
    movie_frame_triggers[0] = tool;
    movie_frame_triggers[1] = axis;
    movie_frame_triggers[2] = block;
    movie_frame_triggers[3] = every;
    movie_recording = tool + axis + block + every;
  }
  // Three moves of one tool on lines 1 to 3, recorded as the main window does: open at run start,
  // a frame after every redraw and at the end, close.
  HostResult recorded_run(int32_t width, int32_t height)
  {
    // The moves join end to end: X0 to 5, 5 to 10 and 10 to 15, numbered 1 to 3 to match
    // script.lines.
    for (int i = 0; i < 3; ++i)
      script.moves.push_back(line_move(1, AxisPosition{{5.0 * i, 0, 0, 0, 0}},
                                       AxisPosition{{5.0 * (i + 1), 0, 0, 0, 0}}, i + 1));
    script.lines = {"G1 X5", "X10", "X15"};
    run_mode = 2;  // skip-cut display: a redraw after every line
    skip_block_count = 1;
    const int32_t opened = avi_open(width, height);
    EXPECT_EQ(opened, movie_recording > 0 ? MOVIE_OK : 0);
    HostPlan plan;
    // Each redraw only offers a frame; the triggers decide whether it is recorded, so the result
    // is not checked here.
    plan.on_redraw = [] { avi_write_frame(); };
    const HostResult r = run_with_host(plan);
    avi_write_frame();
    // With all triggers off nothing was opened, and closing would return MOVIE_NOT_OPEN instead of
    // MOVIE_OK.
    if (opened == MOVIE_OK) {
      EXPECT_EQ(avi_close(), MOVIE_OK);
    }
    return r;
  }
};

}  // namespace

TEST_F(Movie, DefaultNameFollowsTheNcFile)
{
  // The cases cover both slash styles, a name without extension, an empty path and the automatic
  // name switched off. A.B.NC gives A.AVI, so the name is cut at its first dot.
  const struct { const char* nc; int32_t automatic; const char* name; } cases[] = {
      {"/data/NC1.MIN", 1, "NC1.AVI"}, {"/data/PROG", 1, "PROG.AVI"}, {"", 1, "ZORVEK.AVI"},
      {"/data/NC1.MIN", 0, "ZORVEK.AVI"}, {"C:\\nc\\A.B.NC", 1, "A.AVI"}};
  for (const auto& c : cases) {
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", c.nc);
    char name[80];
    ASSERT_EQ(avi_default_file_name(name, sizeof name, c.automatic), 1);
    EXPECT_STREQ(name, c.name) << c.nc;
  }
  // ZORVEK.AVI needs 11 bytes with its terminator and cannot fit in 4. The buffer starts as "xx"
  // so that the empty result must come from the call.
  char tiny[4] = "xx";
  EXPECT_EQ(avi_default_file_name(tiny, sizeof tiny, 0), -1);
  EXPECT_STREQ(tiny, "");
}

TEST_F(Movie, OneToolWithTheToolTriggerGivesOneFrameAtOneFramePerSecond)
{
  REQUIRE_FFPROBE();
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/somewhere/NC1.MIN");
  movie_auto_name = 1;
  triggers(1, 0, 0, 0);
  const HostResult r = recorded_run(101, 50);
  EXPECT_EQ(r.redraws, 3);
  // Four updates are offered, three redraws and the one at the end, but the tool is new only at
  // the first. The others do not even reach the capture hook.
  EXPECT_EQ(captures, 1);
  const auto v = probe(dir / "NC1.AVI");
  EXPECT_EQ(v.at("codec_name"), "msvideo1");
  EXPECT_EQ(v.at("width"), "104");  // 101 x 50 padded to multiples of 4
  EXPECT_EQ(v.at("height"), "52");
  EXPECT_EQ(v.at("r_frame_rate"), "1/1");
  EXPECT_EQ(v.at("nb_read_packets"), "1");
  EXPECT_EQ(fs::file_size(dir / "NC1.AVI") > 0, true);
}

TEST_F(Movie, EveryUpdateRecordsEachRedrawAndTheEndAtFiveFramesPerSecond)
{
  REQUIRE_FFPROBE();
  triggers(0, 0, 0, 1);
  const HostResult r = recorded_run(64, 48);
  EXPECT_EQ(captures, r.redraws + 1);
  const auto v = probe(dir / "ZORVEK.AVI");
  EXPECT_EQ(v.at("width"), "64");
  EXPECT_EQ(v.at("height"), "48");
  EXPECT_EQ(v.at("r_frame_rate"), "5/1");
  EXPECT_EQ(v.at("nb_read_packets"), std::to_string(r.redraws + 1));
  EXPECT_EQ(v.at("keys"), std::to_string(r.redraws + 1));  // every frame a key frame
}

TEST_F(Movie, BlockTriggerFiresOncePerLineAtFiveFramesPerSecond)
{
  REQUIRE_FFPROBE();
  triggers(0, 0, 1, 0);
  recorded_run(32, 32);
  const auto v = probe(dir / "ZORVEK.AVI");
  EXPECT_EQ(v.at("r_frame_rate"), "5/1");
  EXPECT_EQ(v.at("nb_read_packets"), "3");  // lines 1, 2 and 3
}

TEST_F(Movie, AllTriggersOffRecordNothing)
{
  // All triggers are on here, so the 0 from avi_open() can only come from silent_mode.
  triggers(1, 1, 1, 1);
  silent_mode = 1;  // unattended silent runs record no movie either
  EXPECT_EQ(avi_open(32, 32), 0);
  silent_mode = 0;
  triggers(0, 0, 0, 0);
  recorded_run(32, 32);
  EXPECT_EQ(captures, 0);
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(avi_write_frame(), MOVIE_NOT_OPEN);
  EXPECT_EQ(avi_close(), MOVIE_NOT_OPEN);
}

TEST_F(Movie, AnAlarmStepForcesAFrame)
{
  REQUIRE_FFPROBE();
  triggers(1, 0, 0, 0);
  const fs::path path = dir / "alarm.avi";
  ASSERT_EQ(avi_open_file(path.c_str(), 40, 20, 1), MOVIE_OK);
  EXPECT_EQ(avi_write_frame(), 1);  // the first update: the tool is new
  EXPECT_EQ(avi_write_frame(), 0);  // same tool
  step_cut_state = STEP_ALARM;
  EXPECT_EQ(avi_write_frame(), 1);
  step_cut_state = STEP_CUTTING;
  EXPECT_EQ(avi_write_frame(), 0);
  // The step state is back to cutting, so this frame is forced by the error code alone.
  nc_error_code = 3;
  EXPECT_EQ(avi_write_frame(), 1);
  nc_error_code = 0;
  ASSERT_EQ(avi_close(), MOVIE_OK);
  EXPECT_EQ(probe(path).at("nb_read_packets"), "3");
}

TEST_F(Movie, AnExistingMovieIsReplacedOnlyWhenTheNewOneCloses)
{
  const fs::path path = dir / "ZORVEK.AVI";
  { std::ofstream(path) << "old movie"; }
  // A failed open (bad size, missing folder) leaves it alone and nothing else behind.
  EXPECT_EQ(avi_open_file(path.c_str(), 0, 10, 1), MOVIE_BAD_SIZE);
  EXPECT_EQ(avi_open_file((dir / "none" / "x.avi").c_str(), 10, 10, 1), MOVIE_CANNOT_CREATE);
  triggers(0, 0, 0, 1);
  ASSERT_EQ(avi_open(21, 13), MOVIE_OK);
  // The refused second open leaves the first recording usable, as the next frame shows.
  EXPECT_EQ(avi_open(21, 13), MOVIE_ALREADY_OPEN);
  EXPECT_EQ(avi_write_frame(), 1);
  EXPECT_EQ(fs::file_size(path), 9u);  // still the old movie while recording
  ASSERT_EQ(avi_close(), MOVIE_OK);
  EXPECT_GT(fs::file_size(path), 9u);
  // One entry means the temporary file is gone as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
  // Only the content check depends on ffprobe; the replacement checks above run without it.
  if (have_ffprobe()) {
    const auto v = probe(path);
    EXPECT_EQ(v.at("width"), "24");
    EXPECT_EQ(v.at("height"), "16");
    EXPECT_EQ(v.at("nb_read_packets"), "1");
  }
}

TEST_F(Movie, AFailedCaptureWritesNoFrame)
{
  triggers(0, 0, 0, 1);
  // Removes the hook SetUp installed, so the open succeeds but the capture cannot.
  movie_capture_hook = nullptr;
  ASSERT_EQ(avi_open(16, 16), MOVIE_OK);
  EXPECT_EQ(avi_write_frame(), MOVIE_NO_CAPTURE);
  // The failed frame is not counted and the movie stays open, so it can still be closed normally
  // with no frames.
  EXPECT_EQ(avi_frame_count(), 0);
  EXPECT_EQ(avi_close(), MOVIE_OK);
}

}  // namespace movie_writer_test
