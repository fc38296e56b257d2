// The move stream of nc_next_move: whole programs traced move by move against golden files whose
// moves were worked out by hand, and the cases where the queues, cycles, NURBS blocks, rapid
// profiles and sub-program calls must stay within their bounds.
#include "move_trace.h"

using namespace nctest;

namespace {

class NcMoves : public NcFiles {};

struct MoveGolden {
    const char* controller;
    const char* program;
    const char* golden;
};

const MoveGolden move_goldens[] = {
    {"moves.ctl", "drill_cycles.nc", "drill_cycles.golden"},
    {"moves.ctl", "nurbs_curve.nc", "nurbs_curve.golden"},
};

}  // namespace

// A program run from memory: the text is loaded and indexed before the reset.
std::string trace_memory_program(const std::string& controller, const std::string& path)
{
    reset_everything();
    use_controller(controller);
    set_program_path(path);
    EXPECT_EQ(nc_load_and_index_program(), NC_OK);
    return trace_program_moves(path, true);
}

TEST_F(NcMoves, SubProgramCalledThreeTimesFromMemory)
{
    EXPECT_EQ(trace_memory_program("moves_memory.ctl", data_path("subprogram_calls.nc")),
              read_text(data_path("subprogram_calls.golden")));
    EXPECT_EQ(program_state, 2);
    EXPECT_EQ(subprogram_depth, 0);
}

TEST_F(NcMoves, ProgramsMatchTheirGoldenMoveTraces)
{
    for (const MoveGolden& c : move_goldens) {
        SCOPED_TRACE(c.program);
        reset_everything();
        use_controller(c.controller);
        EXPECT_EQ(trace_program_moves(data_path(c.program)), read_text(data_path(c.golden)));
        EXPECT_EQ(program_state, 2);
    }
}
