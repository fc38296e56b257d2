// Interference checks of the machine parts (HEAD, HEAD1, HEAD2 meshes) and of the tool and holder
// rings against the work and the fixtures (vices, TABLE, TABLE1, TABLE2, basic models), with the
// results they leave: one hit flag per pair and the pair codes of the probes.
//
// Callers: the worker thread during a run, the UI thread for manual moves and the control-point
// dialog while no run is on or the worker is held. Each call places points in its own scratch (on
// its stack), so calls from two threads do not disturb each other's geometry; they read the part
// meshes, the work, the tool rings and the machine records, which nobody changes during a check.
// Nothing is allocated during a check.
#pragma once

#include "definitions/settings.h"
#include "run/axis_position.h"

#include <atomic>
#include <cstdint>


// Code of an interfering pair: tens digit the machine part, units digit the target; 0 none.
enum InterferencePart : int32_t {
    INTF_PART_HOLDER = 0,
    INTF_PART_HEAD = 1,
    INTF_PART_HEAD1 = 2,
    INTF_PART_HEAD2 = 3,
};
enum InterferenceTarget : int32_t {
    INTF_TARGET_WORK_Z = 1,  // work, found in the Z-line grid
    INTF_TARGET_WORK_X = 2,
    INTF_TARGET_WORK_Y = 3,
    INTF_TARGET_VICE = 4,
    INTF_TARGET_TABLE = 5,
    INTF_TARGET_TABLE1 = 6,
    INTF_TARGET_TABLE2 = 7,
    INTF_TARGET_BASIC_ONE = 8,   // one basic model (region pieces)
    INTF_TARGET_BASIC_MANY = 9,  // several basic models
};

// One flag per pair, indexed by PairCheckIndex; set to 1 by the checks, cleared by the check
// policy. Atomic because the worker and the UI thread both run checks.
extern std::atomic<int32_t> interference_hit_flags[PAIR_CHECK_SETTINGS_COUNT];
// Code of the first interfering pair of the last stopping probe (0 none); cleared on entry.
extern std::atomic<int32_t> head_probe_pair_code;
extern std::atomic<int32_t> holder_probe_pair_code;

// Clears the flags and the probe codes (part of the folder's reset, kin_reset).
void intf_reset_results();

// Tests the part at machine_position against its targets and sets the flag of every pair found
// interfering (each target up to its first crossing).
void intf_check_head_part();
void intf_check_head1_part();
void intf_check_head2_part();

// The same at the given machine position. With CHECK OF OUTPUT LENGTH = ALL and the holder check
// mode 1 the first interfering pair ends the probe with its code in head_probe_pair_code and no
// flag set; otherwise flags are set as by the check and the code stays 0.
void intf_probe_head_part(const AxisPosition& position);
void intf_probe_head1_part(const AxisPosition& position);
void intf_probe_head2_part(const AxisPosition& position);

// Tests the segments between rings first_ring ... end_ring - 1 of the current tool (placed at the
// tip, turned by the current angles) against the vices, TABLE2, TABLE1, TABLE and the basic
// models, at machine_position. A range starting at ring 0 sets the TOOL pairs, any other the ARBOR
// pairs. box_min, box_max and box_corners (8 x 3 doubles) bound the range in the tool frame.
void intf_check_holder_rings(int32_t first_ring, int32_t end_ring, const double box_min[3],
                             const double box_max[3], const double box_corners[24], const double tip[3]);
// The same at the given machine position. A range not starting at ring 0 during a run, with CHECK
// OF OUTPUT LENGTH = ALL and the holder check mode 1, stops at the first interfering pair with its
// code in holder_probe_pair_code and no flag set; otherwise flags as the check, the code stays 0.
void intf_probe_holder_rings(int32_t first_ring, int32_t end_ring, const double box_min[3],
                             const double box_max[3], const double box_corners[24], const AxisPosition& position,
                             const double tip[3]);
