// A test that cuts a work of its own: the run state and the cut are reset before and after it, the
// length and chip-width checks are off, the work counts as defined, the move pitch the test sets is
// put back and the work is freed at its end.
#pragma once

#include <gtest/gtest.h>

#include "definitions/settings.h"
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

private:
    WorkModel& work_;
    double saved_move_pitch_ = 0.0;
};
