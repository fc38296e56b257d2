/* An editor plug-in for the tests: it keeps the last line each export was told and the thread
 * it was called on, which the test reads back through zotest_editor_state, and a log of its line
 * calls in order ("TOP 0,1;JUMP2 57;"), read and emptied through zotest_editor_log. EXECPROGRAM
 * replaces the program with "plugin-editor". Built with EDITOR_JUMP2 it also has the offset entry
 * JUMP2. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "run/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

static int32_t last_jump = -1, last_down = -1, last_top = -1, finds = 0;
static pthread_t caller;
static char call_log[1024];

static void note(const char* name, int32_t a, int32_t b, int two) {
  const size_t used = strlen(call_log);
  if (two) snprintf(call_log + used, sizeof call_log - used, "%s %d,%d;", name, (int)a, (int)b);
  else snprintf(call_log + used, sizeof call_log - used, "%s %d;", name, (int)a);
}

EXPORT void ZOEDITORFINDWINDOW(const char* path, int32_t* found) {
  (void)path;
  *found = 1;
  ++finds;
}

EXPORT void ZOEDITOREXECPROGRAM(char* text, int32_t* capacity) {
  if (*capacity > 20) strcpy(text, "plugin-editor");
}

EXPORT void ZOEDITORTOP(int32_t* kind, int32_t* line) {
  last_top = *line;
  caller = pthread_self();
  note("TOP", *kind, *line, 1);
}

EXPORT void ZOEDITORDOWN(int32_t* line) {
  last_down = *line;
  caller = pthread_self();
  note("DOWN", *line, 0, 0);
}

EXPORT void ZOEDITORJUMP(int32_t* line) {
  last_jump = *line;
  caller = pthread_self();
  note("JUMP", *line, 0, 0);
}

#if defined(EDITOR_JUMP2)
EXPORT void ZOEDITORJUMP2(int32_t* extra) {
  caller = pthread_self();
  note("JUMP2", *extra, 0, 0);
}
#endif

EXPORT void ZOEDITOREXIT(int32_t* kind) { (void)kind; }

/* The last lines told, the number of window searches, and 1 when the last call came on the thread
 * given as `thread`. */
EXPORT void zotest_editor_state(int32_t* jump, int32_t* down, int32_t* top, int32_t* find_count,
                                const pthread_t* thread, int32_t* same_thread) {
  *jump = last_jump;
  *down = last_down;
  *top = last_top;
  *find_count = finds;
  *same_thread = pthread_equal(caller, *thread) ? 1 : 0;
}

/* The line calls since the last read, in order; the log is emptied. */
EXPORT void zotest_editor_log(char* out, int32_t* capacity) {
  snprintf(out, (size_t)*capacity, "%s", call_log);
  call_log[0] = 0;
}
