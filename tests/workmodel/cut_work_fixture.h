// A test that cuts a work of its own: the run state and the cut are reset before and after it, the
// length and chip-width checks are off, the work counts as defined, the move pitch the test sets is
// put back and the work is freed at its end.
#pragma once

#include <gtest/gtest.h>

#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

class CutWorkFixture : public ::testing::Test {
protected:
    explicit CutWorkFixture(WorkModel& work) : work_(work) {}
    void SetUp() override
    {
        sim_reset_run_state();
        work_cut_reset();
        length_check_mode = 0;
        bottom_check_mode = 0;
        work_defined = 1;
        saved_move_pitch_ = move_pitch_length;
    }
    void TearDown() override
    {
        if (work_.nx != 0) work_free(work_);
        work_ = WorkModel{};
        work_defined = 0;
        work_cut_reset();
        sim_reset_run_state();
        move_pitch_length = saved_move_pitch_;
    }
    // The test's work becomes a block of the box (x, y, z lowest, then highest) at the pitch, with
    // one undo level and its grid views bound.
    void make_block(const double box[6], double pitch)
    {
        if (work_.nx != 0) work_free(work_);
        work_ = WorkModel{};
        work_.level_count = 1;
        ASSERT_GE(work_create_box(work_, box, pitch), 0);
        work_bind_grid_views(work_);
    }

private:
    WorkModel& work_;
    double saved_move_pitch_ = 0.0;
};

// Makes the current tool a flat end, ball or bull nose (corner: its corner radius) of the diameter,
// edge_length long, with no holder and no length line.
inline void set_cut_tool(int32_t type, double diameter, double corner, double edge_length)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = type;
    current_tool.diameter = static_cast<float>(diameter);
    current_tool.corner_radius = static_cast<float>(corner);
    current_tool.length = static_cast<float>(edge_length);
    if (type == BULL) {
        current_tool.corner_height = static_cast<float>(corner);
        current_tool.corner_offset = static_cast<float>(diameter / 2 - corner);
    }
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 3 * 16;
}
