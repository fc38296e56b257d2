// The external-editor link: opens the NC program in the editor chosen in the settings at the
// current line, starts the definition-file editors, and keeps an editor plug-in on the line the
// run reads or the view picks. Editors are started without a shell, with an argument list.
//
// Threads: opening, launching and editor_poll run on the UI thread. The line fetch (worker) and
// the picks (UI) only publish a line (a pick with its byte offset in the file) through the hooks of
// run/editor_line.h; the UI thread hands it to the editor plug-in at its next editor_poll. Editors driven by window messages cannot be
// reached on this platform: they are classified and started, and their window is not tracked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum EditorClass : int32_t {
  EDITOR_CLASS_OTHER,
  EDITOR_CLASS_NOTEPAD,
  EDITOR_CLASS_MARUO,
  EDITOR_CLASS_HIDEMARU,
  EDITOR_CLASS_TERAPAD,
  EDITOR_CLASS_K2EDITOR,
  EDITOR_CLASS_MIW
};

// Menu command id of the jump macro (0 until an editor is opened) and TeraPad's close command.
extern int32_t editor_macro_command;
extern int32_t editor_close_command;
// 1 when the editor follows the run; 1 once the editor plug-in reported its window.
extern int32_t editor_follow_enabled;
extern int32_t editor_window_found;
// The NC path last opened in the editor.
extern std::string editor_shown_path;

// Starts a program detached with its arguments (set by the shell; null: nothing starts). Returns
// 1 when it started.
extern int32_t (*editor_start_detached)(const std::string& program, const std::vector<std::string>& arguments);

// The editor a program path names (by its end, any case, with or without ".exe").
EditorClass editor_classify(const std::string& program);
// The jump macro's menu command for macro slot `slot`; `current` when the slot is above 80.
int32_t editor_select_macro_command(int32_t slot, int32_t current);
// The argument list of an option text: words split at blanks, "%1" the path and "%2" the line in
// each word, "%" with another character kept as it is.
std::vector<std::string> editor_expand_arguments(const std::string& option, const std::string& path, int32_t line);
// Where the macro-driven editor's jump macro goes, and writes it for the line ("moveto 0,<line-1>;").
std::string editor_jump_macro_path();
int32_t editor_write_jump_macro(int32_t line);

// Command 32813 and SELECT OPEN: classifies the editor, gives it its option default, starts it with
// the NC path at the current line (the picked block when picked_block is not 0). Returns 1 when it
// started.
int32_t editor_open_file(int32_t picked_block);
// A definition file in its editor (F1-F4 and the like). Returns 1 when it started.
int32_t editor_launch(const std::string& program, const std::string& file);
// The line the run or a pick published, handed to the editor plug-in (UI thread, timer): JUMP2
// gets the jump's extra value (a pick's byte offset, 0 from the run), else JUMP the line.
void editor_poll();
// At exit when CLOSE END is set: the editor plug-in's EXIT.
void editor_send_command(int32_t kind);
// Installs the hooks of run/editor_line.h.
void editor_link_install();
// Forgets the state (tests).
void editor_link_reset();
