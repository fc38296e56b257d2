// The batch path without a display: an unattended run of what the command line asks for (the
// automation carried out on the main thread, no widgets), or, with nothing asked, the check of the
// definition files and the cutting kernel with a straight pass of the current tool. Main thread;
// the work lives for the call.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/app_automation.h"
#include "platform/memory_reuse.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/automation.h"
#include "simulation/command_line.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace {

// Values outside 1 to 3, zero included, count as a machine without rotary axes.
const char* rotary_type_name(int32_t type) {
  switch (type) {
    case 1: return "HEAD";
    case 2: return "TABLE";
    case 3: return "MIX";
    default: return "NONE (3 axes)";
  }
}

// Shared by the check, which prints the text on standard output, and by app_run_batch_job, which
// puts it in its error message.
const char* load_result_text(int32_t rc) {
  switch (rc) {
    case DEF_OK: return "all files read";
    case DEF_ERR_SETTINGS: return "settings file not found: defaults in force";
    case DEF_ERR_TOOL_TABLE: return "tool table could not be read";
    case DEF_ERR_CONTROLLER: return "controller file could not be read";
    case DEF_ERR_MACHINE: return "machine file could not be read";
    default: return "unknown result";
  }
}

// First defined magazine entry (the initial tool when the table names none).
int32_t first_defined_tool() {
  // Entry 0 is never looked at, because 0 is the answer for "none". Both limits apply: with
  // max_magazine 20 and tool_table_entry_count 10, entries 1 to 9 are searched.
  for (int32_t n = 1; n <= max_magazine && n < tool_table_entry_count; ++n)
    if (tool_entries[n].defined) return n;
  return 0;
}

}  // namespace

// Goes from definitions to tool, stock, test pass and release, reporting each stage on standard
// output. The exit code is 0 only when the definitions loaded with DEF_OK. A missing settings file
// still lets the pass run on the defaults, but the result is then 1.
int app_run_batch_check(const std::string& settings_path) {
  std::printf("zorvek: CNC machining simulator and NC-program verifier\n");

  const int32_t load_rc = def_load_definitions(settings_path);
  std::printf("Definitions (%s): %s\n", settings_path.c_str(), load_result_text(load_rc));
  std::printf("  tool table  %s\n", tool_table_path.c_str());
  std::printf("  controller  %s (dialect %d, %d units per mm)\n", controller_file_path.c_str(),
              controller_dialect, length_unit_divisor);
  std::printf("  machine     %s (%s, rotary type %s)\n", machine_file_path.c_str(), machine_name,
              rotary_type_name(rotary_type));

  // Loading may leave no current tool. The first defined entry then stands in, and the check ends
  // early only if there is none.
  if (!current_tool.defined) {
    const int32_t n = first_defined_tool();
    if (n > 0) tool_select_current(n, work_pitch);
  }
  if (!current_tool.defined) {
    std::printf("No tool is defined in the tool table; nothing to cut.\n");
    return load_rc == DEF_OK ? 0 : 1;
  }
  std::printf("  tool        magazine %d, type %d, D %.3f, length %.3f\n", current_tool_number,
              current_tool.type, current_tool.diameter, current_tool.length);

  // The block stock of the settings file.
  const double pitch = work_pitch > 0.0 ? work_pitch : 1.0;
  // Corner order is minimum x, y, z and then maximum x, y, z, so box[3] - box[0] is the length
  // along X and box[5] the top face.
  const double box[6] = {stock_min_corner[0], stock_min_corner[1], stock_min_corner[2],
                         stock_max_corner[0], stock_max_corner[1], stock_max_corner[2]};
  WorkModel& work = work_models[0];
  // At least one level is asked for even when the settings give zero or less, and the count is set
  // before the work is created.
  work.level_count = undo_level_count > 0 ? undo_level_count : 1;
  const int32_t create_rc = work_create_box(work, box, pitch);
  if (create_rc < 0) {
    std::printf("The stock (%g,%g,%g)-(%g,%g,%g) at pitch %g could not be built (code %d).\n", box[0], box[1],
                box[2], box[3], box[4], box[5], pitch, create_rc);
    return 1;
  }
  work_defined = 1;
  // Squared from the local pitch, not from work_pitch: with work_pitch 0 the fallback 1.0 is what
  // the grid was built with.
  work_pitch_squared = pitch * pitch;
  work_bind_grid_views(work);
  work_alloc_tool_dexels(work);
  std::printf("Stock: block (%g,%g,%g)-(%g,%g,%g), pitch %g, %d x %d x %d lines\n", box[0], box[1], box[2],
              box[3], box[4], box[5], pitch, work.nx, work.ny, work.nz);

  // A straight pass along X through the middle of the block, 2 mm deep, one step per pitch.
  const double radius = current_tool.diameter / 2.0;
  // The Y middle of the block, with the tip 2 mm below the top face. The tool axis points along
  // +Z.
  const double y = (box[1] + box[4]) / 2.0, z = box[5] - 2.0;
  // The pass starts and ends one pitch beyond the point where the tool's edge meets the block, so
  // entry and exit are both cut in full. A block from X 0 to 100 with D 10 and pitch 1 gives x0 =
  // -6 and x1 = 106.
  const double x0 = box[0] - radius - pitch, x1 = box[3] + radius + pitch;
  const double axis[3] = {0.0, 0.0, 1.0};
  // Rounded up, so no step is longer than the pitch. The run-in and run-out alone measure two
  // pitches, which keeps the divisor in the loop above zero. In the example above there are 112
  // steps.
  const int64_t steps = static_cast<int64_t>(std::ceil((x1 - x0) / pitch));
  double removed = 0.0;
  cut_end_values[0] = cut_end_values[1] = 1;
  motion_kind = 1;
  const auto start = std::chrono::steady_clock::now();
  // Both ends are included, so 112 steps make 113 tool positions, the number printed below. Each
  // position is computed from i and not by adding up, so rounding errors do not build up along the
  // pass.
  for (int64_t i = 0; i <= steps; ++i) {
    const double tip[3] = {x0 + (x1 - x0) * static_cast<double>(i) / static_cast<double>(steps), y, z};
    // Zeroed before each cut so that the sum takes in this position's volume alone.
    step_removed_volume = 0.0;
    work_cut_step(work, tip, axis);
    removed += step_removed_volume;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Diameter times depth times block length: D 10 over 100 mm gives 2000 mm3. It assumes a
  // flat-bottomed tool cutting at full width, so a rounded tip removes less.
  const double expected = current_tool.diameter * 2.0 * (box[3] - box[0]);
  std::printf("Test pass: %lld steps in %.3f s, removed %.1f mm3 (a flat slot would remove %.1f mm3)\n",
              static_cast<long long>(steps + 1), seconds, removed, expected);

  std::printf("To run an NC program without a window, name it on the command line with a run mode "
              "(-X1 to -X6).\n");
  // The tool dexels were allocated for this work, so they go first. work_defined is cleared last,
  // as the work lives only for this call.
  work_free_tool_dexels();
  work_free(work);
  work_defined = 0;
  return load_rc == DEF_OK ? 0 : 1;
}

// Arguments are read before any file is opened, so a bad command line ends with its own exit code.
// Without an automation request the call becomes app_run_batch_check. Otherwise definitions,
// command-line values, tool and run follow in that order.
int app_run_batch_job(int argc, char** argv) {
  plat_keep_freed_memory();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> args;
  // Starts at 1 to leave out the program name. A null argv or a null entry is passed over, since a
  // std::string cannot be built from a null pointer.
  for (int i = 1; i < argc && argv != nullptr; ++i)
    if (argv[i] != nullptr) args.emplace_back(argv[i]);
  set_command_line_text(argc, argv);
  if (macro_parse_arguments(args) != CMDLINE_OK) {
    std::fprintf(stderr, "zorvek: %s\n", command_line_error.c_str());
    return APP_EXIT_BAD_COMMAND_LINE;
  }
  if (!command_line_flags.automation_requested) return app_run_batch_check(command_line_flags.settings_file_name);

  // An unattended run: the definition files, then the requested steps without a window.
  const int32_t load_rc = def_load_definitions(command_line_flags.settings_file_name);
  // A missing settings file is accepted only if the user did not name one, and the defaults then
  // apply. A named file that is missing, or any other load error, ends the run before automation
  // starts.
  if (load_rc != DEF_OK && (load_rc != DEF_ERR_SETTINGS || command_line_flags.settings_file_given)) {
    std::fprintf(stderr, "zorvek: %s (%s)\n", load_result_text(load_rc),
                 load_rc == DEF_ERR_SETTINGS        ? command_line_flags.settings_file_name.c_str()
                 : load_rc == DEF_ERR_TOOL_TABLE    ? tool_table_path.c_str()
                 : load_rc == DEF_ERR_CONTROLLER    ? controller_file_path.c_str()
                                                    : machine_file_path.c_str());
    return APP_EXIT_AUTOMATION_FAILED;
  }
  // Comes after the definition files, so that values from the command line are applied on top of
  // theirs. The tool fallback below then uses the resulting work_pitch.
  app_apply_command_line_values();
  if (!current_tool.defined) {
    const int32_t n = first_defined_tool();
    if (n > 0) tool_select_current(n, work_pitch);
  }
  // Cleared before the start-up time is stored, as a later reset would wipe it. That time covers
  // argument reading, definitions and tool choice.
  unattended_measures = UnattendedMeasures{};
  unattended_measures.startup_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int rc = app_run_unattended();
  // Taken before the summary is printed, so that the summary can show it.
  unattended_measures.total_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  app_print_unattended_summary(stdout);
  // The reason goes to the error stream, which keeps standard output to the summary.
  if (rc != 0 && !automation_failure.empty()) std::fprintf(stderr, "zorvek: %s\n", automation_failure.c_str());
  return rc;
}
