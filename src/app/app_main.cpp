// Start-up, event loop and shut-down of the windowed program (see app_main.h).
#include "app/app_main.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_automation.h"
#include "app/app_base_shape.h"
#include "app/app_ui_call.h"
#include "app/app_captions.h"
#include "app/panel/panel.h"
#include "app/app_resources.h"
#include "app/app_sounds.h"
#include "app/app_unattended_messages.h"
#include "app/main_window.h"
#include "app/dialog_focus_return.h"
#include "app/title_bar_guard.h"
#include "platform/memory_reuse.h"
#include "platform/platform.h"
#include "app/panel/panel_state.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/os_info.h"
#include "platform/panel_layout.h"
#include "platform/shell_values.h"
#include "platform/sound_output.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/automation.h"
#include "simulation/automation_log.h"
#include "simulation/command_line.h"
#include "simulation/plugin_slots.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "view/measurement.h"
#include "workmodel/work_model.h"

int32_t app_thread_join_bound_ms = 5000;
std::string loaded_work_path;
std::string base_shape_path;
AppLoopHook app_loop_started_hook = nullptr;

namespace {

const char* const NO_WINDOW_EN = "zorvek: the main window cannot be created";
const char* const NO_WINDOW_JA = "zorvek: メインウィンドウを作成できません";

QtMessageHandler previous_qt_handler = nullptr;

// While the toolkit starts, a fatal error (no display, no platform) ends the process with the
// no-window code and a message, instead of an abort.
void startup_qt_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s: %s\n%s\n", NO_WINDOW_EN, message.toLocal8Bit().constData(), NO_WINDOW_JA);
    std::fflush(stderr);
    std::_Exit(APP_EXIT_NO_WINDOW);
  }
  if (previous_qt_handler != nullptr) previous_qt_handler(type, context, message);
}

// Messages of the windowed program: topmost boxes over the main window. Nobody answers a box in a
// run the automation or a macro drives, so there the message goes to the log and standard error;
// a silent window shows nothing and says it on standard error.
void message_box_handler(int kind, const std::string& caption, const std::string& text) {
  if (app_window_run_unattended()) {
    app_log_unattended_message(caption, text, "OK", "OK");
    app_show_unattended_message(caption, text);
    return;
  }
  if (silent_mode) {
    std::fprintf(stderr, "zorvek: %s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return;
  }
  // A message of the run's worker (an undefined tool met in the run) is shown by the window's
  // thread; the worker waits for its OK, as it would for a box of its own.
  if (!app_on_ui_thread()) {
    app_call_on_ui_thread([kind, caption, text] { message_box_handler(kind, caption, text); }, 1);
    return;
  }
  QMessageBox box(kind == PLAT_MESSAGE_ERROR     ? QMessageBox::Critical
                  : kind == PLAT_MESSAGE_WARNING ? QMessageBox::Warning
                                                 : QMessageBox::Information,
                  QString::fromUtf8(caption.c_str()), QString::fromUtf8(text.c_str()), QMessageBox::Ok, main_window);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

// The command line as started, read by the parser. 1, or 0 with the message on standard error.
bool take_command_line(int argc, char** argv) {
  set_command_line_text(argc, argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc && argv != nullptr; ++i)
    if (argv[i] != nullptr) args.emplace_back(argv[i]);
  if (macro_parse_arguments(args) != CMDLINE_OK) {
    std::fprintf(stderr, "zorvek: %s\n", command_line_error.c_str());
    return false;
  }
  title_progress_mode = command_line_flags.title_progress_mode;
  no_menu_switch = command_line_flags.no_menu;
  automation_thread_pending = command_line_flags.automation_requested;
  return true;
}

bool command_line_refused = false;

bool tables_kept = false;

}  // namespace

int32_t app_display_available() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && v[0] != '\0') return 1;
  }
  return 0;
}

void app_startup(int argc, char** argv) {
  // 1. Language: English when the caption file is found.
  ui_english = 0;
  app_reset_captions();
  app_open_english_caption_file(plat_program_folder());
  // 2. Operating system.
  app_get_os_version(os_version_code, os_build_number, os_name, OS_NAME_BYTES, os_service_pack_text,
                     static_cast<int32_t>(sizeof os_service_pack_text));
  // 3. Plug-ins.
  plugin_load_all();
  // 4. No work, no remembered work or base shape.
  work_models[0].nx = 0;
  loaded_work_path.clear();
  base_shape_path.clear();
  // 5. Command line. The stop of an earlier window in this process (its threads were stopped at
  // its end) does not stop the threads of this one: its automation would run nothing.
  abort_requested.store(0, std::memory_order_release);
  automation_failure.clear();
  unattended_measures = UnattendedMeasures{};
  app_set_unattended_close(0);
  command_line_refused = !take_command_line(argc, argv);
  if (command_line_refused) automation_thread_pending = 0;
  // 6, 7. Processors and the main thread's processor.
  app_get_processor_info(processor_count, processor_type, processor_level, processor_revision);
  app_set_main_thread_processor();
  // 9-14. Settings, tool table, controller, machine, tool table again; then the panel's fill brush
  // from the controller's colours.
  panel_reset_state();
  panel_axis_labels_painter = panel_build_axis_labels;
  def_load_definitions(command_line_flags.settings_file_name);
  app_apply_command_line_values();
  panel_build_axis_labels();
  app_create_panel_fill_brush();
  // 15, 16. Sounds, cursors and pens.
  app_load_sounds();
  app_load_cursors_and_pens();
  // 17. Desktop composition.
  app_check_desktop_composition(os_is_vista_or_later, desktop_composition);
  // 18. Measurement buffers.
  measure_points.assign(static_cast<size_t>(MEASURE_POINT_MAX) * 3, 0.0);
  measure_point_marks.assign(MEASURE_POINT_MAX, 0);
  measure_point_marks[0] = 1;
  // 19. Rotation centre of the view.
  view_set_rotation_centre();
  // 20. Automation thread, held until the first paint.
  if (automation_thread_pending) sim_start_thread(THREAD_AUTOMATION, macro_automation_thread, 1);
}

int32_t app_shutdown() {
  // Threads first: abort, wait within the bound; nothing they use is freed while one still runs.
  const int32_t stopped = sim_stop_threads(app_thread_join_bound_ms);
  // A run the close stopped ends as an aborted run does: its report, log and result files closed.
  if (stopped == 1 && (run_mode != 0 || abort_cleanup_active != 0) && !sim_thread_running(THREAD_WORKER))
    sim_end_run();
  tables_kept = stopped != 1;
  if (tables_kept) {
    std::fprintf(stderr, "zorvek: a background thread did not end within %d ms; its tables are left to the "
                 "process exit\n", app_thread_join_bound_ms);
  } else {
    ctl_free_replace_table();
  }
  app_delete_gdi_objects();
  if (!tables_kept) {
    tool_free_tables();
    part_free_models();
  }
  std::vector<double>().swap(measure_points);
  std::vector<uint8_t>().swap(measure_point_marks);
  app_free_theme_library();
  plat_close_sound_output();
  app_free_sounds();
  if (!tables_kept) ctl_free_subprogram_index();
  plugin_unload_all();
  return stopped;
}

void app_keep_c_numbers() {
  std::setlocale(LC_NUMERIC, "C");
  // Letters change case by the plain rule whatever the language: under a Turkish locale the C
  // library leaves "i" and "I" as they are (their partners there are not single bytes), so that
  // "zorvek.ini" would not meet "ZORVEK.INI", nor a program's ".eia" the filter's ".EIA". The
  // character set stays UTF-8 where the C library has it.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C");
}

int app_main(int argc, char** argv) {
  plat_keep_freed_memory();
  std::unique_ptr<QApplication> own_application;
  if (QApplication::instance() == nullptr) {
    previous_qt_handler = qInstallMessageHandler(startup_qt_handler);
    static int qt_argc = 1;
    static char* qt_argv[2] = {argc > 0 && argv != nullptr ? argv[0] : const_cast<char*>("zorvek"), nullptr};
    own_application = std::make_unique<QApplication>(qt_argc, qt_argv);
    qInstallMessageHandler(previous_qt_handler);
  }
  app_keep_c_numbers();
  app_install_title_bar_guard();
  app_install_dialog_focus_return();
  app_startup(argc, argv);
  if (command_line_refused) {
    app_shutdown();
    return APP_EXIT_BAD_COMMAND_LINE;
  }
  if (automation_thread_pending) app_install_window_automation_host();
  PlatMessageHandler previous_messages = plat_set_message_handler(message_box_handler);

  if (app_create_main_window() != 1) {
    std::fprintf(stderr, "%s\n%s\n", NO_WINDOW_EN, NO_WINDOW_JA);
    sim_stop_threads(app_thread_join_bound_ms);
    plat_set_message_handler(previous_messages);
    return APP_EXIT_NO_WINDOW;
  }
  app_take_basic_model_after_startup();
  if (app_loop_started_hook != nullptr) QTimer::singleShot(0, [] { app_loop_started_hook(); });
  const int quit_code = QApplication::exec();
  app_end_window_calls();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed window
  if (automation_host.send_command != nullptr) {
    // An unattended run through the window: its summary on the terminal.
    sim_stop_threads(app_thread_join_bound_ms);
    app_take_removed_volume();
    app_note_file_write_failures();
    app_print_unattended_summary(stdout);
    automation_host = AutomationHost{};
  }
  plat_set_message_handler(previous_messages);
  app_shutdown();
  if (exit_code_override == -1) return -1;
  if (!automation_failure.empty()) {
    std::fprintf(stderr, "zorvek: %s\n", automation_failure.c_str());
    return APP_EXIT_AUTOMATION_FAILED;
  }
  return quit_code;
}

void app_apply_command_line_values() {
  const CommandLineFlags& f = command_line_flags;
  if (f.pitch_given) {
    if (f.work_pitch < minimum_work_pitch) {
      // Refused: the settings' work pitch stays.
      char text[160];
      std::snprintf(text, sizeof text, "P(%g,%g) - the work pitch lies below the minimum pitch %g\n", f.work_pitch,
                    f.move_pitch_length, minimum_work_pitch);
      macro_open_log();
      macro_write_log_line(text);
      macro_close_log();
      std::fprintf(stderr, "zorvek: %s", text);
    } else {
      work_pitch = initial_work_pitch = f.work_pitch;
      work_pitch_auto = 0;
    }
    move_pitch_length = f.move_pitch_length;
    move_pitch_auto = 0;
  }
  if (f.main_thread_processor >= 0) main_thread_processor = f.main_thread_processor;
  if (f.control_point_given) {
    for (int32_t k = 0; k < f.program_position_count && k < 5; ++k) control_point[k] = f.program_position[k];
    control_point_in_machine_coordinates = f.control_point_in_machine_coordinates;
  }
  if (f.stl_axis_given) stl_axis_setting = f.stl_axis;
  // A basic model named on the command line replaces the one of the settings.
  if (!f.basic_model_path.empty()) {
    basic_model_path = f.basic_model_path;
    basic_model_set = 1;
    basic_model_title = f.basic_model_title;
  }
}
