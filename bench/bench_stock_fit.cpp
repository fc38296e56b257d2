// Cost of the fitted stock's record and its weighing: the moves of a PCB-like program (traces of a
// D1 end mill at random places of a board, each reached by a rapid across at Z1, a rapid down to
// Z0.2 and a plunge at feed to Z-0.1, then four feed moves of up to 2 mm) are given to the stock
// fit's record as the data check gives them, and the program's end weighs them. Before, each
// feed move asked every rapid over its 10 mm square and each rapid down every cut in it: the cost
// grew with the square of the traces (108 s for 20,000 traces). Arguments: the traces (20,000 and
// 80,000) and the board: 0, 90 x 50 mm for 20,000 traces and as much more for more (the traces as
// dense); 1, 90 x 50 mm whatever the traces (each place crossed four times as often: a rapid down
// asks the cuts near its end). Reported: the time per trace, which stays within a factor of two
// from 20,000 to 80,000 traces (the record outgrows the processor's caches: the work per trace is
// the same).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "nc/stock_clearance.h"

namespace {

std::vector<NcFitMove> pcb_moves(int32_t traces, bool fixed_board)
{
    std::mt19937 random(1);
    const double scale = fixed_board ? 1.0 : std::sqrt(double(traces) / 20000.0);
    const double half_x = 45.0 * scale, half_y = 25.0 * scale;
    std::uniform_real_distribution<double> across_x(-half_x, half_x), across_y(-half_y, half_y), step(-2.0, 2.0);
    std::vector<NcFitMove> moves;
    double at[3] = {0.0, 0.0, 5.0};
    auto move = [&](bool cut, double x, double y, double z) {
        NcFitMove m{};
        m.cut = cut;
        m.straight = true;
        const double to[3] = {x, y, z};
        for (int32_t k = 0; k < 3; ++k) {
            m.start[k] = at[k];
            m.end[k] = to[k];
            m.axis_before[k] = m.axis[k] = k == 2 ? 1.0 : 0.0;
            m.lo[k] = std::min(at[k], to[k]);
            m.hi[k] = std::max(at[k], to[k]);
            at[k] = to[k];
        }
        m.reach = 0.5;
        m.height_programmed = z != m.start[2];
        m.zero_height = 0.0;
        moves.push_back(m);
    };
    move(false, 0.0, 0.0, 5.0);
    for (int32_t t = 0; t < traces; ++t) {
        double x = across_x(random), y = across_y(random);
        move(false, at[0], at[1], 1.0);
        move(false, x, y, 1.0);
        move(false, x, y, 0.2);
        move(true, x, y, -0.1);
        for (int32_t s = 0; s < 4; ++s) {
            x = std::clamp(x + step(random), -half_x, half_x);
            y = std::clamp(y + step(random), -half_y, half_y);
            move(true, x, y, -0.1);
        }
    }
    move(false, at[0], at[1], 5.0);
    return moves;
}

void BM_StockFitEvidence(benchmark::State& state)
{
    const int32_t traces = static_cast<int32_t>(state.range(0));
    const std::vector<NcFitMove> moves = pcb_moves(traces, state.range(1) != 0);
    nc_stock_fit_wanted = 1;
    for (auto _ : state) {
        nc_reset_stock_fit_moves();
        for (const NcFitMove& m : moves) nc_fit_add_move(m);
        nc_fit_end_of_program();
        benchmark::ClobberMemory();
    }
    nc_stock_fit_wanted = 0;
    if (!(nc_stock_fit_moves.cut_max[2] > -0.2)) state.SkipWithError("the traces show no cut");
    state.counters["per_trace"] = benchmark::Counter(double(traces) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rapids"] = double(nc_stock_fit_moves.rapids.size());
}

}  // namespace

BENCHMARK(BM_StockFitEvidence)
    ->Args({20000, 0})
    ->Args({80000, 0})
    ->Args({20000, 1})
    ->Args({80000, 1})
    ->Unit(benchmark::kMillisecond);
