// The guard of long work edits. An edit that runs on the UI thread and pumps the window's messages
// while it works (STL import, difference painting, the offset, the XYZ cut, the piece fill) holds
// the guard for its whole duration; while it is held the commands, keys, drops and macro steps that
// read or change the work are refused by their handlers, the menu items that would run them are
// greyed, and the escape key reaches the edit as a request set from the event loop (the edit polls
// long_edit_escape_requested between its steps, never the keyboard state).
//
// UI thread only; allocates nothing. Reset by long_edit_reset.
#pragma once

#include <cstdint>

// Nonzero while a long work edit runs.
int32_t long_edit_active();
// Name of the running edit (English), empty while none runs.
const char* long_edit_name();

// Takes the guard for one edit. Returns 1, or 0 when another long edit already holds it (the caller
// must then refuse to start). The Escape request is cleared on entry.
int32_t long_edit_begin(const char* name);
// Gives the guard back (only after a begin that returned 1).
void long_edit_end();

// The escape key while a long edit runs, as delivered by the event loop.
void long_edit_request_escape();
int32_t long_edit_escape_requested();

// Called with 1 when a long edit starts and 0 when it ends (the window greys and restores its menus).
// Null: nothing is called.
extern void (*long_edit_changed_hook)(int32_t active);

// Back to the start-up state: no edit running, no request (the window's hook stays).
void long_edit_reset();

// Holds the guard for a scope: entered() tells whether it was taken.
class LongEditScope {
 public:
  explicit LongEditScope(const char* name) : entered_(long_edit_begin(name) == 1) {}
  ~LongEditScope() {
    if (entered_) long_edit_end();
  }
  LongEditScope(const LongEditScope&) = delete;
  LongEditScope& operator=(const LongEditScope&) = delete;
  bool entered() const { return entered_; }

 private:
  bool entered_;
};
