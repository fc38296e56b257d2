// Work files: the DME dump of a work, the DMF height map, their compressed forms (DMEZ, DMFZ),
// loading a work file into the current work with its placement, the placement files
// ("matrix.txt" and the import placement file) and the grids derived from a height map.
//
// Everything here runs on the UI thread inside a load or save command, except the save functions,
// which the worker also calls for its per-process save while the UI waits at its handshake.
// Readers allocate the work (work_alloc) and heap arrays of long cells; files are read whole into
// memory (and decompressed in memory), saves build the file in memory and write it through a
// temporary file in the target's folder that is renamed into place.
#pragma once

#include "definitions/machine_records.h"
#include "workmodel/work_model.h"

#include <cstddef>
#include <cstdint>
#include <string>


// Placement stored in a DME file, named by the fifth header byte.
enum DmeVariant : int32_t {
    DME_VARIANT_NONE = 0,          // no letter (or another character)
    DME_VARIANT_MACHINE = 1,       // "M": machine coordinates
    DME_VARIANT_WORK_SHIFTED = 2,  // "W": relative to the table placement
    DME_VARIANT_WORK = 3,          // "N": workpiece coordinates while the table placement was neutral
};

// Kind of a work file, decided by the ending of its path without regard to case.
enum WorkfileKind : int32_t {
    WORKFILE_KIND_NONE = 0,
    WORKFILE_KIND_DME = 1,  // ".DME", ".DMEZ"
    WORKFILE_KIND_DMF = 2,  // ".DMF", ".DMFZ"
    WORKFILE_KIND_STL = 3,  // ".STL"
};

// Results besides 1 (success) and the allocation codes of work_alloc.
enum WorkfileResult : int32_t {
    WORKFILE_OK = 1,
    // The file is destroyed, truncated, names impossible counts, or no reader takes its ending.
    WORKFILE_BAD_DATA = -20,
    // The target could not be created, written or renamed into place (a message was shown).
    WORKFILE_CANNOT_WRITE = -21,
    // A save target the writer cannot produce (".DMF", ".DMFZ", an unknown ending).
    WORKFILE_UNSUPPORTED_TARGET = -22,
    // Compression of the saved work failed.
    WORKFILE_COMPRESSION_FAILED = -23,
    // A load refused before the current work was touched (unreadable or broken compressed file,
    // a file of a kind no reader takes); the current work is unchanged.
    WORKFILE_REFUSED = -24,
};

// Size in bytes of the DME header and placement before the counts.
constexpr size_t DME_HEADER_BYTES = 12;
constexpr size_t DME_COUNTS_OFFSET = 108;
constexpr size_t DME_CELLS_OFFSET = 152;
constexpr size_t DMF_HEADER_BYTES = 156;

// Test and fuzz hook: a file whose grids would hold more cells than this is refused with
// WORKFILE_BAD_DATA before anything is allocated (0: only the model's own limits apply).
extern int64_t workfile_cell_limit;
// Test and fuzz hook: a compressed work file whose plain form would be larger than this many bytes
// is refused before it is decompressed (0: below 4 GiB).
extern int64_t workfile_plain_limit;

// ---------------------------------------------------------------------------------------------
// Kinds and paths
// ---------------------------------------------------------------------------------------------

WorkfileKind workfile_kind_of(const std::string& path);
// 1 when the path ends in ".DMEZ" or ".DMFZ" (any case).
int32_t workfile_is_compressed_name(const std::string& path);

// ---------------------------------------------------------------------------------------------
// DME work file
// ---------------------------------------------------------------------------------------------

// Builds a DME file of the current undo level into out: header "V1.0M", "V1.0N" or "V1.0W" by the
// export-in-work flag and the table placement (inverse rotation 9 values, offset 3 values).
void workfile_encode_dme(const WorkModel& work, int32_t export_in_work, int32_t table_rotated,
                         const double inverse_rotation[9], const double table_offset[3], std::string& out);
// Appends the cell records of one grid in storage order (count, positions, attributes, values).
void workfile_write_grid_cells(std::string& out, int32_t capacity, int64_t cells, const int32_t* counts,
                               const double* positions, const uint8_t* attributes, const int32_t* values);

// Saves the work by the ending of path: ".DME" a DME file, ".DMEZ" a compressed DME file, ".STL"
// the surface (workfile_save_stl with stl_mode); ".DMF", ".DMFZ" and other endings are refused. A
// failure shows a message. Returns 1, WORKFILE_CANNOT_WRITE, WORKFILE_UNSUPPORTED_TARGET,
// WORKFILE_COMPRESSION_FAILED or the negative code of the STL save.
int32_t workfile_save(const WorkModel& work, const std::string& path, int32_t stl_mode, int32_t export_in_work,
                      int32_t table_rotated, const double inverse_rotation[9], const double table_offset[3]);
// workfile_save of the current work with export_in_work_coordinates (or the override when it is
// 0 or 1) and the current table placement: the save command, batch and macro saves.
int32_t workfile_save_current_work(const std::string& path, int32_t stl_mode, int32_t export_override = -1);
// The worker's per-process save: the current work as "<prefix>_<process %03d>_T<tool %03d>.DME".
int32_t workfile_save_process_work(const std::string& prefix, int32_t process_number, int32_t tool_number);
// The worker's per-process save hook (process_save_hook): the current work saved to file_name.
int32_t workfile_save_process_file(const char* file_name);

// Reads a DME image into work (released first). With with_table_placement the stored placement is
// taken without snapping and, when move_onto_table is set, moved onto the current table
// placement. Returns 1, WORKFILE_BAD_DATA (nx = 0) or an allocation code (nx = 0).
int32_t workfile_read_dme_data(WorkModel& work, const uint8_t* data, size_t size, int32_t with_table_placement,
                               int32_t move_onto_table);
// The same from a file (read whole; a compressed file is not decompressed here).
int32_t workfile_read_dme_with_table_placement(WorkModel& work, const std::string& path, int32_t move_onto_table);
// Variant of a DME file or image from its fifth byte ("M" 1, "W" 2, "N" 3, else 0; 0 when unreadable).
DmeVariant workfile_read_dme_variant(const std::string& path);
DmeVariant workfile_dme_variant_of(const uint8_t* data, size_t size);

// ---------------------------------------------------------------------------------------------
// DMF height map
// ---------------------------------------------------------------------------------------------

// Reads a DMF image into work (released first) with the import placement (snapped; replaced by the
// table placement when import_in_work_coordinates is set). Returns 1, WORKFILE_BAD_DATA (nx = 0,
// a message for a derived line too long for a cell) or an allocation code (nx = 0).
int32_t workfile_read_dmf_data(WorkModel& work, const uint8_t* data, size_t size, const double import_placement[12]);

// ---------------------------------------------------------------------------------------------
// Grids derived from a height map
// ---------------------------------------------------------------------------------------------

// Crossings of a row of top heights (material at and below each height) with the level; heights
// at first, first + stride, ...; coords the n grid coordinates of the row. Writes at most n + 1
// entries to out.
void workfile_row_crossings_below(const double* first, int64_t stride, double row_min, double row_max, int32_t n,
                                  double pitch, double level, const double* coords, double* out,
                                  int32_t& out_count);
// The same for a row of bottom heights (material at and above each height).
void workfile_row_crossings_above(const double* first, int64_t stride, double row_min, double row_max, int32_t n,
                                  double pitch, double level, const double* coords, double* out,
                                  int32_t& out_count);
// Replaces the two other grids by slices of the source grid (GRID_X, GRID_Y, GRID_Z) along its
// axis; direction > 0 takes the top entries and the crossings below, < 0 the bottom entries and the
// crossings above. Returns 1, WORKFILE_BAD_DATA when a derived line would exceed DEXEL_CELL_MAX
// entries (a message is shown), or the failure code of work_store_cell.
int32_t workfile_derive_grids_from_one(WorkModel& work, int32_t source_grid, int32_t direction);
// The same from the Z-line grid: entry 1 the top entries, 0 the bottom entries.
int32_t workfile_derive_grids_from_z(WorkModel& work, int32_t entry);
// Empties every cell of the grid that holds two entries with the first above the second.
void workfile_empty_inverted_cells(WorkModel& work, int32_t grid);

// ---------------------------------------------------------------------------------------------
// Finishing an STL voxelisation: tidying the raw crossing lists and reconciling the three grids
// ---------------------------------------------------------------------------------------------

// Counts of the X-, Y- and Z-line grids (in this order) as they were before the reconciliation,
// and one odd-line flag per grid; set up by workfile_finish_stl_voxels.
extern const int32_t* workfile_initial_counts[3];
extern int32_t workfile_odd_line_flags[3];

// Sorts a list ascending (attribute bytes move with their positions, values stay); a single
// entry becomes two equal entries (count 2; the arrays hold at least two).
void workfile_sort_entries(int32_t& count, double* positions, uint8_t* attributes);
// Tidies the raw crossing list of every line of the Z-, X- and Y-line grids: sorted, equal
// positions merged (flags OR-ed, the value counting the duplicates), one entry doubled, three
// entries reduced to the outer two. Returns 1 or the failure code of work_store_cell.
int32_t workfile_tidy_hit_lists(WorkModel& work);
// The same, every list then clipped to the first and last grid coordinate of its line's axis.
int32_t workfile_tidy_hit_lists_clipped(WorkModel& work);
// Clips a list to [low, high] in place; new ends carry attribute 0 and value 0.
void workfile_clip_entry_list(double* positions, uint8_t* attributes, int32_t* values, int32_t& count, double low,
                              double high);
// One reconciliation pass (0 every grid, lines of more than two entries; 1 the grids whose odd-line
// flag is set, lines of odd count) over the X-, Y- and Z-line grids: each gap of a line is decided
// by the crossing lines of the two other grids. Returns 1 or the failure code of work_store_cell.
int32_t workfile_reconcile_grids(WorkModel& work, int32_t pass);
// Every attribute byte and value of the three grids set to 0. Returns 1 or a store failure.
int32_t workfile_clear_attributes_and_values(WorkModel& work);
// The whole finishing order: tidy (clipped when asked), initial counts, pass 0, pass 1 when a
// line was left odd, attributes and values cleared. Returns 1 or a failure code.
int32_t workfile_finish_stl_voxels(WorkModel& work, int32_t clipped);

// ---------------------------------------------------------------------------------------------
// Compressed work files
// ---------------------------------------------------------------------------------------------

// 1 when the file's first byte is 0x0A (a compressed work file); 0 when not or unreadable.
int32_t workfile_is_compressed(const std::string& path);
// 1: the compression is always linked in.
int32_t workfile_compression_available();
// File to file; the target is written through a temporary file. Returns 1, or -2 when the source
// cannot be read, the data do not (de)compress or the target cannot be written.
int32_t workfile_compress_lzms(const std::string& source, const std::string& target);
int32_t workfile_decompress_lzms(const std::string& source, const std::string& target);
// Reads a whole file into out. Returns 1 or -1.
int32_t workfile_read_bytes(const std::string& path, std::string& out);

// ---------------------------------------------------------------------------------------------
// Loading and placement
// ---------------------------------------------------------------------------------------------

// Reads a plain work file by the ending of its path (".DME", ".DMF", ".STL" with the import
// placement, the pitch and the STL axis) into work. Returns 1, WORKFILE_BAD_DATA (also for an ending no reader takes) or an allocation code; on
// failure nx is 0.
int32_t workfile_read(WorkModel& work, const std::string& path, const double import_placement[12], double pitch,
                      int32_t stl_axis);
// workfile_read with the identity import placement.
int32_t workfile_load(WorkModel& work, const std::string& path, double pitch, int32_t stl_axis);
// The load-work command's work-file steps for the current work: kind, decompression in memory,
// import coordinates from the DME variant, reading, messages, work_defined and the work pitch.
// Status part 0 shows "Reading WORK" while the file is read and "Read End" after a read work.
// Returns 1, WORKFILE_REFUSED (current work kept), or the reader's failure (no work defined).
int32_t workfile_load_work(const std::string& path);

// A work file taken apart before it is read, so that the load command can ask its questions in
// between: the kind by the path's ending (any ending but the DME and DMF ones is STL), for DME and
// DMF the plain image (decompressed in memory when the file holds a compressed image) and, while
// the table placement is shifted or rotated, the DME variant letter.
struct WorkfileLoadPlan {
    std::string path;
    WorkfileKind kind = WORKFILE_KIND_NONE;
    int32_t compressed = 0;      // 1 when the file held a compressed image
    std::string image;           // DME and DMF: the plain image
    DmeVariant variant = DME_VARIANT_NONE;
};
// Reads and checks the file without touching the current work. Returns 1, or WORKFILE_REFUSED
// after a message (unreadable file, an STL path with another ending, a compressed image that does
// not decompress, a ".DMEZ" / ".DMFZ" file that holds no compressed image: "Broken Data?").
int32_t workfile_prepare_load(const std::string& path, WorkfileLoadPlan& plan);
// import_in_work_coordinates from the plan's variant letter: M 0, W and N 1, none unchanged.
void workfile_apply_dme_variant(const WorkfileLoadPlan& plan);
// Reads a prepared plan into the current work (released first), with the current import settings;
// a DME with a variant letter is read with its table placement. The image is freed. Returns as
// workfile_load_work.
int32_t workfile_read_prepared(WorkfileLoadPlan& plan);
// The load command's read: the prepared plan read into fresh (a record that holds no work) with the
// current import settings, the current work and every setting left as they are. The image is freed.
// Returns 1, or after the reader's message its failure with fresh empty.
int32_t workfile_read_prepared_into(WorkfileLoadPlan& plan, WorkModel& fresh);
// Makes the work read by workfile_read_prepared_into the current work (what the current record
// still holds is released: the caller frees its display first) and defines it: the work folder,
// the work pitch, "Read End" in the status bar, "matrix.txt" after a DME file. fresh is left empty.
void workfile_take_read_work(const WorkfileLoadPlan& plan, WorkModel& fresh);

// Replaces [min, max] by the axis-aligned box of its eight corners mapped through the placement.
void workfile_transform_extent(const WorkModel& work, double minimum[3], double maximum[3]);
// Turns a newly defined stock by the rotary values of the active work offset (TABLE and MIX types)
// and recomputes the inverse placement; the caller sets the rotated flag.
void workedit_apply_table_rotation(WorkModel& work);
// Fills the placement from the [Define] STL MATRIX file (12 lines); values without a line keep the
// identity's. Nothing happens when the setting is empty or the file cannot be opened.
void workfile_read_matrix_file(double placement[12]);
// Writes "matrix.txt" in the current folder from the work's placement when CHECK MATRIX is on.
// Returns 1 (also when off), or WORKFILE_CANNOT_WRITE.
int32_t workfile_write_matrix_file(const WorkModel& work);
// Cell offsets of the work's grid inside the base shape's grid along x, y, z: the margins of the
// last grid prepared by workfile_setup_margin_grid (5 each).
extern int32_t base_shape_cell_offset[3];
// Prepares target (released first) as a one-level grid grown by 5 lines on each side of every axis
// of work; writes the first and last corner and the margins (also into base_shape_cell_offset). The
// caller sets the pitch and allocates.
void workfile_setup_margin_grid(const WorkModel& work, WorkModel& target, double first_corner[3],
                                double last_corner[3], int32_t margins[3]);

// Clears the folder's process-wide state.
void workfile_reset();
