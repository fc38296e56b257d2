// The measured points of the picking: up to MEASURE_POINT_MAX points of X, Y, Z and a mark byte
// each, shown by the panel's measurement rows. UI thread only. The main window allocates the two
// buffers at start-up (first mark byte 1) and frees them at shut-down; empty before and after.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t MEASURE_POINT_MAX = 10000;
extern std::vector<double> measure_points;
extern std::vector<uint8_t> measure_point_marks;
