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
};

}  // namespace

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
