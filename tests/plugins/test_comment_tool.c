/* An NC-comment tool definer for the tests: a block comment "(ZT code D r f beta max h)" defines
 * a tool with those sizes (the side angle's second value is the maximum diameter, the bottom angle
 * of a drill is 118); any other text defines nothing. The sizes that follow from these are left
 * to the host. */
#include <stdio.h>
#include <string.h>

#include "run/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT void ZONCCOMTOOL(const char* text, int32_t* type, float* diameter, float* radius_values, float* corner_offset,
                        float* corner_height, float* angle_values, float* side_angle_values, float* vertical_values,
                        float* length, char* name, float* shift, int32_t* pen, int32_t* status) {
  const char* at = strstr(text, "(ZT ");
  int code = 0;
  float d = 0, r = 0, f = 0, beta = 0, max_diameter = 0, h = 0;
  (void)vertical_values;
  if (at == NULL || sscanf(at + 4, "%d %f %f %f %f %f %f", &code, &d, &r, &f, &beta, &max_diameter, &h) != 7) {
    *status = 0;
    return;
  }
  *type = code;
  *diameter = d;
  *corner_offset = 0;
  radius_values[0] = r;
  radius_values[1] = 0;
  *corner_height = f;
  angle_values[0] = code == 1100 || code == 1000 ? 118.0f : 0.0f;
  angle_values[1] = 0;
  side_angle_values[0] = beta;
  side_angle_values[1] = max_diameter;
  *length = h;
  strcpy(name, "COMMENT TOOL");
  *shift = 0;
  *pen = 2;
  *status = 1;
}
