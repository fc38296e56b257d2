// The base shape: a reference solid read from an STL file onto the grid of the current work (grown
// by a margin of cells on every side), so that its lines correspond to the work's line by line.
// UI thread only.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>
#include <string>

struct WorkModel;

// Reads the STL file at path into target on the grid of work. Returns 1 (also when the path does
// not end in ".STL": nothing is read then), -20 when the file is not STL, or the allocation's code;
// on failure target.nx is 0.
int32_t stl_load_base_shape(WorkModel& target, const std::string& path, const WorkModel& work);
