/* An editor plug-in for the tests: it keeps the last line each export was told and the thread
 * it was called on, which the test reads back through zotest_editor_state. EXECPROGRAM replaces
 * the program with "plugin-editor". */
#include <pthread.h>
#include <string.h>

#include "run/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

static int32_t last_jump = -1, last_down = -1, last_top = -1, finds = 0;
static pthread_t caller;

EXPORT void ZOEDITORFINDWINDOW(const char* path, int32_t* found) {
  (void)path;
  *found = 1;
  ++finds;
}

EXPORT void ZOEDITOREXECPROGRAM(char* text, int32_t* capacity) {
  if (*capacity > 20) strcpy(text, "plugin-editor");
}

EXPORT void ZOEDITORTOP(int32_t* kind, int32_t* line) {
  (void)kind;
  last_top = *line;
  caller = pthread_self();
}

EXPORT void ZOEDITORDOWN(int32_t* line) {
  last_down = *line;
  caller = pthread_self();
}

EXPORT void ZOEDITORJUMP(int32_t* line) {
  last_jump = *line;
  caller = pthread_self();
}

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
