// The work load and save commands (32784, 32786) as the automation, the menu and a drop run them:
// every kind of work file loads through the real command and gives the same work as its reader,
// every save through the command gives the writer's bytes, failures are reported and one-shot
// overrides are undone. The dialogs of a load are answered by a recording runner.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_automation.h"
#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/app_main.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/work_load_command.h"
#include "app/work_save_command.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/settings.h"
#include "definitions/stl_load_rotation.h"
#include "dialogs/dialog_model.h"
#include "dialogs/work_load_dialogs.h"
#include "machine/kinematics.h"
#include "platform/compression.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/plugin_abi.h"
#include "simulation/automation.h"
#include "simulation/automation_log.h"
#include "simulation/macro_script.h"
#include "platform/shared_library.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_saver.h"
#include "simulation/plugin_slots.h"
#include "simulation/run_control.h"
#include "view/measurement.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace work_file_command_test {

namespace {

namespace fs = std::filesystem;
CommandLineFlags& F = command_line_flags;

std::vector<int32_t> dialogs_run;
int32_t dialog_answer = 1;
int32_t z_offered_seen = -1;
int32_t recording_runner(int32_t template_id) {
  dialogs_run.push_back(template_id);
  if (template_id == 235) {
    LoadRotationDialog d;
    dlg_setup_load_rotation(d);
    z_offered_seen = d.z_offered;
  }
  return dialog_answer;
}

int32_t host_send(int32_t id, intptr_t param) { return app_automation_command(id, param); }

std::string chosen_path;
int32_t chosen_filter = 1;
int32_t answer_chooser(QWidget*, FileDialogRequest& r) {
  if (chosen_path.empty()) return 0;
  r.path = chosen_path;
  r.chosen_index = chosen_filter;
  return 1;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string pack(const std::string& plain) {
  std::string out;
  EXPECT_EQ(plat_compress_lzms(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out, 1), PLAT_COMPRESSION_OK);
  return out;
}

// A work as the DME writer puts it: every grid, entry and attribute.
std::string image_of(const WorkModel& w) {
  std::string out;
  const double inverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double offset[3] = {0, 0, 0};
  workfile_encode_dme(w, 0, 0, inverse, offset, out);
  return out;
}

// A small height map: 4 x 3 cells, pitch 1, heights from 1 to 3.5.
std::string dmf_image() {
  std::string b(16, 'x');
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  auto f64 = [&](double v) { put(&v, 8); };
  auto i32 = [&](int32_t v) { put(&v, 4); };
  auto f32 = [&](float v) { put(&v, 4); };
  for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}) f64(v);
  i32(4), i32(3), i32(0), f64(1.0), f64(0.0), f64(0.0), i32(0), i32(0);
  for (int k = 0; k < 12; ++k) f32(1.0f + 0.25f * float(k % 5) + 0.5f * float(k / 5));
  i32(0), i32(0), f32(0.0f);
  return b;
}

// A cube from 2 to 8 as text STL.
std::string cube_stl() {
  std::ostringstream cube;
  cube << "solid cube\n";
  const double c[8][3] = {{2, 2, 2}, {8, 2, 2}, {8, 8, 2}, {2, 8, 2}, {2, 2, 8}, {8, 2, 8}, {8, 8, 8}, {2, 8, 8}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& f : faces) {
    const int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (const auto& t : tris) {
      cube << " facet normal 0 0 0\n  outer loop\n";
      for (int k : t) cube << "   vertex " << c[k][0] << " " << c[k][1] << " " << c[k][2] << "\n";
      cube << "  endloop\n endfacet\n";
    }
  }
  cube << "endsolid cube\n";
  return cube.str();
}

struct WorkFileCommand : testing::Test {
  SampleFolder folder;
  int32_t english = ui_english, stl_dialog = stl_read_dialog, dme_dialog = dme_read_dialog, dmf_dialog = dmf_read_dialog;
  int32_t import = import_in_work_coordinates, exported = export_in_work_coordinates, matrix = check_matrix_enabled;
  int32_t shifted = table_placement_shifted, rotated = table_placement_rotated, stl_axis = stl_axis_setting;
  double pitch = initial_work_pitch, pitch_in_use = work_pitch;
  std::string work_dir = work_folder;

  void SetUp() override {
    // The sample tables, so that the current tool exists when the load selects it again.
    def_load_definitions("zorvek.ini");
    work_model_reset();
    record_messages();
    ui_english = 1;
    silent_mode = 1;
    work_defined = 0;
    initial_work_pitch = 1.0;
    undo_level_count = 1;
    stl_axis_setting = 0;
    table_placement_shifted = 0;
    table_placement_rotated = 0;
    work_folder = folder.path().string();
    dialogs_run.clear();
    dialog_answer = 1;
    z_offered_seen = -1;
    app_dialog_runner = recording_runner;
    automation_host = AutomationHost{host_send, nullptr, nullptr, nullptr, nullptr, nullptr};
    automation_failure.clear();
    workfile_reset_load_settings();
  }
  void TearDown() override {
    automation_host = AutomationHost{};
    automation_failure.clear();
    app_dialog_runner = app_dialog_not_available;
    app_reset_file_dialogs();
    plugin_unload_all();
    plugin_reset_table();
    plat_library_folder.clear();
    for (std::string& s : plugin_loader_suffixes) s.clear();
    plat_set_message_handler(nullptr);
    F.work_import_coordinates_override = -1;
    F.save_export_coordinates_override = -1;
    F.work_file_path.clear();
    F.process_save_path.clear();
    preset_file_pending = 0;
    loaded_work_path.clear();
    ui_english = english;
    silent_mode = 0;
    work_defined = 0;
    work_model_reset();
    stl_read_dialog = stl_dialog;
    dme_read_dialog = dme_dialog;
    dmf_read_dialog = dmf_dialog;
    import_in_work_coordinates = import;
    export_in_work_coordinates = exported;
    check_matrix_enabled = matrix;
    table_placement_shifted = shifted;
    table_placement_rotated = rotated;
    stl_axis_setting = stl_axis;
    initial_work_pitch = pitch;
    work_pitch = pitch_in_use;
    work_folder = work_dir;
    workfile_reset_load_settings();
  }

  std::string path(const char* name) const { return (folder.path() / name).string(); }

  // The current work: a 10 x 8 x 6 block with one corner cut away, so the grids differ per line.
  static void make_work() {
    WorkModel& w = work_models[current_work_index];
    work_free(w);
    w = WorkModel{};
    w.level_count = 1;
    const double box[6] = {-5, -4, -6, 5, 4, 0};
    ASSERT_EQ(work_create_box(w, box, 1.0), 1);
    work_defined = 1;
  }
  static const WorkModel& work() { return work_models[current_work_index]; }
};

}  // namespace

// Every kind loads through the macro's LOAD_WORK and equals what its reader makes of the file.
TEST_F(WorkFileCommand, EveryKindLoadsThroughTheMacroAsItsReaderReadsIt) {
  make_work();
  const std::string dme = image_of(work());
  write_file(path("part.dme"), dme);
  write_file(path("part.dmez"), pack(dme));
  write_file(path("map.dmf"), dmf_image());
  write_file(path("packed.dmf"), pack(dmf_image()));
  write_file(path("map.dmfz"), pack(dmf_image()));
  write_file(path("cube.stl"), cube_stl());
  WorkModel reference;
  ASSERT_EQ(workfile_load(reference, path("map.dmf"), 1.0, 0), 1);
  const std::string dmf = image_of(reference);
  work_free(reference);
  reference = WorkModel{};
  ASSERT_EQ(workfile_load(reference, path("cube.stl"), 1.0, 0), 1);
  const std::string stl = image_of(reference);
  work_free(reference);

  struct Row {
    const char* name;
    const std::string* expected;
    int32_t kind;
  } rows[] = {{"part.dme", &dme, WORK_LOAD_KIND_DME},   {"part.dmez", &dme, WORK_LOAD_KIND_DME},
              {"map.dmf", &dmf, WORK_LOAD_KIND_DMF},    {"packed.dmf", &dmf, WORK_LOAD_KIND_DMF},
              {"map.dmfz", &dmf, WORK_LOAD_KIND_DMF},   {"cube.stl", &stl, WORK_LOAD_KIND_STL}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    work_model_reset();
    work_defined = 0;
    ASSERT_EQ(macro_execute_line(("LOAD_WORK " + path(r.name)).c_str()), 1);
    EXPECT_TRUE(automation_failure.empty()) << automation_failure;
    EXPECT_EQ(work_defined, 1);
    EXPECT_EQ(work_file_kind, r.kind);
    EXPECT_EQ(loaded_work_path, path(r.name));
    EXPECT_TRUE(image_of(work()) == *r.expected);
    // What the run takes from the new work.
    EXPECT_EQ(work_pitch, work().pitch);
    EXPECT_EQ(optimum_stock_cells[0], work().nx);
    EXPECT_EQ(stock_min_corner[0], work().origin[0]);
    EXPECT_EQ(stock_max_corner[2], work().origin[2] + (work().nz - 1) * work().pitch);
    // An automated load asks nothing; no temporary file is left in the current folder.
    EXPECT_TRUE(dialogs_run.empty());
    EXPECT_FALSE(fs::exists("tmp.dme"));
    EXPECT_FALSE(fs::exists("tmp.dmf"));
  }
  EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
}

// Refusals before the work is touched: a .DMEZ that holds no compressed image, a loader plug-in's
// file, a missing file (logged in a silent run). The current work stays.
TEST_F(WorkFileCommand, RefusedFilesLeaveTheWorkAsItWas) {
  make_work();
  const std::string before = image_of(work());
  write_file(path("plain.dmez"), before);
  write_file(path("part.xyz"), before);
  static int loader_library = 0;
  plugin_table[PLUGIN_LOADER].slot[0].library = &loader_library;
  plugin_table[PLUGIN_LOADER].count = 1;
  plugin_loader_suffixes[0] = ".XYZ";
  struct Row {
    const char* name;
    const char* message;
    int32_t found;
  } rows[] = {{"plain.dmez", "Broken Data?", 1},
              {"part.xyz", "not supported", 1},
              {"gone.dme", nullptr, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    recorded_messages.clear();
    automation_failure.clear();
    ASSERT_EQ(macro_execute_line(("LOAD_WORK " + path(r.name)).c_str()), 1);
    EXPECT_FALSE(automation_failure.empty());
    EXPECT_EQ(work_file_found, r.found);
    if (r.message != nullptr) {
      ASSERT_EQ(recorded_messages.size(), 1u);
      EXPECT_NE(recorded_messages[0].find(r.message), std::string::npos) << recorded_messages[0];
    } else {
      EXPECT_TRUE(recorded_messages.empty());  // a silent run logs instead of showing a box
    }
    EXPECT_EQ(work_defined, 1);
    EXPECT_TRUE(image_of(work()) == before);
  }
  EXPECT_NE(read_file(macro_log_path()).find("gone.dme - The Work data does not exist."), std::string::npos);
  EXPECT_EQ(app_work_load_kind("a.xyz"), WORK_LOAD_KIND_LOADER_0);
  EXPECT_EQ(app_work_load_kind("a.DMFZ"), WORK_LOAD_KIND_DMF);
  EXPECT_EQ(app_work_load_kind("a.dmez"), WORK_LOAD_KIND_DME);
  EXPECT_EQ(app_work_load_kind("a.obj"), WORK_LOAD_KIND_STL);
}

// A loader plug-in's file, dropped or named by a macro: recognised (kind 6), not read (the user is
// told, the work stays), and the load still closes: the work folder becomes the file's, the
// command line's control point and the measured points are cleared, the one-shot import override
// is used up.
TEST_F(WorkFileCommand, LoaderPluginFileIsNotReadButTheLoadCloses) {
  make_work();
  const std::string before = image_of(work());
  fs::create_directories(folder.path() / "loader");
  const std::string file = (folder.path() / "loader" / "part.xyz").string();
  write_file(file, before);
  static int loader_library = 0;
  plugin_table[PLUGIN_LOADER].slot[0].library = &loader_library;
  plugin_table[PLUGIN_LOADER].count = 1;
  plugin_loader_suffixes[0] = ".XYZ";
  struct Row {
    int32_t source;
    int32_t override_after;
  } rows[] = {{WORK_LOAD_PRESET, 1}, {WORK_LOAD_AUTOMATED, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    recorded_messages.clear();
    work_folder = folder.path().string();
    work_file_kind = 0;
    measure_point_count = 2;
    F.control_point_given = 1;
    F.work_import_coordinates_override = 1;
    EXPECT_EQ(app_load_work(r.source, file), WORK_LOAD_NOT_READ);
    ASSERT_EQ(recorded_messages.size(), 1u);
    EXPECT_NE(recorded_messages[0].find("not supported"), std::string::npos) << recorded_messages[0];
    EXPECT_EQ(work_file_kind, WORK_LOAD_KIND_LOADER_0);
    EXPECT_EQ(work_defined, 1);
    EXPECT_TRUE(image_of(work()) == before);
    EXPECT_EQ(work_folder, (folder.path() / "loader").string() + "/");
    EXPECT_EQ(measure_point_count, 0);
    EXPECT_EQ(F.control_point_given, 0);
    EXPECT_EQ(F.work_import_coordinates_override, r.override_after);
  }
  F.control_point_given = 0;
  plugin_table[PLUGIN_LOADER].slot[0].library = nullptr;  // no library to unload
  plugin_table[PLUGIN_LOADER].count = 0;
}

// The command line's import override holds for one automated load only.
TEST_F(WorkFileCommand, OneShotOverridesAreUndoneAfterTheCommand) {
  make_work();
  write_file(path("part.dme"), image_of(work()));
  import_in_work_coordinates = 0;
  F.work_import_coordinates_override = 1;
  ASSERT_EQ(macro_execute_line(("LOAD_WORK " + path("part.dme")).c_str()), 1);
  EXPECT_EQ(work_defined, 1);
  EXPECT_EQ(import_in_work_coordinates, 0);
  EXPECT_EQ(F.work_import_coordinates_override, -1);
  export_in_work_coordinates = 1;
  F.save_export_coordinates_override = 0;
  ASSERT_EQ(macro_execute_line(("SAVE_WORK " + path("out.dme")).c_str()), 1);
  EXPECT_EQ(export_in_work_coordinates, 1);
  EXPECT_EQ(F.save_export_coordinates_override, -1);
  // The override was in force for the save: the header says machine coordinates.
  EXPECT_EQ(read_file(path("out.dme")).substr(0, 5), "V1.0M");
}

// The read-settings dialogs of an interactive or dropped load, by kind and table placement.
TEST_F(WorkFileCommand, ReadSettingsDialogsAreAskedWhereTheKindNeedsThem) {
  make_work();
  write_file(path("part.dme"), image_of(work()));
  write_file(path("map.dmf"), dmf_image());
  write_file(path("cube.stl"), cube_stl());
  dme_read_dialog = 1;
  dmf_read_dialog = 1;
  stl_read_dialog = 1;
  check_matrix_enabled = 1;
  struct Row {
    const char* name;
    int32_t shifted;
    std::vector<int32_t> dialogs;
  } rows[] = {{"part.dme", 0, {}},     // no rotated or shifted table placement: no variant, no 288
              {"part.dme", 1, {288}},  // the variant letter is read: 288 with the DME procedure
              {"map.dmf", 0, {}},
              {"map.dmf", 1, {288}},
              {"cube.stl", 0, {282}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.shifted ? " shifted" : ""));
    table_placement_shifted = r.shifted;
    dialogs_run.clear();
    fs::remove("matrix.txt");
    ASSERT_EQ(app_load_work(WORK_LOAD_PRESET, path(r.name)), WORK_LOAD_DONE);
    EXPECT_EQ(dialogs_run, r.dialogs);
    EXPECT_EQ(fs::exists("matrix.txt"), std::string(r.name) == "part.dme");
  }
  // Cancel of the read settings reads nothing.
  table_placement_shifted = 0;
  make_work();
  const std::string before = image_of(work());
  dialog_answer = 0;
  EXPECT_EQ(app_load_work(WORK_LOAD_PRESET, path("cube.stl")), WORK_LOAD_CANCELLED);
  EXPECT_TRUE(image_of(work()) == before);
}

// The menu command: the open dialog through the chooser, the rotation on load asked when requested
// (no Z for a DMF file), the requests cleared after the load.
TEST_F(WorkFileCommand, MenuLoadAsksTheRotationWithoutZForADmf) {
  write_file(path("map.dmf"), dmf_image());
  app_set_file_chooser(answer_chooser);
  chosen_path = path("map.dmf");
  rotation_load_request = 1;
  work_rotation_angle = 30.0;
  dmf_read_dialog = 0;
  EXPECT_EQ(app_dispatch_command(APP_CMD_LOAD_WORK, 0), 0);
  EXPECT_EQ(dialogs_run, std::vector<int32_t>{235});
  EXPECT_EQ(z_offered_seen, 0);
  EXPECT_EQ(work_defined, 1);
  EXPECT_NEAR(load_rotation_sin, 0.5, 1e-12);
  EXPECT_EQ(rotation_load_request, 0);
  // Cancelled rotation: nothing read, the request cleared.
  work_model_reset();
  work_defined = 0;
  dialogs_run.clear();
  rotation_load_request = 1;
  dialog_answer = 0;
  EXPECT_EQ(app_dispatch_command(APP_CMD_LOAD_WORK, 0), 0);
  EXPECT_EQ(work_defined, 0);
  EXPECT_EQ(rotation_load_request, 0);
  // A cancelled open dialog changes nothing.
  chosen_path.clear();
  EXPECT_EQ(app_dispatch_command(APP_CMD_LOAD_WORK, 0), 0);
  EXPECT_EQ(work_defined, 0);
}

// An STL work loaded from the menu with the rotation on is turned about the load centre: the cube
// 2..8 a quarter turn about Z through (10, 0, 0) lies at x 2..8, y -8..-2. The rotation ends with
// the load: the next load without the request reads the file as written.
TEST_F(WorkFileCommand, MenuLoadTurnsAnStlAboutTheLoadCentre) {
  write_file(path("cube.stl"), cube_stl());
  app_set_file_chooser(answer_chooser);
  chosen_path = path("cube.stl");
  stl_read_dialog = 0;
  rotation_load_request = 1;
  work_rotation_axis = 2;
  work_rotation_angle = 90.0;
  load_rotation_centre[0] = 10.0;
  EXPECT_EQ(app_dispatch_command(APP_CMD_LOAD_WORK, 0), 0);
  EXPECT_EQ(dialogs_run, std::vector<int32_t>{235});
  ASSERT_EQ(work_defined, 1);
  EXPECT_EQ(load_rotation_on, 0);
  const double turned_lo[3] = {2, -8, 2}, turned_hi[3] = {8, -2, 8};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(work().extent_min[k], turned_lo[k], 1e-9) << k;
    EXPECT_NEAR(work().extent_max[k], turned_hi[k], 1e-9) << k;
  }
  dialogs_run.clear();
  EXPECT_EQ(app_dispatch_command(APP_CMD_LOAD_WORK, 0), 0);
  EXPECT_TRUE(dialogs_run.empty());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(work().extent_min[k], 2.0) << k;
    EXPECT_EQ(work().extent_max[k], 8.0) << k;
  }
}

// Saves through the command give the writer's bytes: by the macro (DME, DMEZ, STL text and the two
// binary orders), by the automation's format code to an .STL path, by the menu's filter.
TEST_F(WorkFileCommand, SavesThroughTheCommandEqualTheWritersOutput) {
  make_work();
  struct Row {
    const char* line;      // macro line, or "" for the code below
    int32_t code;          // automation's format code with path
    const char* path;
    const char* reference; // the writer's output for comparison
    int32_t stl_kind;
  } rows[] = {{"SAVE_WORK m.dme", 0, "m.dme", "r.dme", 0},
              {"SAVE_WORK m.dmez", 0, "m.dmez", "r.dmez", 0},
              {"SAVE_WORK t.stl", 0, "t.stl", "rt.stl", 0},
              {"SAVE_WORK \"l.stl\",b", 0, "l.stl", "rl.stl", 1},
              {"SAVE_WORK b.stl,b2", 0, "b.stl", "rb.stl", 2},
              {"", 2, "c2.STL", "rc2.stl", 0},
              {"", 3, "c3.STL", "rc3.stl", 1},
              {"", 4, "c4.STL", "rc4.stl", 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    if (r.line[0] != '\0') {
      ASSERT_EQ(macro_execute_line(r.line), 1);
    } else {
      F.process_save_path = r.path;
      EXPECT_EQ(app_automation_command(CMD_SAVE_WORK, r.code), 1);
    }
    EXPECT_TRUE(automation_failure.empty()) << automation_failure;
    ASSERT_EQ(workfile_save_current_work(r.reference, r.stl_kind), 1);
    const std::string saved = read_file(r.path);
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(saved == read_file(r.reference));
  }
  EXPECT_EQ(read_file("c2.STL").substr(0, 5), "solid");
  EXPECT_NE(read_file("c3.STL"), read_file("c4.STL"));
  EXPECT_FALSE(fs::exists("tmp.dme"));
  EXPECT_TRUE(recorded_messages.empty());

  // The menu: the filter chosen decides the format, its extension is appended to a bare name.
  app_set_file_chooser(answer_chooser);
  struct Menu {
    int32_t filter;
    const char* typed;
    const char* written;
    const char* reference;
    int32_t stl_kind;
  } menus[] = {{1, "menu", "menu.DME", "rm.dme", 0},
               {2, "text", "text.STL", "rx.stl", 0},
               {3, "le.stl", "le.stl", "re.stl", 1},
               {4, "be", "be.STL", "rg.stl", 2},
               {1, "packed.dmez", "packed.dmez", "rp.dmez", 0}};
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.typed);
    chosen_path = path(m.typed);
    chosen_filter = m.filter;
    EXPECT_EQ(app_dispatch_command(APP_CMD_SAVE_WORK, 0), 0);
    ASSERT_EQ(workfile_save_current_work(m.reference, m.stl_kind), 1);
    const std::string saved = read_file(path(m.written));
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(saved == read_file(m.reference));
  }
  EXPECT_TRUE(recorded_messages.empty());
}

// Saver plug-in formats: automation codes 5-7 and the save dialog's saver entries hand the saver's
// PARAMETER export the save record with the path to write (an automated name without a folder in
// the DME folder); a saver that does not answer "saved", or a format without a saver, is reported.
// Without PARAMETER the saver counts as having saved.
TEST_F(WorkFileCommand, SaverPluginFormatsCallTheSaversParameterExport) {
  const fs::path plugins = folder.path() / "plugins";
  fs::create_directories(plugins);
  for (const auto& [base, built] : {std::pair<const char*, const char*>{"zosave", "saver_plugin"},
                                    {"zosave1", "saver_refuse"}, {"zosave2", "saver_no_parameter"}})
    fs::copy_file(fs::path(ZORVEK_TEST_PLUGIN_DIR) / (std::string(built) + ".so"), plugins / (std::string(base) + ".so"));
  plat_library_folder = plugins.string() + "/";
  plugin_load_all();
  plugin_init_all(1);
  ASSERT_EQ(plugin_table[PLUGIN_SAVER].count, 3);
  using Calls = void (*)(int32_t*, int32_t*);
  auto calls_of = [](int32_t slot) {
    auto query = reinterpret_cast<Calls>(plat_library_symbol(plugin_table[PLUGIN_SAVER].slot[slot].library,
                                                             "zotest_saver_calls"));
    int32_t count = -1, dialog_word = -2;
    if (query != nullptr) query(&count, &dialog_word);
    return std::pair<int32_t, int32_t>{count, dialog_word};
  };
  using PathOf = void (*)(char*, int32_t*);
  auto saver_path = [] {
    auto query = reinterpret_cast<PathOf>(plat_library_symbol(plugin_table[PLUGIN_SAVER].slot[0].library,
                                                              "zotest_saver_path"));
    char text[ZO_SAVE_PATH_SIZE] = {};
    int32_t capacity = sizeof text;
    if (query != nullptr) query(text, &capacity);
    return std::string(text);
  };
  const std::string kept_dme_folder = dme_folder;
  dme_folder = path("works");
  make_work();
  struct Row {
    int32_t code;
    int32_t result;
    int32_t slot_called;  // -1: no call to look for
  } rows[] = {{5, 1, 0}, {6, -1, 1}, {7, 1, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    recorded_messages.clear();
    automation_failure.clear();
    F.process_save_path = "by_saver.tsv";
    plugin_saver_record.result = 1;  // a stale answer never passes for this save
    EXPECT_EQ(app_automation_command(CMD_SAVE_WORK, r.code), r.result);
    EXPECT_EQ(automation_failure.empty(), r.result == 1) << automation_failure;
    EXPECT_EQ(recorded_messages.size(), r.result == 1 ? 0u : 1u);
    if (r.result != 1) {
      ASSERT_FALSE(recorded_messages.empty());
      EXPECT_NE(recorded_messages[0].find("Refusing saver"), std::string::npos) << recorded_messages[0];
    }
    if (r.slot_called >= 0) {
      EXPECT_EQ(calls_of(r.slot_called), (std::pair<int32_t, int32_t>{1, 0}));
    }
  }
  EXPECT_EQ(saver_path(), path("works") + "/by_saver.tsv");
  dme_folder = kept_dme_folder;

  // The save dialog lists the savers behind the four built-in formats; the first saver's entry
  // calls it with the dialog word set, which is cleared afterwards.
  const FileFilterList filters = app_save_dialog_filters(SAVE_KIND_WORK);
  ASSERT_EQ(filters.size(), 7u);
  EXPECT_EQ(filters[4].description, "Test saver");
  EXPECT_EQ(filters[4].patterns, "*.TSV");
  EXPECT_EQ(filters[5].description, "Refusing saver");
  app_set_file_chooser(answer_chooser);
  chosen_path = path("menu.tsv");
  chosen_filter = 5;
  recorded_messages.clear();
  EXPECT_EQ(app_dispatch_command(APP_CMD_SAVE_WORK, 0), 0);
  EXPECT_EQ(calls_of(0), (std::pair<int32_t, int32_t>{2, 1}));
  EXPECT_EQ(saver_path(), path("menu.tsv"));
  EXPECT_EQ(plugin_saver_record.from_dialog, 0);
  EXPECT_TRUE(recorded_messages.empty());

  // Without the savers the format is refused with a message.
  plugin_unload_all();
  plugin_reset_table();
  plat_library_folder.clear();
  automation_failure.clear();
  EXPECT_EQ(app_automation_command(CMD_SAVE_WORK, 5), -1);
  EXPECT_FALSE(automation_failure.empty());
  ASSERT_EQ(recorded_messages.size(), 1u);
  EXPECT_NE(recorded_messages[0].find("No saver plug-in"), std::string::npos) << recorded_messages[0];
}

// Failed saves are reported: a .DMF target, no work; in automation also as the step's failure.
TEST_F(WorkFileCommand, FailedSavesAreReported) {
  make_work();
  struct Row {
    bool work;
    const char* line;
    const char* file;
    const char* message;
  } rows[] = {{true, "SAVE_WORK x.dmf", "x.dmf", "DMF"}, {false, "SAVE_WORK y.dme", "y.dme", "no work"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    if (!r.work) {
      work_model_reset();
      work_defined = 0;
    }
    recorded_messages.clear();
    automation_failure.clear();
    ASSERT_EQ(macro_execute_line(r.line), 1);
    EXPECT_FALSE(fs::exists(r.file));
    EXPECT_FALSE(automation_failure.empty());
    ASSERT_EQ(recorded_messages.size(), 1u);
    EXPECT_NE(recorded_messages[0].find(r.message), std::string::npos) << recorded_messages[0];
  }
  // The menu without a work says so and opens no dialog.
  recorded_messages.clear();
  app_set_file_chooser(answer_chooser);
  chosen_path = path("never.dme");
  EXPECT_EQ(app_dispatch_command(APP_CMD_SAVE_WORK, 0), 0);
  EXPECT_FALSE(fs::exists(chosen_path));
  EXPECT_EQ(recorded_messages.size(), 1u);
}

}  // namespace work_file_command_test
