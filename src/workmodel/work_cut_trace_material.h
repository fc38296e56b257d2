// The rapid check against the exact material: the stock the work was made as (a block, a
// cylinder or pipe, a fitted block; WorkStart) less the space every feed move's tool swept (the
// record, work_cut_trace.h). A rapid step meets material where its tool's cutting shape reaches
// into that material by more than about 0.01 mm: a point of the tool's surface, pulled
// kExactTolerance inward, lies inside the stock and more than kTraceSlack outside every recorded
// sweep. The grid's lines are not read.
// Not part of the folder's interface.
#pragma once

struct WorkModel;
struct WorkStart;

// How far (mm) inside the tool's surface its points are taken: with the sweeps' own slack
// (kTraceSlack) a rapid's tool may reach some 0.008 mm into the material past a sweep before it
// is met, and with kStockSlack 0.005 mm into the stock's faces.
constexpr double kExactTolerance = 0.003;
// How far (mm) inside the stock's faces a point must lie to be in the stock.
constexpr double kStockSlack = 0.002;

// Whether the work's stock is known: it was made as a block or a cylinder, and nothing but cuts
// changed its material since (a loaded work has none; a work operation that takes material away
// other than by a cut, the xyz cut, a separated piece's removal or a cell written whole, forgets it;
// moving or turning the work keeps it, its material staying where it was in work coordinates).
bool work_start_known(const WorkModel& work);

// Whether p (work coordinates) lies inside the stock.
bool work_start_holds(const WorkStart& start, const double p[3]);

// Whether the current tool placed at tip along the unit axis (a rapid step, from the tip `from` of
// the step before it and its unit axis `from_axis`, or nullptr) reaches into the exact material.
// Only the part of the tool that goes ahead (its surface facing the step's way) is looked at when
// the step is shorter than the tool is wide; every part otherwise. False for a tool whose shape
// the record does not follow.
bool work_cut_trace_meets(const WorkModel& work, const double tip[3], const double axis[3], const double* from,
                          const double* from_axis = nullptr);
