#include "definitions/stub_cut.h"

int32_t length_check_mode = 0;
int32_t bottom_check_mode = 0;
double tool_mesh_min[3] = {0.0, 0.0, 0.0};
double tool_mesh_max[3] = {0.0, 0.0, 0.0};
