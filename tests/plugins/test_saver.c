/* A work saver for the tests: PARAMETER notes each call with the record's dialog word and path and
 * answers "saved" (SAVER_REFUSE: leaves the result word alone, so the save failed;
 * SAVER_NO_PARAMETER: no PARAMETER export at all). zotest_saver_calls and zotest_saver_path hand the
 * notes to the test. */
#include <string.h>

#include "run/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

#ifndef SAVER_NAME
#define SAVER_NAME "Test saver"
#endif

static int32_t calls = 0, last_dialog_word = -1;
static char last_path[ZO_SAVE_PATH_SIZE];

EXPORT void ZOSAVESUFFIX(char* suffixes) { strcpy(suffixes, ".TSV"); }
EXPORT void ZOSAVEKIND(int32_t* language, char* name) {
  (void)language;
  strcpy(name, SAVER_NAME);
}
EXPORT void ZOSAVESAVEWORK(void) {}
#if !defined(SAVER_NO_PARAMETER)
EXPORT void ZOSAVEPARAMETER(ZoSaverRecord* record) {
  ++calls;
  last_dialog_word = record->from_dialog;
  strcpy(last_path, record->path);
#if !defined(SAVER_REFUSE)
  record->result = 1;
#endif
}
#endif
EXPORT void zotest_saver_calls(int32_t* count, int32_t* dialog_word) {
  *count = calls;
  *dialog_word = last_dialog_word;
}
EXPORT void zotest_saver_path(char* path, int32_t* capacity) {
  if (*capacity > 0) {
    strncpy(path, last_path, (size_t)*capacity - 1);
    path[*capacity - 1] = 0;
  }
}
