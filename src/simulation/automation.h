// The automation thread: replays what the command line asked for (load or define the work,
// transform or paint it, select the NC program, write the verification report, cut, save) as the
// menu commands a user would choose, or runs the macro script; it waits for each run to end and
// finally asks the main window to close. It reaches the window only through automation_host: each
// command is a blocking call that the host carries out on its UI thread (the window's event loop,
// or the batch loop without a display). Runs on the automation thread; allocates nothing.
#pragma once

#include <cstdint>
#include <string>

// Menu commands the automation sends.
enum AutomationCommand : int32_t {
  CMD_SELECT_NC = 32771,
  CMD_SELECT_NC_FIT_STOCK = 32772,
  CMD_VERIFY_REPORT = 32773,
  CMD_REAL_CUT = 32774,
  CMD_SKIP_CUT = 32775,
  CMD_CUT_RESULT = 32776,
  CMD_LOAD_TOOL_TABLE = 32781,
  CMD_LOAD_CONTROLLER = 32782,
  CMD_LOAD_MACHINE = 32783,
  CMD_LOAD_WORK = 32784,
  CMD_SAVE_WORK = 32786,
  CMD_PAINT_WORK = 32789,
  CMD_UNPAINT_WORK = 32790,
  CMD_REMOVE_PEN_COLOUR = 32820,
  CMD_ROTATE_WORK = 32826,
  CMD_MOVE_WORK = 32827,
  CMD_SAVE_IMAGE = 32889,
  CMD_DIFFERENCE = 32893,
  // Script steps that no menu command carries, handed over the same way (ids past the menus').
  CMD_NAME_BASIC_MODEL = 0x10001,    // SELECT_BASIC_MODEL: the model the next difference painting reads
  CMD_SHOW_SCRIPT_VALUES = 0x10002,  // the check modes or work pitch a script set, shown where they stand
};

// The UI side. Every hook runs its work on the UI thread and returns when it is done.
struct AutomationHost {
  int32_t (*send_command)(int32_t id, intptr_t param);  // the command's result (negative: it failed)
  int32_t (*run_active)();                              // run_mode != 0 or abort_cleanup_active
  void (*post_close)();                                 // the window closes once this thread has ended
  void (*send_key)(int32_t to_view, int32_t key);       // a key press (macro KEY, UNDO)
  void (*show_status)(const char* text);                // status-bar text of the macro interpreter
  void (*set_window_state)(int32_t state);              // 1 minimise, 2 maximise, 3 restore the window
  int32_t (*ended)();  // nonzero once the host serves no more commands (its window has closed)
};
extern AutomationHost automation_host;

// Set by the load-work command: non-zero when the named work file was found.
extern int32_t work_file_found;
// What an unattended step could not do (load, select, save); "" when everything went through. The
// process then ends with APP_EXIT_AUTOMATION_FAILED unless a run abort sets its own code.
extern std::string automation_failure;

// Sends one command through the host (0 when there is no host).
int32_t macro_send_command(int32_t id, intptr_t param);
// Records a failed step (the first one is kept).
void macro_note_failure(const std::string& text);
// Waits in 100 ms steps until the run started by the last command has ended; the end of a run
// wakes the wait at once (macro_wake_run_waiters).
void macro_wait_for_run();
// Called by run control when a run has ended or its abort clean-up is over.
void macro_wake_run_waiters();

void sim_reset_automation();
