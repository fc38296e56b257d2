// The alarm sounds of the main window, heard through a recording backend of the sound layer (no
// sound server): for each alarm the play calls in order. A jog into overtravel, the control point
// dialog's overtravel and a run ending with result 6 play the system alarm (waited for) and then
// "pokin.wav" (not waited for); a run ending with an NC error plays the system alarm alone; an
// interference entry plays the system alarm without waiting; with sound off nothing plays.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_jog.h"
#include "app/app_main.h"
#include "app/app_sounds.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "dialogs/control_point_dialog.h"
#include "dialogs/dialog_model.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/interference_log.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/worker_state.h"

namespace alarm_sounds_test {

namespace {

std::vector<std::string> failures;
std::vector<std::string> heard;

// The recording backend: which sound (a slot's file name, or the system alarm) and whether the
// caller waits.
void record_sound(const uint8_t* data, size_t size, int mode) {
  std::string what = data == nullptr ? (size == 1 ? "alarm" : "stop") : "unknown image";
  for (int32_t s = 0; s < SOUND_SLOT_COUNT; ++s)
    if (data != nullptr && data == sound_buffers[s].data()) what = sound_file_names[s];
  heard.push_back(what + (mode == PLAT_SOUND_SYNC ? " sync" : " async"));
}

// Machine X beyond its stroke (whatever the sample machine gives, X is held to +-100 here).
void far_out_of_stroke() {
  stroke_config_count = stroke_config_count > 0 ? stroke_config_count : 1;
  stroke_config_flags[0][0] = 1;
  stroke_ranges[0][0][0] = -100;
  stroke_ranges[0][0][1] = 100;
  program_position = AxisPosition{};
  program_position[0] = 100000;
  sim_update_current_position();
}

void end_run_with(int32_t nc_error, int32_t step_state) {
  run_mode = 1;
  program_started = 1;
  overtravel_axis = -1;  // the rows before left the machine over its stroke
  nc_error_code = nc_error;
  step_cut_state = step_state;
  motion_kind = 1;  // a feed move: result 6 for an alarm step
  // A run that ends by itself: a run stopped by an earlier test leaves its stop asked for until
  // the next run starts.
  abort_requested.store(0, std::memory_order_release);
  sim_end_run();
}

void alarm_session() {
  if (main_window == nullptr) return;
  record_messages();
  sound_enabled = 1;
  app_load_sounds();
  if (sound_buffers[SOUND_POKIN].empty()) failures.push_back("pokin.wav loaded from the wav folder");
  const PlatSoundBackend previous = plat_set_sound_backend(record_sound);
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> heard;
  };
  const std::vector<std::string> alarm_and_image = {"alarm sync", "pokin.wav async"};
  const Row rows[] = {
      {"a jog over stroke",
       [] {
         far_out_of_stroke();
         app_jog_press(2);
         app_jog_release();
       },
       alarm_and_image},
      {"the control point dialog's overtravel",
       [] {
         far_out_of_stroke();
         ControlPointDialog d;
         dlg_setup_control_point(d, 0);
         dlg_open(d.model);
         dlg_ok(d.model);
         dlg_cancel(d.model);
       },
       alarm_and_image},
      {"a run ending with result 6", [] { end_run_with(0, STEP_ALARM); }, alarm_and_image},
      {"a run ending with result 103", [] { end_run_with(3, STEP_NONE); }, {"alarm sync"}},
      {"an interference entry",
       [] {
         report_write_interference_entry();
         report_close_interference_log(nullptr);
       },
       {"alarm async"}},
      {"a jog over stroke with sound off",
       [] {
         sound_enabled = 0;
         far_out_of_stroke();
         app_jog_press(2);
         app_jog_release();
         sound_enabled = 1;
       },
       {}},
  };
  for (const Row& r : rows) {
    heard.clear();
    r.act();
    if (heard != r.heard) {
      std::string got;
      for (const std::string& h : heard) got += "[" + h + "]";
      failures.push_back(std::string(r.what) + ": heard " + got);
    }
  }
  plat_set_sound_backend(previous);
  sound_enabled = 0;
  nc_error_code = 0;
  program_position = AxisPosition{};
  app_dispatch_command(105, 0);
}

}  // namespace

TEST(AlarmSounds, EachAlarmPlaysItsSoundsInOrder) {
  SampleFolder folder;
  std::filesystem::create_directories(folder.path() / "wav");
  std::ofstream(folder.path() / "wav" / "pokin.wav", std::ios::binary) << "RIFFpokin";
  plat_reset_sound();
  failures.clear();
  const int32_t sound = sound_enabled;
  app_loop_started_hook = alarm_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  app_reset_sounds();
  plat_reset_sound();
  sound_enabled = sound;
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace alarm_sounds_test
