// The guard of long work edits (see long_edit_guard.h).
#include "run/long_edit_guard.h"

namespace {

int32_t active = 0;
int32_t escape_requested = 0;
const char* active_name = "";

}  // namespace

void (*long_edit_changed_hook)(int32_t active) = nullptr;

int32_t long_edit_active() { return active; }

const char* long_edit_name() { return active ? active_name : ""; }

// A second begin is refused before anything changes, so the running edit keeps its name and
// request. The name's pointer is kept, not its text, so the text must outlive the edit.
int32_t long_edit_begin(const char* name) {
  if (active) return 0;
  active = 1;
  escape_requested = 0;
  active_name = name != nullptr ? name : "";
  if (long_edit_changed_hook != nullptr) long_edit_changed_hook(1);
  return 1;
}

void long_edit_end() {
  // An end without a running edit stops here, so the hook gets no unmatched 0.
  if (!active) return;
  active = 0;
  escape_requested = 0;
  active_name = "";
  if (long_edit_changed_hook != nullptr) long_edit_changed_hook(0);
}

void long_edit_request_escape() {
  if (active) escape_requested = 1;
}

int32_t long_edit_escape_requested() { return escape_requested; }

// Unlike long_edit_end, this does not call the hook.
void long_edit_reset() {
  active = 0;
  escape_requested = 0;
  active_name = "";
}
