/* A synchronisation partner for the tests: GET hands out fixed offsets (D1 = 5, H1 = 100, work
 * offset record 1 X = 12.5) and asks for a refresh; PUT keeps what it was sent, which the test
 * reads back through zotest_sync_put. */
#include <string.h>

#include "run/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

static float put_d1, put_h1, put_work_x;
static int put_calls;

EXPORT void ZOSYNCINIT(int32_t* accepted) { *accepted = 1; }

EXPORT int32_t ZOSYNCGET(float* d, float* dw, float* h, float* hw, float* work, int32_t* changed) {
  (void)dw;
  (void)hw;
  d[0] = 5.0f;
  h[0] = 100.0f;
  work[5] = 12.5f;
  *changed = 1;
  return 1;
}

EXPORT int32_t ZOSYNCPUT(float* d, float* dw, float* h, float* hw, float* work, int32_t* changed) {
  (void)dw;
  (void)hw;
  (void)changed;
  put_d1 = d[0];
  put_h1 = h[0];
  put_work_x = work[5];
  ++put_calls;
  return 1;
}

EXPORT int32_t ZOSYNCGETNAME(const char* machine, int32_t* active) {
  *active = strcmp(machine, "SYNC") == 0 ? 0 : -1;
  return 1;
}

EXPORT void ZOSYNCFREE(void) {}

EXPORT void zotest_sync_put(float* d1, float* h1, float* work_x, int32_t* calls) {
  *d1 = put_d1;
  *h1 = put_h1;
  *work_x = put_work_x;
  *calls = put_calls;
}
