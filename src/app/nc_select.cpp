// NC program selection and the optimum stock (see nc_select.h).
#include "app/nc_select.h"
#include "app/work_size_message.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/app_file_dialogs.h"
#include "app/app_files.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_run.h"
#include "app/app_sounds.h"
#include "app/app_unattended_messages.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "app/view_widget.h"
#include "app/work_replace.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "nc/comment_tools.h"
#include "nc/data_check.h"
#include "nc/nc_errors.h"
#include "nc/program_content_check.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "nc/stock_clearance.h"
#include "platform/profile.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/plugin_exports.h"
#include "run/program_index.h"
#include "run/run_state.h"
#include "simulation/alarm_messages.h"
#include "simulation/auto_pitch.h"
#include "simulation/automation.h"
#include "simulation/automation_log.h"
#include "simulation/path_replay.h"
#include "run/editor_line.h"
#include "simulation/plugin_slots.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/fit_top_lines.h"
#include "simulation/status_texts.h"
#include "simulation/worker_state.h"
#include "view/display_lists.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"
#include "definitions/machine_records.h"
#include "simulation/editor_link.h"

int32_t nc_program_selected = 0;
int32_t preset_file_pending = 0;
int32_t drop_loaded_work = 0;
int32_t optimum_stock_cells[2] = {0, 0};

namespace {

// 1 while app_select_nc_program runs a command for a path the command line or a macro named (the
// command line's select-NC flag as this command sees it).
int32_t path_given = 0;

// The title of the box app_ask_yes_no is showing.
std::string question_title;

int32_t box_question(const std::string& caption, const std::string& text) {
  if (QApplication::instance() == nullptr) return 1;
  QMessageBox box(QMessageBox::Question, QString::fromStdString(question_title.empty() ? caption : question_title),
                  QString::fromStdString(caption), QMessageBox::Yes | QMessageBox::No, main_window);
  box.setInformativeText(QString::fromStdString(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec() == QMessageBox::Yes ? 1 : 0;
}

AppQuestionHandler question_handler = box_question;

const char* pick(const char* en, const char* ja) { return ui_english ? en : ja; }

bool batch_run() { return automation_run_mode >= 5 || command_line_flags.verify_report_mode >= 5; }

void log_line(const std::string& line) {
  macro_open_log();
  macro_write_log_line(line.c_str());
  macro_close_log();
}

bool readable(const std::string& path) {
  FILE* f = app_open_file(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool set_nc_path(const std::string& path) {
  if (path.empty() || path.size() >= sizeof nc_file_path) return false;
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
  return true;
}

// 2a: the first reader plug-in whose suffixes end the path, else the file is read directly.
void choose_reader() {
  reader_plugin_index = -1;
  for (int32_t i = 0; i < PLUGIN_READER_MAX; ++i) {
    if (app_match_extension_list(plugin_reader_libraries[i], nc_file_path, plugin_reader_suffixes[i])) {
      reader_plugin_index = i;
      break;
    }
  }
}

// 2c, 2d: the program file named on the command line or by a macro. 1 found, 0 not (the command
// then ends with result 1).
int32_t find_program_file() {
  std::string resolved;
  cfg_resolve_data_path(nc_folder_setting, nc_file_path, resolved);
  if (resolved.empty()) resolved = nc_file_path;
  std::string found;
  bool program_side = false;
  if (reader_plugin_index >= 0 || readable(resolved)) {
    found = resolved;
  } else if (readable(resolved + ".NC")) {
    found = resolved + ".NC";
  } else {
    const std::string side = plat_program_folder() + std::string(nc_file_path);
    if (readable(side)) found = side;
    else if (readable(side + ".NC")) found = side + ".NC";
    program_side = !found.empty();
  }
  if (!found.empty() && program_side) {
    if (app_ask_yes_no("Is the one of the program side folder acceptable?", "プログラム側ディレクトリのものでもよいですか？",
                       found, "Select NC Data", "NCデータ選択") != 1) {
      automation_run_mode = 0;
      preset_file_pending = 0;
      return 0;
    }
  }
  if (!found.empty()) {
    if (!set_nc_path(found)) {
      plat_show_message(PLAT_MESSAGE_ERROR, "NC data", "NCデータ", ("The NC path is too long: " + found).c_str(),
                        ("NCデータのパスが長すぎます: " + found).c_str());
      automation_run_mode = 0;
      preset_file_pending = 0;
      return 0;
    }
    return 1;
  }
  nc_error_code = 101;
  if (!batch_run()) {
    plat_show_message(PLAT_MESSAGE_ERROR, "The NC data does not exist.", "NCデータが存在しません", nc_file_path,
                      nc_file_path);
  } else {
    log_line(std::string(nc_file_path) + pick(" - The NC data does not exist.\n", " - NCデータが存在しません\n"));
    macro_note_failure(std::string("The NC program ") + nc_file_path + " does not exist.");
    // The window closes once, by its own road; an unattended run's automation closes it itself.
    if (main_window != nullptr && automation_host.send_command == nullptr) main_window->close();
  }
  automation_run_mode = 0;
  preset_file_pending = 0;
  return 0;
}

// Step 4: the per-program state, also after a cancelled dialog.
void reset_program_state() {
  panel_block_line = 0;
  panel_block_text[0] = '\0';
  ui_block_state = 1;
  ui_block_line = 0;
  ui_block_text[0] = '\0';
  ui_block_level = BlockLevel{};
  nc_line_number = 0;
  if (tool_from_comment) {
    tool_from_comment = 0;
    if (holder_profiles != nullptr) holder_profiles[0].defined = 0;
    if (tool_length_entries != nullptr) tool_length_entries[0].kind = 0;
    ttl_read_tool_table();
    // The tool of the table is drawn again in the spindle, as after any read of the table.
    view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD]);
    view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD1]);
    view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD2]);
    view_raise_dirty(tool_lists_dirty);
    if (tool_display_window != nullptr && tool_display_window->isVisible()) tool_display_window->update();
  }
  file_tool_defined = 0;
  whole_file_status = 0;
  tool_forget_range_warnings();  // the new program's tool numbers are reported afresh
  if (nc_tool_plugin_loaded) nc_plugin_define_tool_from_file();
  path_display = 0;
  path_display_linear = 0;
  tool_path_list_dirty.store(0);
  second_path_list_dirty.store(0);
  // The next path display records the new program's write time afresh.
  nc_file_write_time = 0;
  if (main_menu != nullptr) app_update_menu_checks(main_menu);
  // The view draws without the old program's path (and with the table's tool) at once: the GL view
  // is drawn again only when asked itself, never by a repaint of the window around it.
  view_changed = 1;
  if (view_window != nullptr && !silent_mode) view_window->update();
}

void report_data_check_error() {
  const int32_t code = 100 + nc_error_code;
  if (!batch_run()) {
    // The status bar no longer tells the last run's result: it names the refusal, as the box does.
    sim_show_check_refusal("No stock fitted", "最適素材は定義されません");
    app_apply_status_display();
    return;
  }
  macro_log_refusal(nc_file_path, code);
}

// The worker reads the program and the work while a run is on.
bool refused_during_run() {
  if (run_mode == 0 && abort_cleanup_active == 0) return false;
  plat_show_message(PLAT_MESSAGE_WARNING, "NC data", "NCデータ", "The NC program cannot be changed while a run is on.",
                    "加工中はNCデータを変更できません。");
  preset_file_pending = 0;
  return true;
}

bool extents_set(const double* mn, const double* mx) { return mn[0] <= mx[0] && mn[1] <= mx[1]; }

// "Memory over!", with the size the stock would need and why it was not made when it was refused
// for its size; a batch run writes it to its log too.
void refuse_stock_size() {
  const std::string en = app_memory_over_text(true), ja = app_memory_over_text(false);
  plat_show_message(PLAT_MESSAGE_ERROR, "Data size error", "データサイズエラー", en.c_str(), ja.c_str());
  if (batch_run()) log_line(std::string(nc_file_path) + " - " + pick(en.c_str(), ja.c_str()) + "\n");
}

// The top of a block over mn..mx in X and Y: want, lowered to the lowest point at which a rapid
// of the program passes over the block, but not below floor (the highest cut) for that.
// rapid_line takes the line of the rapid that lowered it (0 when none did).
double top_below_rapids(const double* mn, const double* mx, double want, double floor, int32_t& rapid_line) {
  int32_t line = 0;
  const double lowest = nc_lowest_rapid_over(mn, mx, &line);
  const double top = std::min(want, std::max(lowest, floor));
  rapid_line = top < want ? line : 0;
  return top;
}

}  // namespace

AppQuestionHandler app_set_question_handler(AppQuestionHandler handler) {
  AppQuestionHandler previous = question_handler;
  question_handler = handler != nullptr ? handler : box_question;
  return previous;
}

int32_t app_ask_yes_no(const char* caption_en, const char* caption_ja, const std::string& text, const char* title_en,
                       const char* title_ja) {
  const std::string caption = pick(caption_en, caption_ja);
  if (batch_run() || silent_mode || app_window_run_unattended()) {
    // Nobody is there to answer: the run goes on as if yes was chosen, and says so in its log.
    app_log_unattended_message(caption, text, "yes", "はい");
    return 1;
  }
  question_title = pick(title_en != nullptr ? title_en : "", title_ja != nullptr ? title_ja : "");
  const int32_t answer = question_handler(caption, text);
  question_title.clear();
  return answer;
}

int32_t app_select_nc_command(int32_t id) {
  const bool fit = id == APP_CMD_SELECT_NC_FIT_STOCK;
  if (refused_during_run()) return 1;
  // 1. The file name of the dialog.
  const std::string file_buffer = ini_path.empty() ? std::string("*.NC")
                                                   : plat_profile_read_string(ini_path, "NCdata", "Target_NCfile", "*.NC");
  // A path named by the command line, a macro or a drop comes through app_select_nc_program.
  const bool given = path_given != 0 || preset_file_pending != 0;
  bool chosen = false;
  if (given) {
    choose_reader();
    if (preset_file_pending == 1) {
      if (main_window != nullptr) {
        main_window->raise();
        main_window->activateWindow();
      }
    } else if (find_program_file() != 1) {
      return 1;
    } else {
      choose_reader();
    }
  } else {
    std::string folder = nc_folder_setting;
    std::string path = file_buffer;
    if (app_open_nc_dialog(main_window, folder, path) == 1) {
      if (set_nc_path(path)) {
        nc_folder_setting = folder;
        choose_reader();
        chosen = true;
      } else {
        plat_show_message(PLAT_MESSAGE_ERROR, "NC data", "NCデータ", ("The NC path is too long: " + path).c_str(),
                          ("NCデータのパスが長すぎます: " + path).c_str());
      }
    }
  }
  // 4. Always, also after a cancelled dialog.
  reset_program_state();
  // 5.
  if (!chosen && !given) return 0;
  // A file with no block the interpreter reads (a binary file, an STL mesh, plain text) is refused
  // before anything is enabled: running it would end silently with nothing cut.
  if (reader_plugin_index < 0 && nc_file_has_blocks(nc_file_path) == 0) {
    const std::string path = nc_file_path;
    nc_file_path[0] = '\0';
    nc_program_selected = 0;
    preset_file_pending = 0;
    if (main_menu != nullptr) app_enable_program_menus(main_menu, 0);
    if (!silent_mode) sim_update_main_title();
    if (batch_run()) {
      log_line(path + pick(" - The file holds no NC block.\n", " - NCブロックのないファイルです\n"));
      macro_note_failure("The file " + path + " holds no NC block.");
    } else {
      plat_show_message(PLAT_MESSAGE_ERROR, "NC data", "NCデータ",
                        ("The file holds no NC block and cannot be run as an NC program:\n" + path).c_str(),
                        ("NCブロックのないファイルはNCデータとして実行できません:\n" + path).c_str());
    }
    return 1;
  }
  // 6.
  nc_error_code = 0;
  // No run of this program yet: its report reads it in the offset in force.
  run_start_offset_index = -1;
  if (main_menu != nullptr) app_enable_program_menus(main_menu, 1);
  preset_file_pending = 0;
  nc_program_selected = nc_program_selected != 0 ? 2 : 1;
  // 7.
  if (!silent_mode) {
    sim_update_main_title();
    panel_block_state = 1;
    // The panel's block line and the title name the program at once, not at the run's first poll.
    panel_block_display_state = 1;
    panel_build_block_line();
    app_panel_flush();
    app_apply_status_display();
    if (main_window != nullptr && main_window->centralWidget() != nullptr) main_window->centralWidget()->update();
  }
  // 8. A program kept in memory is read again.
  if (run_type_memory) {
    nc_program_file_time = 0;
    nc_load_and_index_program();
  }
  // 9.
  if (fit) app_fit_stock_to_program();
  // 10.
  if (!silent_mode && editor_open_on_select) app_edit_nc_command();
  return 0;
}

int32_t app_select_nc_program(const std::string& path, int32_t from_drop, int32_t fit_stock) {
  if (refused_during_run()) return 1;
  if (!set_nc_path(path)) {
    plat_show_message(PLAT_MESSAGE_ERROR, "NC data", "NCデータ",
                      path.empty() ? "No NC program was named." : ("The NC path is too long: " + path).c_str(),
                      path.empty() ? "NCデータが指定されていません。" : ("NCデータのパスが長すぎます: " + path).c_str());
    return -1;
  }
  if (from_drop) preset_file_pending = 1;
  else path_given = 1;
  const int32_t rc = app_select_nc_command(fit_stock ? APP_CMD_SELECT_NC_FIT_STOCK : APP_CMD_SELECT_NC);
  path_given = 0;
  return rc;
}

int32_t app_edit_nc_command() {
  if (nc_program_selected <= 0 || reader_plugin_index >= 0) return 0;
  return editor_open_file(0);
}

int32_t app_fit_stock_to_program() {
  if (command_line_flags.load_work_requested || drop_loaded_work) return 0;
  // 1.
  if (work_defined >= 1) {
    const int32_t yes = app_ask_yes_no("Do you update the work?", "被切削材を更新してよいですね？", nc_file_path,
                                       "Select and Define Optimum Work", "選択して最適被切削材定義");
    loaded_work_path.clear();
    if (yes != 1) return 0;
  }
  // 2. The data check over the whole program (every move: the rapid extents are needed too).
  if (automation_run_mode == 1) automation_run_mode = 0;
  const bool cursor = QApplication::instance() != nullptr && !silent_mode;
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (main_menu != nullptr) app_enable_work_menus(main_menu, 0);
  const int32_t saved_mode = data_check_mode;
  data_check_mode = NC_CHECK_DATA;
  data_check_running = 1;
  nc_stock_fit_wanted = 1;
  nc_run_data_check();
  nc_stock_fit_wanted = 0;
  data_check_running = 0;
  data_check_mode = saved_mode;
  if (cursor) QApplication::restoreOverrideCursor();
  if (main_menu != nullptr) app_enable_work_menus(main_menu, work_defined ? 0 : 1);
  // An NC error ends the command before anything of the work, the pitch or the tool changes.
  if (nc_error_code > 0) {
    report_data_check_error();
    return 0;
  }
  // 3. Corners from the cutting moves, else from the rapid moves. A feed move that only draws the
  // tool back along its axis, or that does not move, cuts nothing and is not a cutting move here;
  // the highest cut is the highest height at which a feed move shows material (stock_clearance.h).
  // Feed moves that show material nowhere leave no cut to fit: the block goes under the rapids.
  const NcCheckStatistics& s = nc_check_statistics;
  const NcStockFitMoves& f = nc_stock_fit_moves;
  double mn[3], mx[3];
  const bool cuts = extents_set(f.cut_min, f.cut_max) && f.cut_min[2] <= f.cut_max[2];
  if (cuts) {
    for (int32_t k = 0; k < 3; ++k) {
      mn[k] = f.cut_min[k];
      mx[k] = f.cut_max[k];
    }
  } else if (extents_set(s.all_work_min, s.all_work_max)) {
    for (int32_t k = 0; k < 2; ++k) {
      mn[k] = s.all_work_min[k];
      mx[k] = s.all_work_max[k];
    }
    mx[2] = s.all_work_max[2] - 5.0;
    mn[2] = mx[2] - 10.0;
  } else {
    plat_show_message(PLAT_MESSAGE_WARNING, "Optimum stock", "最適素材",
                      "The NC program has no move: no stock can be fitted to it.",
                      "NCデータに移動がないため素材を決められません。");
    return 0;
  }
  // 4. Margins.
  mn[0] -= work_margins[0];
  mx[0] += work_margins[0];
  mn[1] -= work_margins[1];
  mx[1] += work_margins[1];
  mn[2] -= 10.0;
  // The top: margin Z above the highest cut, lowered to where a rapid passes over the block (so
  // that no rapid of the program runs through it), but not below the highest cut for that. A
  // program with no cut has no such floor: its whole block goes down under the rapids, keeping its
  // height. No cut shows how far the stock stands above the highest one: with no Z margin set, where
  // the program's Z0 lies higher, the top is put there (the usual zero on the stock's top face),
  // under the rapids too, and the run's notes say it was a guess. A margin set is taken as it stands.
  const double floor = cuts ? mx[2] : -std::numeric_limits<double>::infinity();
  const double height = mx[2] + work_margins[2] - mn[2];
  const double zero = cuts ? f.cut_zero_max : -std::numeric_limits<double>::infinity();
  const double measured_top = mx[2] + work_margins[2];
  const bool zero_guess = work_margins[2] == 0.0f && std::isfinite(zero) && zero > measured_top + 1e-6;
  int32_t rapid_line = 0;
  double top = top_below_rapids(mn, mx, zero_guess ? zero : measured_top, floor, rapid_line);
  // 5. The pitch is chosen for this stock.
  for (int32_t k = 0; k < 3; ++k) {
    stock_min_corner[k] = mn[k];
    stock_max_corner[k] = mx[k];
  }
  stock_min_corner[2] = cuts ? mn[2] : top - height;
  stock_max_corner[2] = top;
  sim_choose_auto_pitch();
  const double pitch = work_pitch;
  if (!(pitch > 0.0) || !std::isfinite(pitch)) {
    plat_show_message(PLAT_MESSAGE_ERROR, "Data size error", "データサイズエラー", "The work pitch is not valid.",
                      "ワークピッチが正しくありません。");
    return 0;
  }
  work_pitch_squared = pitch * pitch;
  tool_select_current(current_tool_number, pitch);
  // 6. Whole cells on the pitch, at least two along every axis. The counts are rounded up, so that
  // the block never falls short of the extents: X and Y grow at their far side, Z at the bottom,
  // so that the rounding never lifts the top into a rapid.
  auto cells = [pitch](double span) { return std::max(2.0, std::ceil(span / pitch - 1e-9) + 1.0); };
  // A block the memory cannot hold (a cut far away: G1 X999999999.) is refused here, before
  // anything of it is made, with what it would need and why.
  {
    const double lines[3] = {cells(mx[0] - mn[0]), cells(mx[1] - mn[1]), cells(std::max(0.0, top - mn[2]))};
    work_size_refusal = WorkSizeRefusal{};
    if (work_check_size(lines[0], lines[1], lines[2], std::max<int32_t>(1, undo_level_count)) != 1) {
      work_size_refusal.pitch = pitch;
      refuse_stock_size();
      return 0;
    }
  }
  const int32_t nx = static_cast<int32_t>(cells(mx[0] - mn[0]));
  const int32_t ny = static_cast<int32_t>(cells(mx[1] - mn[1]));
  optimum_stock_cells[0] = nx;
  optimum_stock_cells[1] = ny;
  mx[0] = (nx - 1) * pitch + mn[0];
  mx[1] = (ny - 1) * pitch + mn[1];
  // The wider area may hold a lower rapid.
  int32_t wider_line = 0;
  top = top_below_rapids(mn, mx, top, floor, wider_line);
  if (wider_line > 0) rapid_line = wider_line;
  if (!cuts) mn[2] = top - height;
  const int32_t nz = static_cast<int32_t>(std::min(2147483647.0, cells(top - mn[2])));
  if (top > mn[2]) {
    mn[2] = top - (nz - 1) * pitch;
    mx[2] = top;
  } else {
    // A negative Z margin that eats the whole height: two layers on the bottom.
    mx[2] = mn[2] + (nz - 1) * pitch;
  }
  for (int32_t k = 0; k < 3; ++k) {
    stock_min_corner[k] = mn[k];
    stock_max_corner[k] = mx[k];
  }
  // 7.
  sim_update_current_position();
  work_offset_index_at_start = work_offset_index;
  app_snapshot_position();
  // 9, 10. The new work is built before the old one is thrown away: a failure keeps the old work.
  WorkModel fresh;
  fresh.level_count = std::max<int32_t>(1, undo_level_count);
  const double box[6] = {mn[0], mn[1], mn[2], mx[0], mx[1], mx[2]};
  if (work_create_box(fresh, box, pitch) != 1) {
    work_free(fresh);
    refuse_stock_size();
    return 0;
  }
  WorkModel& work = work_models[current_work_index];
  if (work.nx > 0) {
    app_discard_current_work();
    loaded_work_path.clear();
  }
  work = fresh;
  fresh = WorkModel{};
  // 11.
  app_finish_new_work();
  work_fitted_without_cut = cuts ? 0 : 1;
  // What decided the top, with the program lines that decided it, for the run's notes. Heights in
  // program coordinates (the program's Z0 of the cuts; the work's where no cut stood upright).
  WorkFitTopGuess& guess = work_fit_top_guess;
  WorkFitTopLines& lines = work_fit_top_lines;
  const double program_zero = std::isfinite(zero) ? zero : 0.0;
  lines.highest_cut_line = cuts ? f.cut_max_line : 0;
  lines.rapid_line = rapid_line;
  lines.highest_cut = floor - program_zero;
  if (zero_guess && top > measured_top + 1e-6) {
    guess.set = 1;
    guess.at_zero = top >= zero - 1e-9 ? 1 : 0;
    guess.top = top - zero;
    guess.highest_cut = floor - zero;
  } else if (cuts && rapid_line > 0) {
    // The top (WORK MARGIN(Z) above the highest cut, or the program's Z0) lowered under a rapid.
    lines.lowered_set = 1;
    lines.lowered_top = top - program_zero;
  } else if (cuts) {
    // The top at WORK MARGIN(Z) above the highest cut: said too, with the line of that cut.
    lines.plain_set = 1;
    lines.plain_top = top - program_zero;
  }
  // A crest of the feed path taken as the highest cut.
  if (cuts && f.cut_max_crest_from > 0) {
    lines.crest_set = 1;
    lines.crest_from = f.cut_max_crest_from;
  }
  // Feed moves above the top taken as moves in the air: a guess the run's notes tell.
  if (cuts && std::isfinite(f.air_height) && f.air_height > top + 1e-6) {
    guess.air_set = 1;
    guess.air_height = f.air_height - (std::isfinite(f.air_zero) ? f.air_zero : 0.0);
    lines.air_lines = f.air_lines;
    lines.air_line_count = f.air_line_count;
  }
  // Feed moves held as material because a rapid runs below them.
  if (cuts && std::isfinite(f.held_height)) {
    lines.held_set = 1;
    lines.held_height = f.held_height - (std::isfinite(f.held_zero) ? f.held_zero : 0.0);
    lines.held_lines = f.held_lines;
    lines.held_line_count = f.held_line_count;
    lines.held_rapid_line = f.held_rapid_line;
  }
  // 12. The tool clears the new work.
  machine_position[3] = 0.0;
  machine_position[4] = 0.0;
  const double clear = double(current_tool_length) + (work.extent_max != nullptr ? work.extent_max[2] : mx[2]);
  if (clear > tool_tip_work_position[2]) {
    tool_tip_work_position[2] = clear;
    double xyz[3];
    kin_machine_axes_from_tool_tip(tool_tip_work_position, 0.0, 0.0, xyz);
    for (int32_t k = 0; k < 3; ++k) machine_position[k] = xyz[k];
    // The program position that gives this machine position (the active work offset taken off),
    // so that the next position update keeps the tool where it was put.
    kin_subtract_work_offset(machine_position, program_position);
    // The machine stands the tool's length term above the programmed point.
    const double d = tool_gauge_length - double(current_tool_length);
    if (angle_head_active) {
      for (int32_t k = 0; k < 3; ++k) program_position[k] -= d * base_tool_direction[k];
    } else {
      program_position[2] -= d;
    }
  }
  // 13.
  measure_point_count = 0;
  work_defined = 1;
  work_ever_defined = 1;
  view_set_rotation_centre();
  if (view_rotation_centre_handler == nullptr) view_compute_rotation_centre();  // no view hook installed
  view_zoom = view_fit_zoom;
  view_changed = 1;
  if (main_window != nullptr && !silent_mode) {
    main_window->update();
    if (view_window != nullptr) view_window->update();
  }
  app_play_sound(SOUND_WORKSET, PLAT_SOUND_ASYNC);
  if (main_menu != nullptr) {
    app_enable_work_menus(main_menu, 0);
    app_update_menu_checks(main_menu);
  }
  return 1;
}

void app_reset_nc_select() {
  nc_program_selected = 0;
  preset_file_pending = 0;
  drop_loaded_work = 0;
  optimum_stock_cells[0] = optimum_stock_cells[1] = 0;
  path_given = 0;
  question_handler = box_question;
}
