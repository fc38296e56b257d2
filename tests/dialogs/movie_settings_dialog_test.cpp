// The movie settings dialog on its model: the timing boxes grey each other as the user clicks,
// greyed timings keep counting, OK stores the six values and the recording sum, Cancel stores
// nothing, and the file name follows the working auto flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "definitions/settings.h"
#include "dialogs/dialog_model.h"
#include "dialogs/movie_settings_dialog.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/movie_state.h"

namespace movie_settings_dialog_test {

namespace {

struct MovieSettingsDialogTest : testing::Test {
  int32_t triggers[4] = {};
  int32_t recording = movie_recording, auto_name = movie_auto_name, keep = movie_keep_dialogs, english = ui_english;
  char nc_path[sizeof nc_file_path] = {};
  void SetUp() override {
    std::memcpy(triggers, movie_frame_triggers, sizeof triggers);
    std::memcpy(nc_path, nc_file_path, sizeof nc_path);
    for (int32_t& t : movie_frame_triggers) t = 0;
    movie_recording = 0;
    movie_auto_name = 0;
    movie_keep_dialogs = 0;
    ui_english = 1;
  }
  void TearDown() override {
    std::memcpy(movie_frame_triggers, triggers, sizeof triggers);
    std::memcpy(nc_file_path, nc_path, sizeof nc_path);
    movie_recording = recording;
    movie_auto_name = auto_name;
    movie_keep_dialogs = keep;
    ui_english = english;
  }
  // The enabled states of Tool Change, Axis Change and 1 Block as "TAB" letters ('-' greyed).
  static std::string enabled(const MovieSettingsDialog& d) {
    std::string s;
    const char letters[3] = {'T', 'A', 'B'};
    for (int32_t k = 0; k < 3; ++k) s += dlg_value(d.model, dlg_movie_trigger_id(k))->enabled ? letters[k] : '-';
    return s;
  }
};

}  // namespace

TEST_F(MovieSettingsDialogTest, OpeningGreysByTheStoredTimings) {
  struct Case {
    int32_t triggers[4];
    const char* enabled;
  } cases[] = {
      {{0, 0, 0, 0}, "TAB"},
      {{1, 1, 0, 0}, "TAB"},
      {{0, 0, 1, 0}, "-AB"},
      {{0, 0, 0, 1}, "---"},
      {{1, 1, 1, 1}, "---"},
  };
  for (const Case& c : cases) {
    std::memcpy(movie_frame_triggers, c.triggers, sizeof c.triggers);
    MovieSettingsDialog d;
    dlg_setup_movie_settings(d);
    dlg_open(d.model);
    EXPECT_EQ(enabled(d), c.enabled) << c.triggers[0] << c.triggers[1] << c.triggers[2] << c.triggers[3];
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(dlg_choice(d.model, dlg_movie_trigger_id(k)), c.triggers[k]);
  }
}

TEST_F(MovieSettingsDialogTest, ClicksGreyTheTimingsInTurn) {
  // Each step clicks one box; the letters are the enabled boxes after it.
  struct Step {
    int32_t id;
    const char* enabled;
  } steps[] = {
      {MOVIE_ID_ONE_BLOCK, "-AB"},  // 1 Block on greys Tool Change
      {MOVIE_ID_UPDATE, "---"},     // Update on greys all three
      {MOVIE_ID_UPDATE, "TAB"},     // Update off: all three back, even while 1 Block is on
      {MOVIE_ID_ONE_BLOCK, "TAB"},  // 1 Block off
      {MOVIE_ID_ONE_BLOCK, "-AB"},
      {MOVIE_ID_ONE_BLOCK, "TAB"},
  };
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  dlg_open(d.model);
  for (const Step& s : steps) {
    dlg_toggle(d.model, s.id);
    EXPECT_EQ(enabled(d), s.enabled) << "after " << s.id;
  }
}

TEST_F(MovieSettingsDialogTest, OkStoresTheCopiesAndTheRecordingSum) {
  movie_frame_triggers[0] = 1;  // Tool Change stored on
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  dlg_open(d.model);
  dlg_toggle(d.model, MOVIE_ID_AXIS_CHANGE);
  dlg_toggle(d.model, MOVIE_ID_UPDATE);  // greys the others; Tool Change and Axis Change still count
  dlg_toggle(d.model, MOVIE_ID_AUTO_NAME);
  dlg_toggle(d.model, MOVIE_ID_KEEP_DIALOG);
  EXPECT_EQ(movie_frame_triggers[1], 0);  // nothing stored before OK
  EXPECT_EQ(movie_auto_name, 0);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(movie_frame_triggers[0], 1);
  EXPECT_EQ(movie_frame_triggers[1], 1);
  EXPECT_EQ(movie_frame_triggers[2], 0);
  EXPECT_EQ(movie_frame_triggers[3], 1);
  EXPECT_EQ(movie_recording, 3);
  EXPECT_EQ(movie_auto_name, 1);
  EXPECT_EQ(movie_keep_dialogs, 1);
}

TEST_F(MovieSettingsDialogTest, AllTimingsOffRecordsNothing) {
  for (int32_t& t : movie_frame_triggers) t = 1;
  movie_recording = 4;
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  dlg_open(d.model);
  dlg_toggle(d.model, MOVIE_ID_UPDATE);  // first Update off, so that the others can be clicked
  for (int32_t k = 0; k < 3; ++k) dlg_toggle(d.model, dlg_movie_trigger_id(k));
  ASSERT_EQ(dlg_ok(d.model), 1);
  for (int32_t t : movie_frame_triggers) EXPECT_EQ(t, 0);
  EXPECT_EQ(movie_recording, 0);
}

TEST_F(MovieSettingsDialogTest, CancelStoresNothing) {
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  dlg_open(d.model);
  for (int32_t k = 0; k < 4; ++k) dlg_toggle(d.model, dlg_movie_trigger_id(k));
  dlg_toggle(d.model, MOVIE_ID_KEEP_DIALOG);
  EXPECT_EQ(dlg_cancel(d.model), 0);
  for (int32_t t : movie_frame_triggers) EXPECT_EQ(t, 0);
  EXPECT_EQ(movie_recording, 0);
  EXPECT_EQ(movie_keep_dialogs, 0);
}

TEST_F(MovieSettingsDialogTest, FileNameFollowsTheWorkingAutoFlag) {
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/home/user/parts/bracket.nc");
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  dlg_open(d.model);
  EXPECT_EQ(d.file_name, "ZORVEK.AVI");
  dlg_toggle(d.model, MOVIE_ID_AUTO_NAME);
  EXPECT_EQ(d.file_name, "bracket.AVI");
  dlg_toggle(d.model, MOVIE_ID_AUTO_NAME);
  EXPECT_EQ(d.file_name, "ZORVEK.AVI");
  EXPECT_EQ(movie_auto_name, 0);
}

}  // namespace movie_settings_dialog_test
