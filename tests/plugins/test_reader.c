/* A small NC reader plug-in for the tests. It reads no file: the program is fixed, a rapid above
 * a 20 x 20 x 20 block at the origin, a feed down to Z19 and a feed across the block in X. Build
 * variants (compile definitions) change one behaviour each:
 *   READER_UNDERSCORE  every export with a leading "_"
 *   READER_REFUSE      INIT refuses
 *   READER_NO_SUFFIX   no SUFFIX export
 *   READER_NO_KIND     no KIND export
 *   READER_LONG_SUFFIX SUFFIX writes a list longer than its buffer
 *   READER_TOOL_KIND   the kind TOOL returns (default 103: a bull nose, type 3 + 100)
 *   READER_TOOL_LENGTH the tool length TOOL returns (default 55)
 */
#include <stdio.h>
#include <string.h>

#include "run/plugin_abi.h"

#ifndef READER_TOOL_KIND
#define READER_TOOL_KIND 103
#endif
#ifndef READER_TOOL_LENGTH
#define READER_TOOL_LENGTH 55.0f
#endif
#ifndef READER_NAME
#define READER_NAME "Test reader"
#endif
#ifdef READER_UNDERSCORE
#define EXPORT(name) __attribute__((visibility("default"))) void _##name
#else
#define EXPORT(name) __attribute__((visibility("default"))) void name
#endif

static int next_block = 0;
static int opened = 0;

#ifndef READER_NO_SUFFIX
EXPORT(ZOREADSUFFIX)(char* suffixes) {
#ifdef READER_LONG_SUFFIX
  strcpy(suffixes, ".ABCDEFGH;.IJKLMNOP;.QRSTUVW");
#else
  strcpy(suffixes, ".A;.B");
#endif
}
#endif

EXPORT(ZOREADINIT)(int32_t* accepted) {
#ifdef READER_REFUSE
  *accepted = 0;
#else
  *accepted = 1;
#endif
}

#ifndef READER_NO_KIND
EXPORT(ZOREADKIND)(int32_t* language, char* name) {
  strcpy(name, *language == ZO_LANGUAGE_ENGLISH ? READER_NAME : READER_NAME " (ja)");
}
#endif

/* Claims more colours than the host has room for. */
EXPORT(ZOREADPATHCOLOR)(int32_t* count, uint32_t* colours) {
  *count = 12;
  for (int i = 0; i < 12; ++i) colours[i] = 0x000000ffu + (uint32_t)i;
}

EXPORT(ZOREADTOTALBLOCK)(const char* path, uint32_t* blocks) {
  (void)path;
  *blocks = 3;
}

EXPORT(ZOREADOPEN)(const char* path) {
  (void)path;
  next_block = 0;
  opened = 1;
}

EXPORT(ZOREADTOOL)(int32_t* kind, float* diameter, float* a, float* size4, float* size5, float* size6, float* b,
                   float* c, float* size13, char* name, float* tool_length, int32_t* pen) {
  *kind = READER_TOOL_KIND;
  *diameter = 10.0f;
  for (int i = 0; i < 6; ++i) a[i] = (float)(i + 1); /* A = 1, 2, 3, 4, 5, 6 */
  *size4 = 0.0f;
  *size5 = 0.0f;
  *size6 = 0.0f;
  b[0] = 0.0f;
  b[1] = 9.5f;
  c[0] = 0.0f;
  c[1] = 0.0f;
  *size13 = 40.0f;
  strcpy(name, "PLUGIN TOOL");
  *tool_length = READER_TOOL_LENGTH;
  *pen = 40; /* beyond the pen colours */
}

EXPORT(ZOREADTOOLLEN)(int32_t* kind, float* v1, float* v2, float* v3, float* extra) {
  *kind = 0;
  *v1 = 30.0f;
  *v2 = 0.0f;
  *v3 = 0.0f;
  extra[0] = 0.0f;
  extra[1] = 0.0f;
  extra[2] = 0.0f;
}

EXPORT(ZOREADARBOR)(int32_t* defined, int32_t* kind, int32_t* count, float* diameters, float* lengths,
                    int32_t* steps) {
  *defined = 1;
  *kind = 0;
  *count = 99; /* more points than a holder has */
  diameters[0] = 30.0f;
  lengths[0] = 20.0f;
  steps[0] = 0;
}

EXPORT(ZOREADSTARTPOINT)(double* p) {
  p[0] = -30.0;
  p[1] = 10.0;
  p[2] = 50.0;
  p[3] = 0.0;
  p[4] = 0.0;
}

EXPORT(ZOREADPATH)(int32_t* block, int32_t* kind, double* unread, double* end, double* centre, int32_t* plane,
                   double* feed, void* out1, void* out2, int32_t* status) {
  (void)unread;
  (void)centre;
  (void)out1;
  static const double points[3][3] = {{-30.0, 10.0, 25.0}, {-30.0, 10.0, 19.0}, {50.0, 10.0, 19.0}};
  static const int kinds[3] = {0, 1, 1};
  if (!opened || next_block >= 3) {
    *status = 0;
    ((char*)out2)[0] = 0;
    return;
  }
  *block = (next_block + 1) * 10;
  *kind = kinds[next_block];
  for (int i = 0; i < 3; ++i) end[i] = points[next_block][i];
  end[3] = 0.0;
  end[4] = 0.0;
  end[5] = 1.0;
  *plane = 17;
  *feed = 500.0;
  snprintf((char*)out2, 4096, "N%d", *block);
  ++next_block;
  *status = 1;
}

EXPORT(ZOREADCLOSE)(void) { opened = 0; }

EXPORT(ZOREADFREE)(void) {}
