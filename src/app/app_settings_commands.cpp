// The definition-file, display and settings commands (see app_settings_commands.h).
#include "app/app_settings_commands.h"

#include <QApplication>
#include <QKeyEvent>

#include "app/app_file_dialogs.h"
#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_run.h"
#include "app/app_small_commands.h"
#include "app/app_sounds.h"
#include "app/definition_reads.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "app/view_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "nc/comment_tools.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/plugin_slots.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/status_texts.h"
#include "simulation/worker_state.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/mouse_navigation.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

#ifdef ZORVEK_HOME_PAGE
std::string app_home_page = ZORVEK_HOME_PAGE;
#else
std::string app_home_page;
#endif
// Set by offset_table_command just before it runs dialog 234: 0 for command 32841, 1 for 32842.
int32_t app_offset_dialog_mode = 0;

namespace {

constexpr int32_t CMD_TOOL_TABLE = 32781;
constexpr int32_t CMD_CONTROLLER = 32782;
constexpr int32_t CMD_MACHINE = 32783;
constexpr int32_t CMD_NC_TOOL_PLUGIN = 32931;

void update_checks() { app_update_menu_checks(main_menu); }

// Without an installed runner the result is 0, so callers that test for 1 skip their follow-up
// work as if the dialog had not been accepted.
int32_t run_dialog(int32_t template_id) { return app_dialog_runner != nullptr ? app_dialog_runner(template_id) : 0; }

// The count is tested first, so the current index is used only when a work is defined; a work
// whose nx is 0 counts as none.
bool have_work() { return work_defined > 0 && work_models[current_work_index].nx != 0; }

// Callers put the normal cursor back themselves with app_set_mode_cursor once their work is done.
void wait_cursor() {
  if (cursor_handles[CURSOR_WAIT] != nullptr) app_set_cursor(cursor_handles[CURSOR_WAIT]);
}

void raise_window() {
  if (main_window != nullptr && !silent_mode) {
    main_window->raise();
    main_window->activateWindow();
  }
}

void update_main_window() {
  if (main_window != nullptr && !silent_mode) main_window->update();
}

// The view area of the main window is drawn again (the view is its child).
void redraw_view_area() {
  view_changed = 1;
  if (main_window != nullptr && !silent_mode) main_window->update();
  if (view_window != nullptr) view_window->update();
}

// Unlike redraw_view_area, this leaves the main window alone and asks only the view to draw again.
void redraw_view_window() {
  view_changed = 1;
  if (view_window != nullptr) view_window->update();
}

void repaint_tool_display() {
  if (tool_display_visible && tool_display_window != nullptr) tool_display_window->update();
}

void work_set_sound() {
  if (sound_enabled) app_play_sound(SOUND_WORKSET, PLAT_SOUND_ASYNC);
}

// The open dialog of a definition-file kind into path; 1 chosen, 0 cancelled.
int32_t choose(int32_t kind, std::string& folder, std::string& path) {
  std::string chosen;
  if (app_open_file_dialog(main_window, kind, folder, chosen) != 1) return 0;
  // The path is written only after a file was chosen, so a cancelled dialog leaves the name of the
  // current file in place.
  path = chosen;
  return 1;
}

// The menu's three definition-file commands: the open dialog (or, with preset_file_pending, the
// stored path of a dropped file), then the one read that every way in takes, with its repaint.
void tool_table_command() {
  if (preset_file_pending) {
    raise_window();
  } else if (choose(OPEN_KIND_TOOL_TABLE, tool_table_folder, tool_table_path) != 1) {
    // Cancelled: the window is drawn again all the same.
    update_main_window();
    return;
  }
  // Cleared before the read, so the preset path serves this one command and the next one opens its
  // dialog unless the flag is set again.
  preset_file_pending = 0;
  app_read_definition_file(DEFINITION_TOOL_TABLE);
  if (sound_enabled) app_play_sound(SOUND_TOOLCHG, PLAT_SOUND_ASYNC);
}

void controller_command() {
  // A preset path skips the dialog and only brings the window forward. A cancelled dialog returns
  // here, before the read and the sound, and the file in force stays.
  if (preset_file_pending) raise_window();
  else if (choose(OPEN_KIND_CONTROLLER, controller_table_folder, controller_file_path) != 1) return;
  preset_file_pending = 0;
  app_read_definition_file(DEFINITION_CONTROLLER);
  work_set_sound();
}

void machine_command() {
  if (preset_file_pending) raise_window();
  else if (choose(OPEN_KIND_MACHINE, machine_table_folder, machine_file_path) != 1) return;
  preset_file_pending = 0;
  app_read_definition_file(DEFINITION_MACHINE);
  work_set_sound();
}

void tool_display_command() {
  tool_display_visible = tool_display_visible != 0 ? 0 : 1;
  app_show_docked_windows();
  update_checks();
}

void nc_tool_plugin_command() {
  // Without the plug-in loaded the command changes neither flag, so the switch can't be turned on
  // with nothing behind it.
  if (!nc_tool_plugin_loaded) return;
  nc_tool_plugin_enabled = nc_tool_plugin_enabled != 0 ? 0 : 1;
  // Both flags are kept equal here; one that is changed alone would leave the two out of step
  // until the next toggle.
  nccom_plugin_enabled = nc_tool_plugin_enabled;
  update_checks();
  if (nc_tool_plugin_enabled) {
    // Switched on, the tools are defined through the plug-in; switched off, the tool table is read
    // again and the title follows. Either way the tool display is repainted last, from the new
    // tools.
    nc_plugin_define_tool_from_file();
  } else {
    ttl_read_tool_table();
    preset_file_pending = 0;
    sim_update_main_title();
  }
  repaint_tool_display();
}

// Every display block of the current level is rebuilt and the view redrawn.
void rebuild_work_lists() {
  WorkModel& work = work_models[current_work_index];
  // The null test sits in the loop condition, so a work without a block_changed array marks
  // nothing and the remaining steps still run.
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  work_line_index_invalidate(work);
  // The level is checked against both ends before it is used as an index: a negative level or one
  // past the list raises no flag.
  if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
    view_raise_dirty(work_list_dirty[static_cast<size_t>(work.current_level)]);
  redraw_view_window();
}

void mesh_mode_command() {
  wait_cursor();
  // Steps through the modes 0 to 5 and wraps: 4 becomes 5, and 5 becomes 0 because 5 + 1 reaches
  // 6.
  mesh_mode = mesh_mode + 1 >= 6 ? 0 : mesh_mode + 1;
  // The mode changes even without a work; only the rebuilding of the lists needs one.
  if (have_work()) rebuild_work_lists();
  update_checks();
  app_set_mode_cursor();
}

void optimize_drawing_command() {
  optimize_drawing = optimize_drawing != 0 ? 0 : 1;
  // The wait cursor and the redraw are skipped without a work, but the switch has already changed
  // and its check mark is updated below.
  if (have_work()) {
    wait_cursor();
    redraw_view_area();
    app_set_mode_cursor();
  }
  update_checks();
}

void sound_command() {
  sound_enabled = sound_enabled != 0 ? 0 : 1;
  // Sounds are loaded each time the switch goes on, and switching it off also stops a sound that
  // is still playing.
  if (sound_enabled) app_load_sounds();
  else plat_stop_sound();
  update_checks();
}

void path_points_command() {
  // The worker reads the switch while it draws the path: never changed under a run.
  if (run_mode.load() != 0) return;
  construction_points = construction_points != 0 ? 0 : 1;
  update_checks();
  // Each path has its own dirty flag, raised only while that path is displayed.
  if (path_display != 0) view_raise_dirty(tool_path_list_dirty);
  if (path_display_linear != 0) view_raise_dirty(second_path_list_dirty);
  redraw_view_window();
}

void refresh_colour_tables() {
  // The colour settings are carried into the machine colours, the tool colours and the pen sets,
  // so this has to come before the redraw in after_view_dialog.
  app_update_machine_colours();
  app_update_tool_colours();
  app_create_pen_sets();
}

void after_view_dialog() {
  redraw_view_area();
  app_set_mode_cursor();
  work_set_sound();
}

// A run (or its clean-up) is on: the worker reads the offset tables, so neither offset dialog
// opens, whether the command comes from the menu, a panel button, a key or a macro.
bool run_on() { return run_mode.load() != 0 || abort_cleanup_active != 0 || sim_thread_running(THREAD_WORKER) != 0; }

void offset_table_command(int32_t id) {
  if (run_on()) return;
  // Both commands share dialog 234, so the mode has to be set before the dialog runs.
  app_offset_dialog_mode = id == 32841 ? 0 : 1;
  run_dialog(234);
  if (main_window != nullptr) {
    // The buttons are rebuilt whatever the dialog returned, so a cancelled dialog refreshes them
    // too.
    panel_build_buttons();
    app_panel_flush();
  }
}

void workpiece_command() {
  if (run_on()) return;
  if (run_dialog(263) == 1) {
    // The position is recalculated first, because the panel rows built below show it in the new
    // system. The single flush at the end covers these rows and the buttons.
    sim_update_current_position();
    // The panel shows the positions, the measured point and the work extent in the new system.
    if (main_window != nullptr) {
      panel_build_axis_positions();
      panel_build_point_row();
      panel_build_work_extent();
    }
    redraw_view_window();
  }
  if (main_window != nullptr) {
    panel_build_buttons();
    app_panel_flush();
  }
}

void stop_mode_command(int32_t id) {
  // The five command ids are consecutive, so the offset from the first is the mode: 32853 gives 0
  // and 32857 gives 4. Renumbering them would break this.
  block_stop_mode = id - 32853;
  if (main_window != nullptr) {
    panel_build_stop_mode();
    app_panel_flush();
  }
  update_checks();
}

void tcp_command(int32_t id) {
  // Commands 32897 to 32899 give the modes 0 to 2, and the choice becomes the default as well. The
  // position is updated after the mode, and the status bar after the position.
  tcp_mode = id - 32897;
  tcp_mode_default = tcp_mode;
  sim_update_current_position();
  sim_update_status_bar();
  update_checks();
  update_main_window();
}

// Works on the caller's flag by reference; a nonzero value becomes 0, and 0 becomes 1.
void toggle(int32_t& flag) {
  flag = flag != 0 ? 0 : 1;
  update_checks();
}

}  // namespace

// This list repeats the case labels of app_settings_command; an id added to one has to be added to
// the other, or the two disagree on which commands belong here.
int32_t app_is_settings_command(int32_t id) {
  switch (id) {
    case CMD_TOOL_TABLE: case CMD_CONTROLLER: case CMD_MACHINE: case 32816: case CMD_NC_TOOL_PLUGIN: case 32872:
    case 32879: case 32779: case 32819: case 32900: case 32794: case 32800: case 32812: case 32821: case 32828:
    case 32841: case 32842: case 32884: case 32852: case 32853: case 32854: case 32855: case 32856: case 32857:
    case 32894: case 32912: case 32897: case 32898: case 32899: case 32901: case 32902: case 32908: case 32907:
    case 32883:
      return 1;
    default:
      return 0;
  }
}

// The result is 0 for each id, also for a cancelled dialog or an unknown command, so it tells the
// caller nothing about success.
int32_t app_settings_command(int32_t id) {
  switch (id) {
    case CMD_TOOL_TABLE: tool_table_command(); break;
    case CMD_CONTROLLER: controller_command(); break;
    case CMD_MACHINE: machine_command(); break;
    case 32816: tool_display_command(); break;
    case CMD_NC_TOOL_PLUGIN: nc_tool_plugin_command(); break;
    case 32872: mesh_mode_command(); break;
    case 32879: optimize_drawing_command(); break;
    case 32779: case 32819:  // colours, discoloration region
      // Command 32779 opens dialog 218 and 32819 opens 217; a result other than 1 skips the table
      // refresh, the redraw and the sound.
      if (run_dialog(id == 32779 ? 218 : 217) == 1) {
        // Changed colours reach the RGBA tables with their groups' alphas.
        if (id == 32779) refresh_colour_tables();
        after_view_dialog();
      }
      break;
    case 32900:  // display on, off and translucency
      if (run_dialog(279) == 1) {
        wait_cursor();
        after_view_dialog();
      }
      break;
    case 32794: sound_command(); break;
    case 32800: path_points_command(); break;
    case 32812: run_dialog(162); break;
    case 32821:
      // With an empty address the command does nothing.
      if (!app_home_page.empty()) plat_shell_open(app_home_page);
      break;
    case 32828:
      // Tests for 1 rather than for nonzero, so a value such as 2 turns into 1 and not into 0.
      coordinate_axes_display = coordinate_axes_display != 1 ? 1 : 0;
      update_checks();
      redraw_view_area();
      break;
    case 32841: case 32842: offset_table_command(id); break;
    case 32884: workpiece_command(); break;
    case 32852: run_dialog(236); break;
    case 32853: case 32854: case 32855: case 32856: case 32857: stop_mode_command(id); break;
    case 32894:
      // The title is rebuilt only when the dialog was accepted.
      if (run_dialog(272) == 1) sim_update_main_title();
      break;
    case 32912:
      if (run_dialog(287) == 1) {
        // The wait cursor is shown only after the dialog has closed, while the models load, and
        // the mode cursor follows.
        wait_cursor();
        part_load_needed_models();
        app_set_mode_cursor();
      }
      break;
    case 32897: case 32898: case 32899: tcp_command(id); break;
    case 32901:
      // The flag changes before the redraw is requested, so the next frame is drawn with the new
      // projection.
      toggle(perspective_view);
      redraw_view_area();
      break;
    case 32902: toggle(real_rotation); break;
    case 32908: toggle(real_rapid); break;
    case 32907: run_dialog(284); break;
    case 32883:  // the T key of the main window
      if (main_window != nullptr) {
        // Allocated on the heap because postEvent takes ownership and Qt deletes the event after
        // delivery. The key is handled later by the event loop, not before this command returns.
        QKeyEvent* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("T"));
        QApplication::postEvent(main_window, press);
      }
      break;
    default:
      break;
  }
  return 0;
}
