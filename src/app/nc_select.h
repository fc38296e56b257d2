// NC program selection and the optimum stock: commands 32771 (select the NC program) and 32772
// (select it and replace the work by a block stock fitted to its moves), the entry that other
// window code (dropped files, command line, macros) uses with a path already given, and command
// 32813 (open the program in the external editor). Questions go through an injectable yes/no
// handler; in batch and silent runs they are answered yes without a box and logged. UI thread
// only (the data check runs the interpreter here while no run is active). Allocates the path
// strings and, through the work model, the new work.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t APP_CMD_SELECT_NC = 32771;
constexpr int32_t APP_CMD_SELECT_NC_FIT_STOCK = 32772;
constexpr int32_t APP_CMD_EDIT_NC = 32813;

// 0 no program selected yet, 1 the first selection, 2 a later one.
extern int32_t nc_program_selected;
// 1: take nc_file_path unchanged (a dropped file): no dialog, no existence test.
extern int32_t preset_file_pending;
// 1 while a drop that already loaded a work file is processed (no stock is fitted then).
extern int32_t drop_loaded_work;
// X and Y cell counts of the last fitted stock.
extern int32_t optimum_stock_cells[2];

// Answers a yes/no question (caption: the question, text: what it is about, a path): 1 yes, 0 no.
// The window asks with a topmost box titled by the command that asks, the question above the text.
using AppQuestionHandler = int32_t (*)(const std::string& caption, const std::string& text);
// Installs a handler (nullptr: the message box); returns the previous one.
AppQuestionHandler app_set_question_handler(AppQuestionHandler handler);
// Asks through the handler, or, in batch and silent runs, answers yes without asking and writes
// the question and the answer to the automation log. title_en / title_ja: the box's title.
int32_t app_ask_yes_no(const char* caption_en, const char* caption_ja, const std::string& text,
                       const char* title_en = "ZORVEK5", const char* title_ja = "ZORVEK5");

// Commands 32771 and 32772 as the menu sends them (a dialog unless a path is pending). Returns 0,
// or 1 when the program file was not found, the user declined the program-folder copy, or a run
// is on (refused with a message: the worker reads the program and the work).
int32_t app_select_nc_command(int32_t id);
// Selects the NC program at path: from_drop 1 takes it as it stands (no test, as a dropped file),
// 0 looks for it as the command line and macros name it (NC folder, ".NC" appended, program
// folder). fit_stock 1 runs command 32772, else 32771. The command's result (nc_file_path is not
// touched while a run is on); -1 (nothing selected, with a message) for a path that is empty or
// too long.
int32_t app_select_nc_program(const std::string& path, int32_t from_drop, int32_t fit_stock = 0);
// Command 32813: the program in the external editor when one is selected and read directly.
int32_t app_edit_nc_command();
// The optimum stock of command 32772 for the selected program (also used on its own by tests):
// 1 when the work was replaced, 0 when nothing changed (skipped, declined, NC error, no move,
// stock refused).
int32_t app_fit_stock_to_program();

// Restores the values above to their start-up state.
void app_reset_nc_select();
