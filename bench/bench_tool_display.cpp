// A full repaint of the tool display's pictures into an image: the large picture of the current tool
// with its parameter fields and the eleven ring cells, each pocket's profile values worked out from
// its own records. Reports the allocations of one repaint (allocations_per_repaint).
// The repaints the tool display makes when it serves the worker's request at the redraw handshake
// (the worker waits meanwhile, so the time adds to that of one 5 ms poll): the ring alone after a
// standby change, and picture, fields and ring after a tool change, from the magazine tables.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

#include "bench_alloc_counter.h"
#include "definitions/colour_sets.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "dialogs/tool_display_painting.h"
#include "dialogs/tool_ring.h"
#include "definitions/tool_profile_values.h"
#include "definitions/tools.h"
#include "dialogs/tool_display_layout.h"
#include "dialogs/tool_parameter_text.h"
#include "dialogs/tool_shape_drawing.h"

namespace {

constexpr int kPockets = 12;

struct Pocket {
    ToolEntry tool{};
    ToolLengthEntry lengths{};
    HolderProfile holder{};
};

Pocket make_pocket(int i) {
    static const int32_t types[kPockets] = {BALL, FLAT, BULL, TAPERBALL, VERTICAL, OVAL,
                                            T_THROW, RADIUS, DRILL, FLAT, BULL, BALL};
    Pocket p;
    ToolEntry& t = p.tool;
    t.defined = 1;
    t.type = types[i];
    t.diameter = 6.0f + i;
    t.corner_radius = t.type == BALL ? t.diameter / 2.0f : 1.0f;
    t.corner_offset = t.type == OVAL ? t.diameter : 2.0f;
    t.corner_height = 2.0f;
    t.side_angle = t.type == TAPERBALL ? 5.0f : 0.0f;
    t.bottom_angle = t.type == DRILL ? 59.0f : 0.0f;
    t.t_throw_height = 4.0f;
    t.shank_diameter = 6.0f;
    t.upper_corner_radius = 0.5f;
    t.length = t.type == T_THROW ? 4.0f : 25.0f;
    t.group_start[0] = t.group_start[1] = t.group_start[2] = -1;
    p.lengths.semicolon_value = -1.0f;
    if (i % 3 != 0) {
        p.lengths.kind = i % 3 == 1 ? TOOL_LENGTH_2 : TOOL_LENGTH_3;
        const float values[6] = {60, 35, 5, 2, 20, 16};
        for (int k = 0; k < 6; ++k) p.lengths.values[k] = values[k];
    }
    if (i % 2 == 0) {
        p.holder.defined = 1;
        p.holder.kind = HOLDER_ARBOR;
        p.holder.point_count = 2;
        p.holder.diameters[0] = 30;
        p.holder.lengths[0] = 20;
        p.holder.diameters[1] = 45;
        p.holder.lengths[1] = 25;
    }
    return p;
}

const std::string kLabels[TOOL_LABEL_COUNT] = {
    "直径", "角Ｒ", "Ｅ幅", "Ｆ高", "底角", "側角", "有効", "突出", "TopR", "Cp-w", "首下", "Tp-L", "Ｓ径",
    "ARad", "BRad", "Aang", "Bang", "内高", "下径", "上径", "厚み", "下Ｒ", "上Ｒ", "軸径", "MaxD"};

void BM_ToolDisplayRepaint(benchmark::State& state) {
    cfg_reset_colour_sets();
    dlg_reset_tool_display_layout();
    Pocket pockets[kPockets];
    for (int i = 0; i < kPockets; ++i) pockets[i] = make_pocket(i);
    // The dialog's client area: the large picture at the left, the ring of 11 cells at the right.
    QImage image(660, 240, QImage::Format_RGB32);
    const QRect picture(5, 5, 150, 230);
    QRect cells[11];
    const int w = 660 / 11 + 1, m = 120, g = 240 / 12;
    for (int i = 0; i < 5; ++i) {
        const int x = 660 - w - 3 - i * w;
        cells[i] = QRect(QPoint(x, 5), QPoint(x + w - 2, m - g));
        cells[10 - i] = QRect(QPoint(x, m + g), QPoint(x + w - 2, 235));
    }
    const int h = cells[4].height();
    cells[5] = QRect(cells[4].left() - w, m - h / 2, w - 2, h);
    ToolParameterFields fields;
    long allocations = 0;
    long repaints = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        image.fill(Qt::black);
        QPainter painter(&image);
        ToolProfileValues v;
        tool_profile_values(pockets[0].tool, pockets[0].lengths, pockets[0].holder, v);
        dlg_draw_tool_shape(painter, picture, 1, pockets[0].tool, pockets[0].lengths, pockets[0].holder, v, 0.0, 1);
        dlg_tool_parameter_fields(pockets[0].tool, pockets[0].lengths, pockets[0].holder, v, kLabels, fields);
        dlg_draw_tool_parameters(painter, picture, fields);
        for (int c = 0; c < 11; ++c) {
            const Pocket& p = pockets[c + 1];
            tool_profile_values(p.tool, p.lengths, p.holder, v);
            dlg_draw_tool_shape(painter, cells[c], c + 2, p.tool, p.lengths, p.holder, v, 0.0, 1);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        allocations += g_allocations.load() - before;
        ++repaints;
    }
    state.counters["allocations_per_repaint"] = repaints > 0 ? static_cast<double>(allocations) / repaints : 0.0;
}
BENCHMARK(BM_ToolDisplayRepaint)->Unit(benchmark::kMillisecond);

// The served repaint: request 2 (the ring) or 1 (picture, fields and ring) from the tool tables.
void BM_ToolDisplayServedRepaint(benchmark::State& state) {
    cfg_reset_colour_sets();
    dlg_reset_tool_display_layout();
    max_magazine = 20;
    if (tool_alloc_tables() != TOOL_OK) {
        state.SkipWithError("no tables");
        return;
    }
    for (int i = 0; i < kPockets; ++i) {
        const Pocket p = make_pocket(i);
        tool_entries[i + 1] = p.tool;
        tool_length_entries[i + 1] = p.lengths;
        holder_profiles[i + 1] = p.holder;
    }
    highest_magazine_number = 15;
    current_tool_number = 1;
    standby_tool_number = 3;
    ToolRingLayout layout;
    dlg_tool_ring_layout(700, 230, dlg_tool_ring_gap(230), layout);
    QImage image(700, 230, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QFont font;
    font.setPixelSize(12);
    const int32_t request = static_cast<int32_t>(state.range(0));
    std::string caption;
    long allocations = 0;
    long repaints = 0;
    for (auto _ : state) {
        // The worker moves the standby pocket on between two serves.
        standby_tool_number = standby_tool_number % 15 + 1;
        const long before = g_allocations.load();
        QPainter painter(&image);
        dlg_paint_tool_display(painter, layout, request, dlg_read_tool_display_state(), font, kLabels, &caption);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        allocations += g_allocations.load() - before;
        ++repaints;
    }
    state.counters["allocations_per_repaint"] = repaints > 0 ? static_cast<double>(allocations) / repaints : 0.0;
    tool_free_tables();
}
BENCHMARK(BM_ToolDisplayServedRepaint)->Arg(TOOL_PAINT_RING)->Arg(TOOL_PAINT_PICTURE)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
