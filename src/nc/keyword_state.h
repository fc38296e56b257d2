// Values of the HEIDENHAIN and SIEMENS keyword blocks that no other topic keeps: the start angle of
// a polar block, and the SIEMENS orientation words.
//
// Plain process-wide values written by whichever thread runs the interpreter; reset with the
// interpreter (nc_reset_state). Nothing allocates.
#pragma once

#include <cstdint>

extern double polar_start_angle;         // degrees: the start point seen from the pole
extern int32_t orientation_by_angles;    // 1 A2= B2= C2= angle words, 0 A3= B3= C3= vector words
extern double orientation_angles[3];     // A2, B2, C2 in degrees
extern double siemens_a45_value;         // the last A4= ... C5= value

// Takes the value of axis word a of a HEIDENHAIN pole block (CC) as the pole coordinate.
void nc_heidenhain_pole_word(int32_t a, double v);

void nc_reset_keyword_state();
