/* Menu-naming plug-ins for the tests: a simulation plug-in (MENU_SIM), a work modifier (MENU_MOD)
 * or an NC-comment tool definer (MENU_NCCOM), each with just the exports that keep it. */
#include <string.h>

#include "run/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

#if defined(MENU_SIM)
EXPORT void ZOSIMMENUITEM(int32_t* language, char* name) {
  strcpy(name, *language == ZO_LANGUAGE_ENGLISH ? "Probe cycle" : "Probe cycle (ja)");
}
EXPORT void ZOSIMGETWORK(void) {}
EXPORT void ZOSIMCUTWORK(void) {}
EXPORT void ZOSIMFREE(void) {}
#elif defined(MENU_MOD)
EXPORT void ZOMODMENUITEM(int32_t* language, char* name) {
  strcpy(name, *language == ZO_LANGUAGE_ENGLISH ? "Smooth work" : "Smooth work (ja)");
}
EXPORT void ZOMODMODWORK(void) {}
#elif defined(MENU_NCCOM)
EXPORT void ZONCCOMTOOL(const char* text, int32_t* type, float* diameter, float* radius_values, float* corner_offset,
                        float* corner_height, float* angle_values, float* side_angle_values, float* vertical_values,
                        float* length, char* name, float* shift, int32_t* pen, int32_t* status) {
  (void)text; (void)type; (void)diameter; (void)radius_values; (void)corner_offset; (void)corner_height;
  (void)angle_values; (void)side_angle_values; (void)vertical_values; (void)length; (void)name; (void)shift;
  (void)pen;
  *status = 0;
}
#endif
