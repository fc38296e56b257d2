// The rapid check between the lines of the grid: a rapid that reaches into material no line of the
// grid passes through (a crescent a flat end's trailing edge digs under its own ramp, a sliver a
// ball takes beside its groove, thinner and narrower than the pitch) removes nothing the main cut
// can weigh. The tool's own surface is looked at instead, at points far closer together than the
// lines (work_cut_trace_gouge.cpp). Not part of the folder's interface.
#pragma once

struct WorkModel;

// Whether the current tool placed at tip along the unit axis (a rapid step, from the tip `from` of
// the step before it, or nullptr) holds material between the lines of the work that the feed never
// swept: a point of its surface, a hundredth of a millimetre inside it, lies outside every recorded
// sweep (work_cut_trace.h) and inside the work as its lines read around it. A line around the
// point reads the work there when it holds material at the point's place, or when it holds none
// and a sweep took it; a line that holds none where no sweep went (beside the stock, over a hole,
// where a rapid took a skim) leaves the point unread, and so does a place no line around holds
// material at. Only the part of the tool that goes ahead (its surface facing the step's way) is
// looked at; every part when the step before is not known. Nothing is judged for a tool whose
// shape the record does not follow, nor on a work that came with cuts.
bool work_cut_trace_gouges(const WorkModel& work, const double tip[3], const double axis[3], const double* from);
