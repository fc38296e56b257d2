// Values of the HEIDENHAIN and SIEMENS keyword blocks that no other topic keeps: the start angle of
// a polar block, and the SIEMENS A4= to C5= value.
//
// Plain process-wide values written by whichever thread runs the interpreter; reset with the
// interpreter (nc_reset_state). Nothing allocates.
#pragma once

#include <cstdint>

extern double polar_start_angle;         // degrees: the start point seen from the pole
// orientation_by_angles, orientation_angles and tool_vector_words are kept with the tool
// direction (frame_state.h).
extern double siemens_a45_value;         // the last A4= ... C5= value

// Takes the value of axis word a of a HEIDENHAIN pole block (CC) as the pole coordinate.
void nc_heidenhain_pole_word(int32_t a, double v);

// End of a HEIDENHAIN block: centre words I, J, K (not IX, IY, IZ) given in the block set the pole
// in the plane (added to the start point under incremental input).
void nc_finish_heidenhain_block();

void nc_reset_keyword_state();
