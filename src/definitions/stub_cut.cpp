/*
 * Starts both corners of the tool mesh at the origin.
 */
#include "definitions/stub_cut.h"

double tool_mesh_min[3] = {0.0, 0.0, 0.0};
double tool_mesh_max[3] = {0.0, 0.0, 0.0};
