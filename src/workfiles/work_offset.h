// Work offset: grows (positive distance) or shrinks (negative distance) a work into a second model
// on the same placement and pitch, grown by the margin m = ceil(|d| / pitch) cells on every side
// when growing. Offset kernels each read one grid of the unchanged source and add material to (or
// remove it from) one grid of the destination; gap closing then merges the gaps no grid layer sees.
// The clamped kernels do the same for a destination of the source's own size (the reference shape
// of difference painting).
//
// Grid axes: every grid has a line axis, a column axis and a row axis, cell = column + row x columns:
// Z grid (z; x, y), X grid (x; y, z), Y grid (y; z, x). Kernels take the grid by its selector
// (GRID_X, GRID_Y, GRID_Z of the work model). Cross-row kernels write into the grid that shares the
// source's row axis, cross-column kernels into the grid that shares its column axis.
//
// UI thread only. Lines are read and written through the caller's OffsetScratch (10,000 entries per
// buffer); a change that would make a line longer than that is refused, the line keeps its entries
// and the scratch counts it, and the operation then refuses its result. Stored lines carry
// attribute 0 and value 0. The kernels advance the progress display by each source row and pump
// messages between rows.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>


enum OffsetDirection : int32_t { OFFSET_NORMAL = 1, OFFSET_Z = 2, OFFSET_HORIZONTAL = 3 };

// Codes of the offset and of difference painting beyond the work model's.
enum WorkEditResultCode : int32_t {
  // A line would have held more than DEXEL_CELL_MAX entries; the result was discarded.
  WORKEDIT_LINE_TOO_LONG = -30001,
  // The distance or margin is not a finite number, or the grown grid cannot be addressed.
  WORKEDIT_BAD_DISTANCE = -30002,
  // There is no work, or no base shape to compare with.
  WORKEDIT_NO_WORK = -30003,
  // A line of the destination could not be stored (no memory).
  WORKEDIT_NO_MEMORY = -30004,
  // Another long work edit is running (its message pump reached this one); nothing was done.
  WORKEDIT_BUSY = -30005,
  // The escape key ended the edit; the work is unchanged.
  WORKEDIT_ABORTED = -30006,
};

// Per-line buffers of one operation. The attribute and value buffers stay zero.
struct OffsetScratch {
  double source[DEXEL_CELL_MAX];
  double target[DEXEL_CELL_MAX];
  uint8_t attributes[DEXEL_CELL_MAX];
  int32_t values[DEXEL_CELL_MAX];
  // Lines left unchanged because the change would exceed DEXEL_CELL_MAX entries.
  int64_t lines_too_long;
  // Lines that could not be stored for want of memory.
  int64_t lines_not_stored;
};
// Clears the scratch (zero attribute and value buffers, no failures counted).
void workedit_clear_scratch(OffsetScratch& scratch);

// The offset destination: a model beside the table of works; nx 0 while it holds nothing.
extern WorkModel offset_work_model;

// Copies every line of the three grids (count, positions, attributes, values) of source cell (i, j)
// into destination cell (i + margin, j + margin), Z grid first, then X, then Y. margin 0 copies
// like for like. The destination is allocated and at least as large. Returns 1, or
// WORKEDIT_NO_MEMORY when a line could not be stored.
int32_t workedit_copy_into_grown_grid(const WorkModel& source, int32_t margin, WorkModel& destination);

// Sets up and allocates the destination of an offset of work by distance: one level, the work's
// pitch and placement, counts grown by 2m and origin moved by -m * pitch when distance > 0. Returns
// 1 with margin_out = m, WORKEDIT_BAD_DISTANCE, or the allocation code (destination nx 0).
int32_t workedit_prepare_offset_destination(const WorkModel& work, double distance, WorkModel& destination,
                                            int32_t& margin_out);
// Runs the kernels of the direction mode (shrinking by a ball when distance < 0; a mode other than
// 1, 2 or 3 behaves as OFFSET_HORIZONTAL), then gap closing on the destination. Returns 1, or
// WORKEDIT_LINE_TOO_LONG / WORKEDIT_NO_MEMORY when a line could not take its change (the
// destination is then incomplete and must be discarded).
int32_t workedit_offset(const WorkModel& source, int32_t margin, int32_t direction_mode, double distance,
                        WorkModel& destination);
// The offset of the work in place: prepares offset_work_model, copies, offsets with progress
// ("Offset"), and puts the result in the place of work (one undo level, bounds in its extent box,
// every display block changed). Returns 1, 0 when distance is 0 (nothing happens), or a negative
// code with work unchanged and offset_work_model empty; a line too long is also reported with a
// message. Holds the long-edit guard (WORKEDIT_BUSY while another long edit runs).
int32_t workedit_offset_work(WorkModel& work, double distance, int32_t direction_mode);

// Offset of the base shape into the reference for difference painting: destination of the source's
// own size, growth always by a ball, neighbourhoods clamped to the grid and line ends kept within
// 0.1 of the first and last line coordinate. Returns as workedit_offset.
int32_t workedit_offset_for_difference(const WorkModel& source, int32_t margin, double distance,
                                       WorkModel& destination);

// ---- Kernels (source grid selector; margin m; distance d; r = |d|) ----------------------------
void workedit_erode_same(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                         double distance, OffsetScratch& scratch);
void workedit_erode_cross_row(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                              double distance, OffsetScratch& scratch);
void workedit_erode_cross_column(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                                 double distance, OffsetScratch& scratch);
void workedit_dilate_sphere_same(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                                 double distance, OffsetScratch& scratch);
void workedit_dilate_sphere_cross_row(const WorkModel& source, int32_t grid, WorkModel& destination,
                                      int32_t margin, double distance, OffsetScratch& scratch);
void workedit_dilate_sphere_cross_column(const WorkModel& source, int32_t grid, WorkModel& destination,
                                         int32_t margin, double distance, OffsetScratch& scratch);
void workedit_dilate_sphere_same_clamped(const WorkModel& source, int32_t grid, WorkModel& destination,
                                         int32_t margin, double distance, OffsetScratch& scratch);
void workedit_dilate_sphere_cross_row_clamped(const WorkModel& source, int32_t grid, WorkModel& destination,
                                              int32_t margin, double distance, OffsetScratch& scratch);
void workedit_dilate_sphere_cross_column_clamped(const WorkModel& source, int32_t grid, WorkModel& destination,
                                                 int32_t margin, double distance, OffsetScratch& scratch);
// Z grid only: disc in XY (Z lines unchanged into the disc, X and Y lines at the layers inside).
void workedit_dilate_disc_same(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                               OffsetScratch& scratch);
void workedit_dilate_disc_cross_row(const WorkModel& source, WorkModel& destination, int32_t margin,
                                    double distance, OffsetScratch& scratch);
void workedit_dilate_disc_cross_column(const WorkModel& source, WorkModel& destination, int32_t margin,
                                       double distance, OffsetScratch& scratch);
// Horizontal growth of X and Y lines within their z layer.
void workedit_dilate_layer_x(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                             OffsetScratch& scratch);
void workedit_dilate_layer_y(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                             OffsetScratch& scratch);
void workedit_dilate_layer_x_to_y(const WorkModel& source, WorkModel& destination, int32_t margin,
                                  double distance, OffsetScratch& scratch);
void workedit_dilate_layer_y_to_x(const WorkModel& source, WorkModel& destination, int32_t margin,
                                  double distance, OffsetScratch& scratch);
// Z mode: Z lines lengthened by d at both ends; X and Y lines stacked trunc(d / p) layers up and down.
void workedit_extend_lines(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                           OffsetScratch& scratch);
void workedit_stack_y_lines(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                            OffsetScratch& scratch);
void workedit_stack_x_lines(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                            OffsetScratch& scratch);

// ---- Passes on one model -----------------------------------------------------------------------
// After OFFSET_Z: X and Y lines filled between neighbouring Z lines that both hold a z layer.
void workedit_fill_xy_between_columns(WorkModel& model, OffsetScratch& scratch);
// After OFFSET_HORIZONTAL: Z lines filled between neighbouring layers whose X (or Y) lines both hold
// the Z line's column (row) coordinate.
void workedit_fill_z_between_layers(WorkModel& model, OffsetScratch& scratch);
// Merges, on every line of the three grids, neighbouring segments whose gap holds no layer of the
// line's axis strictly inside; a line whose count changed is stored with zero attributes.
void workedit_close_gaps(WorkModel& model, OffsetScratch& scratch);
