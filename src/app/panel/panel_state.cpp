// Process-wide state of the information panel (see panel_state.h).
#include "app/panel/panel_state.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "view/measurement.h"
#include "view/picking.h"

#include <algorithm>
#include <cstring>


char panel_axis_labels[PANEL_LABEL_ROWS][PANEL_LABEL_CELLS][PANEL_LABEL_SIZE] = {};
int32_t panel_coordinate_mode = 0;
int32_t points_in_work_coordinates = 0;
int32_t extent_in_work_coordinates = 0;
int32_t panel_block_display_state = 0;

namespace {

// Writes text after the tab and letter of a label (or over the letter when `replace`), never past
// the label's terminating zero.
void put_label(int32_t row, int32_t cell, const char* text, bool replace) {
  char* label = panel_axis_labels[row][cell];
  const size_t start = replace ? 1 : 2;
  size_t k = start;
  for (; k < PANEL_LABEL_SIZE - 1 && *text != 0; ++k, ++text) label[k] = *text;
  label[k] = 0;
}

}  // namespace

void panel_build_axis_labels() {
  std::memset(panel_axis_labels, 0, sizeof panel_axis_labels);
  // The rotary rows name the machine's own axes (ROTARY AXIS1 and 2 of the machine file: A about X,
  // B about Y, C about Z).
  char letters[PANEL_LABEL_CELLS] = {machine_axis_letters[0], machine_axis_letters[1], machine_axis_letters[2],
                                     "ABC"[std::clamp(rotary_axis1_index, 0, 2)],
                                     "ABC"[std::clamp(rotary_axis2_index, 0, 2)]};
  for (char& c : letters)
    if (c == 0) c = ' ';
  for (int32_t row = 0; row < PANEL_LABEL_ROWS; ++row)
    for (int32_t k = 0; k < PANEL_LABEL_CELLS; ++k) {
      panel_axis_labels[row][k][0] = '\t';
      panel_axis_labels[row][k][1] = letters[k];
    }
  // Where the program drives an axis by another letter (the controller's ROTARY1 or ROTARY2 CHAR),
  // the rows of program values give that letter too: "C(A)" is the machine's C, programmed as A.
  for (int32_t k = 3; k < 5; ++k) {
    const char word = rotary_axis_letters[k - 3];
    if (word == ' ' || word == 0 || word == letters[k]) continue;
    const char program[4] = {'(', word, ')', 0};
    for (int32_t row = 0; row < PANEL_LABEL_ROWS; ++row)
      if (row != 1 && row != 2) put_label(row, k, program, false);
  }
  for (int32_t k = 0; k < 3; ++k) {
    put_label(1, k, "m", false);
    put_label(2, k, "mt", false);
    put_label(3, k, "(t)", false);
    put_label(4, k, "(w)", false);
    put_label(5, k, "(r)", false);
    put_label(9, k, "h", false);
    put_label(10, k, "hr", false);
  }
  for (int32_t k = 3; k < 5; ++k) {
    put_label(1, k, "m", false);
    put_label(2, k, "m", false);
  }
  put_label(6, 0, "(p)", false);
  put_label(6, 1, controller_dialect == 1 ? "Y(p)" : "C(p)", true);
  put_label(6, 4, "-", true);
  put_label(7, 0, "C(c)", true);
  put_label(7, 1, "X", true);
  put_label(7, 2, "Z(c)", true);
  put_label(7, 4, "CR", true);
  put_label(8, 0, "X", true);
  put_label(8, 1, "C(c)", true);
  put_label(8, 2, "Z(c)", true);
  put_label(8, 4, "CR", true);
}

void panel_reset_state() {
  std::memset(panel_axis_labels, 0, sizeof panel_axis_labels);
  panel_coordinate_mode = 0;
  points_in_work_coordinates = 0;
  extent_in_work_coordinates = 0;
  panel_block_display_state = 0;
  picked_line_number = 0;
  measure_point_count = 0;
  for (double& v : measure_results) v = 0.0;
  for (int32_t& v : measure_axis_locks) v = 0;
}
