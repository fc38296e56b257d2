// The measured points of the picking (see measure_points.h).
#include "app/panel/measure_points.h"

std::vector<double> measure_points;
std::vector<uint8_t> measure_point_marks;
