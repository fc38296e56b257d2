// Movies recorded by the run control: opened at run start at the view's size, a frame after the
// redraws whose triggers fire, a frame forced by an alarm at the end, closed with the run.
#include "run_control_host.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/movie_state.h"
#include "run/run_state.h"
#include "simulation/movie_writer.h"
#include "simulation/run_control.h"
#include "simulation/worker_state.h"

#include <cstdio>
#include <string>

namespace run_movie_test {

using namespace runtest;

namespace {

int32_t frames_captured = 0;
int32_t capture_grey(uint8_t* buffer, int64_t stride, int32_t width, int32_t height, int32_t)
{
  ++frames_captured;
  for (int32_t y = 0; y < height; ++y) std::memset(buffer + y * stride, 128, static_cast<size_t>(width) * 3);
  return 1;
}
int32_t view_50_by_30(int32_t* w, int32_t* h)
{
  *w = 50;
  *h = 30;
  return 1;
}

std::string probe_packets(const std::string& path)
{
  std::string out;
  FILE* p = popen(("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                   "stream=width,height,r_frame_rate,nb_read_packets -of csv=p=0 '" + path + "'").c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

class RunMovie : public RunFixture {
protected:
  void SetUp() override
  {
    RunFixture::SetUp();
    stock_and_tool();
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    tool_entries[1].defined = 1;
    tool_entries[1].type = FLAT;
    movie_capture_hook = capture_grey;
    movie_view_size_hook = view_50_by_30;
    frames_captured = 0;
    movie_folder = dir.string();
    movie_auto_name = 1;  // part.nc gives "part.AVI" (the title keeps its case)
    movie_frame_triggers[0] = 1;  // tool change only
    movie_recording = 1;
  }
  void TearDown() override
  {
    movie_capture_hook = nullptr;
    movie_view_size_hook = nullptr;
    RunFixture::TearDown();
  }
};

}  // namespace

TEST_F(RunMovie, OneToolGivesOneFrameAndTheMovieClosesWithTheRun)
{
  add_move(1, AxisPosition{{20, -10, 8, 0, 0}}, AxisPosition{{20, 50, 8, 0, 0}}, "G1 Y50 F1000");
  add_move(1, AxisPosition{{20, 50, 8, 0, 0}}, AxisPosition{{30, 50, 8, 0, 0}}, "X30");
  ASSERT_EQ(sim_start_run(1), 1);
  EXPECT_EQ(avi_is_open(), 1);
  drive();
  EXPECT_EQ(run_mode, 0);
  EXPECT_EQ(avi_is_open(), 0);
  EXPECT_EQ(frames_captured, 1);
  ASSERT_TRUE(std::filesystem::exists(dir / "part.AVI"));
  if (std::system("ffprobe -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed (package ffmpeg)";
  EXPECT_EQ(probe_packets((dir / "part.AVI").string()), "52,32,1/1,1\n");
}

TEST_F(RunMovie, AnAlarmAtTheEndForcesAFrame)
{
  rapid_check_mode = 1;
  // A feed move in the air (the first update: a frame for the new tool), then a rapid into the stock.
  add_move(1, AxisPosition{{60, 60, 30, 0, 0}}, AxisPosition{{50, 60, 30, 0, 0}}, "G1 X50 F1000");
  motion_kind = 0;
  add_move(0, AxisPosition{{50, 60, 30, 0, 0}}, AxisPosition{{20, 10, 8, 0, 0}}, "G0 X20 Y10 Z8");
  program_position = AxisPosition{{60, 60, 30, 0, 0}};
  ASSERT_EQ(sim_start_run(1), 1);
  drive();
  EXPECT_EQ(run_end_reason, RUN_END_ALARM);
  EXPECT_EQ(frames_captured, 2);  // the first update (new tool) and the alarm
  EXPECT_TRUE(std::filesystem::exists(dir / "part.AVI"));
}

TEST_F(RunMovie, NoTriggerNoMovie)
{
  movie_frame_triggers[0] = 0;
  movie_recording = 0;
  add_move(1, AxisPosition{{20, -10, 8, 0, 0}}, AxisPosition{{20, 50, 8, 0, 0}}, "G1 Y50 F1000");
  ASSERT_EQ(sim_start_run(1), 1);
  EXPECT_EQ(avi_is_open(), 0);
  drive();
  EXPECT_EQ(frames_captured, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "part.AVI"));
}

}  // namespace run_movie_test
