// Display flags that the readers, tool selection and the kinematics set and the view reads: the
// rebuild flags of the display lists (machine parts, axis triad, coordinate axes, work levels,
// tools and holders), the display offsets of reversed view axes, and the hook that sets the view's
// rotation centre.
//
// The rebuild flags are raised on the UI thread and on the worker thread during a run, and cleared
// only by the view's list builders on the UI thread: they are atomic. Raise with view_raise_dirty
// (release); a builder takes its flag with view_take_dirty (an exchange with 0) before it builds, so
// a raise that lands during the build stays set for the next frame. The offsets and the hook are
// written by one thread at a time. Allocates nothing. Reset by def_reset_state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "definitions/settings.h"

// One rebuild flag: 0 clear, 1 raised.
using DirtyFlag = std::atomic<uint8_t>;

inline void view_raise_dirty(DirtyFlag& flag) { flag.store(1, std::memory_order_release); }
// Clears the flag and returns whether it was raised; what the raiser wrote before the raise is
// visible after a take that returns true.
inline bool view_take_dirty(DirtyFlag& flag) { return flag.exchange(0, std::memory_order_acq_rel) != 0; }
inline bool view_is_dirty(const DirtyFlag& flag) { return flag.load(std::memory_order_acquire) != 0; }

// The rebuild flags of the work display lists, one per undo level (level count from the UNDO
// setting, at most CFG_UNDO_MAX + 1). Fixed storage, so that resizing never moves a flag that
// another thread is raising.
struct WorkListDirtyFlags {
  DirtyFlag level[CFG_UNDO_MAX + 1] = {};
  std::atomic<int32_t> count{2};
  size_t size() const { return static_cast<size_t>(count.load(std::memory_order_acquire)); }
  // Sets the level count (clamped to 1 ... CFG_UNDO_MAX + 1) and every flag to value.
  void assign(size_t levels, uint8_t value);
  DirtyFlag& operator[](size_t i) { return level[i]; }
  DirtyFlag* begin() { return level; }
  DirtyFlag* end() { return level + size(); }
};

// Machine-part display lists with a rebuild flag in list_dirty_flags. (The tool and holder lists
// have their flags in tool_list_dirty_flags.)
enum ViewListId : int32_t {
    VIEW_LIST_TABLE = 0,
    VIEW_LIST_TABLE1,
    VIEW_LIST_TABLE2,
    VIEW_LIST_VICES,
    VIEW_LIST_BASIC,
    VIEW_LIST_HEAD,
    VIEW_LIST_HEAD1,
    VIEW_LIST_HEAD2,
    VIEW_LIST_CARRIAGES,
    VIEW_LIST_MACHINE_PART_COUNT
};
extern DirtyFlag list_dirty_flags[VIEW_LIST_MACHINE_PART_COUNT];
// The screen-corner axis triad and the coordinate axes; both start raised so that the first frame
// builds them.
extern DirtyFlag axis_triad_dirty;
extern DirtyFlag coordinate_axes_dirty;

// Rebuild flags of the work display lists, one per undo level.
extern WorkListDirtyFlags work_list_dirty;

// Set to 1 after every tool selection; the view rebuilds its tool lists and clears it.
extern DirtyFlag tool_lists_dirty;
// Rebuild flags that the tool profile builder sets.
enum ToolListDirtyIndex { LIST_DIRTY_TOOL = 0, LIST_DIRTY_HOLDER = 1, LIST_DIRTY_HEAD_ROTARY = 2, LIST_DIRTY_TOOL_COUNT = 3 };
extern DirtyFlag tool_list_dirty_flags[LIST_DIRTY_TOOL_COUNT];

// Display of reversed view axes, set by the kinematics.
extern double view_reversal_offsets[3];    // display offsets for reversed view axes
extern uint8_t view_no_reversal_offsets;   // leave the offsets out
extern int32_t view_table_not_turned;      // draw the table unturned

// Marks the machine-part lists, the axis triad, the coordinate axes and every work list for rebuilding.
void view_mark_machine_lists_dirty();

// Sets the view's rotation centre. The view installs the routine that does it; without a view the
// call only counts (unattended runs and tests).
using ViewRotationCentreHandler = void (*)();
extern ViewRotationCentreHandler view_rotation_centre_handler;
extern int32_t view_rotation_centre_requests;
void view_set_rotation_centre();

// Restores the values above to their start-up state (part of def_reset_state).
void cfg_reset_display_flags();
