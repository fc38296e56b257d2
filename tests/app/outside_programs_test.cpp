// Programs of the kinds that come from outside (CAM output, shop programs, other controllers'
// examples), each cut down to the few blocks that matter, run as a user runs them: the real
// executable without a display in a copy of the sample folder with the sample definition files.
// One row per program: the text, the controller and options, the exit code, the Result line, a text
// that the automation log and standard error hold exactly once (a clean run's log names no line
// when it is empty), a text the verification report holds, and the removed volume; a row may name
// settings of its own (variants that the test writes) and a file that the run must write, or not.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app_test_support.h"

namespace outside_programs_test {

namespace {

struct ProgramRow {
  const char* what;
  std::string program;  // written as it stands (binary)
  const char* controller;
  const char* options;
  int exit_code;
  const char* result;  // the whole Result line
  const char* log;     // held exactly once by zorvek.log and standard error
  const char* report;  // held by verify.txt ("" checks nothing)
  double removed;      // mm^3 of the summary (negative: removed); NAN checks nothing
  const char* summary = nullptr;  // held by the summary (standard output) as well, when given
  const char* settings = "zorvek.ini";  // the settings file (the test writes the variants)
  // A file the run writes and lists among the files written; "!name": one it neither writes nor lists.
  const char* file = "";
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string result_line(const std::string& out) {
  const size_t at = out.find("Result: ");
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

const char* const kClean = "Result: finished without alarm";
const char* const kDamaged = "Result: ended by an alarm";

// The sample stock of -X50 has its top at work Z0 with X0 Y0 on it; that of -D(...) is cut by
// tool 1 (a 10 mm flat end mill) at a move pitch of 1 mm.
const char* const kSlotStock = "-D(43.868,44.268,-200,-44.132,-45.732,-220) -X50";
const std::string kStop = "G0 X0. Y0. Z5.\nM00\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n";
const std::string kSlotBack = "T1 M6\nG0 X20. Y30. Z5.\nG1 Z-2. F100.\nX80.\nG0 Z5.\nX39.868\n";
const std::string kLine5 = "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nX30. Y5. $40.\nM30\n";
// hanuc.ctl's G55 lies 520 mm below G54: a machine that followed it would leave the Z stroke.
const std::string kG55AtTheEnd = "G54 G0 X0. Y0. Z10.\nG55\nM30\n";

// An inch program that the data check refuses (its arc reverses under the radius offset).
const std::string kInchReverseArc =
    "G20\nG0 X0. Y0. Z0.1\nG1 Z-0.1 F10.\nG41 D1 X0.5\nG3 X1. Y0.5 R0.5\nG40 G1 X2.\nM30\n";
// The 1 mm deep slot from X0 to X10 with the given line as its third.
std::string slot_with(const std::string& line) {
  return "G0 X0. Y0. Z5.\nG1 Z-1. F100.\n" + line + "X10.\nG0 Z5.\nM30\n";
}
// A rapid 2 mm down into the sample stock, then one through it.
const std::string kRapidThrough = "T1 M6\nG0 X0. Y0. Z5.\nG0 Z-2.\nX50.\nG0 Z50.\nM30\n";
constexpr double kRapidThroughVolume = -484.5;
// A pass 5 mm deep that grazes the edge of the sample stock, then a tool change that cuts nothing more.
const std::string kSaveEachProcess =
    "(ZORVEK:SAVE WORK AT EACH PROCESS)\nG0 X-10 Y30\nG1 Z-5 F1000\nX110\nT2 M6\nG0 Z50\nM30\n";
constexpr double kSaveEachProcessVolume = -0.106;
// Tool 1 from the left of the -X50 stock along Y30: a rapid 0.02 mm below its top, and a slot 5 mm
// deep cut at feed followed by a rapid back along it 0.02 mm off its centre.
const std::string kSkim = "T1 M6\nG54 G0 X-10. Y30. S3000 M3\nG43 H1 Z10.\nG0 Z-0.02\nG0 X110.\nG0 Z10.\nM30\n";
const std::string kWall =
    "T1 M6\nG54 G0 X-10. Y30. S3000 M3\nG43 H1 Z10.\nG1 Z-5. F300\nX110.\nG0 Y30.02\nG0 X-10.\nG0 Z10.\nM30\n";

// The slots of the sample's tool 1 mm deep from X0 to X10 and to X20.
constexpr double kSlot10 = -62.25;
constexpr double kSlot20 = -107.25;
// A slot 2 mm deep along Y30 from X10 to X90 of a CAM-style program with `line` as its seventh line,
// before the approach; the slot of the sample's tool 1 in the -X50 stock.
std::string slot_y30_with(const std::string& line) {
  return "%\nO1000\nG90 G17 G40 G49 G80\nT1 M6\nG54 G0 X10. Y30. S3000 M3\nG43 H1 Z5.\n" + line +
         "G0 X10. Y30.\nG1 Z-2. F300.\nG1 X90.\nG0 Z50.\nM30\n%\n";
}
constexpr double kSlotY30Volume = -1578.0;

// A 100 mm slot 5 mm deep at Y118, then raster passes 12 mm apart across a 300 x 200 mm stock at
// 2 and 4 mm (some 85,000 feed steps at move pitch 0.1), ending at Z5; `tail` follows.
std::string raster_after_slot(const std::string& tail) {
  std::string text = "T1 M6\nG54 G90 G0 X0.05 Y118. S3000 M3\nG43 H1 Z5.\nG1 Z-5. F300.\nX100.05\nG0 Z5.\n";
  bool right = false;
  for (const char* depth : {"-2.0", "-4.0"})
    for (int y = -60; y <= 96; y += 12) {
      char ys[16];
      std::snprintf(ys, sizeof ys, "%.2f", static_cast<double>(y));
      const std::string from = right ? "X195.00" : "X-95.00";
      const std::string to = right ? "X-95.00" : "X195.00";
      text += "G0 " + from + " Y" + ys + "\nG1 Z" + depth + " F1000.\n" + to + " F1000.\nG0 Z5.\n";
      right = !right;
    }
  return text + tail;
}
const char* const kRasterStock = "-D(150,100,-200,-150,-100,-230) -P(1,0.1) -X50";
// The slot of the sample's tool 1 along Y30, and a rapid 0.02 mm into the top face within its
// sweep: the macro runs the rapid after the work is replaced by a fresh one.
const std::string kSlotY30 = "T1 M6\nG54 G0 X10. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-5. F300.\nX90.\nG0 Z50.\nM30\n";
const std::string kSkimY30 = "T1 M6\nG54 G0 X20. Y30. S3000 M3\nG43 H1 Z10.\nG0 Z-0.02\nG0 X80.\nG0 Z10.\nM30\n";
// A CAM post's program: the safe retract to machine Z0 at the start, before the tool change and at
// the end (G53 G49 Z0. there), around an L-shaped slot 1 mm deep of the sample's tool 1 that grazes
// the stock's corner at work X0 Y0.
const std::string kCamRetracts =
    "%\nO09001\nG90 G17 G21 G40 G49 G80 G94 G54\nG53 G00 Z0.\nT1 M06\nG90 G54 G00 X-8. Y-4.5 S10000 M03\n"
    "G43 H01 Z25. M08\nZ2.\nG01 Z-1. F1000.\nG01 X12. F1600.\nG01 Y-8.\nG00 Z25.\nM09\nM05\nG53 G49 Z0.\nM30\n%\n";

// A flat D3 on a D6 shank (tool 16, written into the folder's tool table; tool 17 is the same
// cutter without the wider shank) cuts a circle of radius 4 2 mm deep and rapids back down onto it
// to 1 mm above its floor, or 0.1 mm outward of it.
std::string shank_groove_reentry(const char* place, const std::string& tool = "16") {
  return "T" + tool + " M6\nG54 G90 G0 X54. Y30. S8000 M3\nG43 H" + tool +
         " Z5.\nG1 Z-2. F100.\nG3 X54. Y30. I-4. J0. F300.\nG0 Z5.\nG0 " + place + "\nG0 Z-1.\nG0 Z50.\nM30\n";
}
// Tool 1 (a 10 mm flat end mill) ramps down 2 mm over 20 and back, then rapids back down onto
// the second ramp's path half way between two of its steps (Z-2.45), or 0.05 mm below it.
std::string ramp_reentry(const char* z) {
  return std::string("T1 M6\nG54 G90 G0 X20. Y30. S8000 M3\nG43 H1 Z5.\nG1 Z0. F100.\nG1 X40. Z-2. F300.\nX20. Z-4.\n"
                     "G0 Z5.\nX35.5\nZ") + z + "\nG0 Z50.\nM30\n";
}
// A slot along Y30 whose ninth line holds quoted text where Y40. follows it.
const std::string kQuotedText =
    "%\nO0001\nG90 G17 G40 G49 G80\nT1 M6\nG54 G0 X-10. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-2. F300.\n"
    "G1 X90. \"Text\" Y40.\nG1 X110.\nG0 Z5.\nM30\n%\n";
// After a G41 contour, G40 alone on its line, then a change to another tool.
const std::string kG40ToolChange =
    "T1 M6\nG54 G90 G0 X-10. Y-10. S3000 M3\nG43 H1 Z10.\nG1 Z-2. F100.\nG41 D1 X0. Y0.\nX20.\nY20.\nG40\nM6 T5\n"
    "G0 X40. Y0.\nG43 H5 Z10.\nG1 Z-1. F100.\nG0 Z10.\nM30\n";

// The sample's tool 1 at `place` 5 mm above the top of the -X50 stock (OSP: with its work offset and
// length offset words), down to 0.5 mm above it, then `arc` at feed and back up.
std::string plane_arc(const char* place, const std::string& arc, bool osp = false) {
  const std::string head = osp ? std::string("G15 H1\nT1 M6\nG0 ") + place + " S3000 M3\nG56 H1 Z5.\n"
                               : std::string("T1 M6\nG54 G90 G0 ") + place + " S3000 M3\nG43 H1 Z5.\n";
  return head + "G0 Z0.5\n" + arc + " F300.\nG0 Z50.\nG17\n" + (osp ? "M2\n" : "M30\n");
}
// A half circle of radius 5 in the ZX or YZ plane from 0.5 mm above the stock's top, down through it.
constexpr double kPlaneArcVolume = -621.935;
// A CAM finishing pass (a public program, as it was written): vertical lead-in and lead-out arcs in
// G18 with one centre word each, and words such as X-57 and Z-12 without a decimal point.
const std::string kCamFinishNoPoints =
    "%\n(1001)\n(origin stock top outer edge centre)\n(T2  D=6 CR=0 - ZMIN=-12 - flat end mill)\nG90 G94\nG17\nG21\n"
    "(finishing_pass_plus0.2)\nM9\nT2 M6\nS8000 M3\nG54\n"
    "G0 X-57.6 Y-0.6\nZ15\nZ5\nG1 Z1 F30\nZ-11.4\nG18 G2 X-57 Z-12 I0.6\nG1 X-56.4 F3000\nG17 G3 X-55.8 Y0 J0.6\n"
    "X-62.2 I-3.2\nX-55.8 I3.2\nX-62.2 I-3.2\nX-55.8 I3.2\nX-56.4 Y0.6 I-0.6\nG1 X-57\nG18 G3 X-57.6 Z-11.4 K0.6\n"
    "G0 Z15\nG17\nM30\n%\n";

// A slot from X10 Y10 to X30 Y20 after a mirror about X80 (which would put it beside the -X50 stock)
// and `cancel`, a block that cancels the mirror.
std::string slot_after_mirror_cancel(const std::string& cancel) {
  return "T1 M6\nG54 G0 X10. Y10. S3000 M3\nG43 H1 Z5.\nG51.1 X80.\n" + cancel +
         "\nG0 X10. Y10.\nG1 Z-1. F300.\nG1 X30. Y20.\nG0 Z5.\nM30\n";
}
constexpr double kSlotAfterMirrorVolume = -299.0;
// A slot 2 mm deep along Y30 across the -X50 stock after `setting` (a work offset entry written),
// cut in `offset`.
std::string slot_after_offset(const std::string& setting, const char* offset = "G54") {
  return "G90 G17 G40 G49 G80\n" + setting + "\nT1 M6\n" + offset +
         " G0 X-10. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-2. F300.\nG1 X110.\nG0 Z5.\nM30\n";
}
constexpr double kSlotAcrossVolume = -1800.0;
// A G41 contour of tool 1, then the change to tool 5 in `change` (with or after its G40), and a
// rapid above the work to a shallow slot of tool 5.
std::string contour_then_change(const std::string& change) {
  return "T1 M6\nG54 G90 G0 X-10. Y-10. S3000 M3\nG43 H1 Z10.\nG1 Z-2. F100.\nG41 D1 X0. Y0.\nX20.\nY20.\n" +
         change + "\nG0 X40. Y0.\nG43 H5 Z10.\nG1 Z-1. F100.\nG0 Z10.\nM30\n";
}
constexpr double kContourThenChangeVolume = -607.099;
// Tool 1 cuts a slot 2 mm deep along Y10 and leaves its floor by `change` (a return to a reference
// point or to machine Z0 and the change to tool 5, in one block or two, the sixth line on), then
// tool 5 comes down from above the work to a slot 1 mm deep along Y30.
std::string slot_then_return_and_change(const std::string& change) {
  return "T1 M6\nG54 G90 G0 X-10. Y10. S3000 M3\nG43 H1 Z10.\nG1 Z-2. F100.\nX50.\n" + change +
         "\nG90\nG0 X20. Y30.\nG43 H5 Z10.\nG1 Z-1. F100.\nX60.\nG0 Z10.\nM30\n";
}
constexpr double kReturnAndChangeVolume = -1044.129;
// HEIDENHAIN: tool 1 cuts a 2 mm deep path through `line` (the ninth line), which changes no tool.
std::string heidenhain_path_through(const std::string& line) {
  return "0 BEGIN PGM CT MM\n1 BLK FORM 0.1 Z X+0 Y+0 Z-16\n2 BLK FORM 0.2 X+100 Y+100 Z+0\n"
         "3 TOOL CALL 1 Z S5600 F1600\n4 L Z+100 R0 FMAX M3\n5 L X+10 Y+10 R0 FMAX\n6 L Z-2 R0 F300\n"
         "7 L X+30 Y+10\n" + line + "\n9 L X+50 Y+50\n10 L Z+100 R0 FMAX M30\n11 END PGM CT MM\n";
}
// HEIDENHAIN: a slot 5 mm deep along Y30 from `start` of the tool called by `name`, as CAM posts
// call it (over the -X50 stock at X+50, where the rapid down to Z-5 is a crash).
std::string named_tool_call(const char* name, const char* start) {
  return std::string("0  BEGIN PGM NAMEDTOOL MM\n1  TOOL CALL \"") + name + "\" Z S3000\n2  L " + start +
         " Y30 R0 FMAX M3\n3  L Z-5 R0 FMAX\n4  L X110 R0 F500\n5  L Z50 R0 FMAX\n6  M30\n7  END PGM NAMEDTOOL MM\n";
}
const char* const kEmptySpindleFeed = "T0 (no tool in the spindle) fed from line 4: it cut and checked nothing";
// The rapid matrix's stock (the sample stock's corner under program zero) and a pass of a sample
// tool from (-30, 0, 5), then a rapid straight down to `probe` (X Y Z words).
const char* const kMatrixStock = "-X50 -D(50,30,-200,-50,-30,-230)";
std::string pass_then_probe(const char* tool, const std::string& pass, const char* probe_xy, const char* probe_z) {
  return std::string("%\nO0001\nG90 G17 G40 G49 G80\nT") + tool + " M6\nG54 G0 X-30. Y0. S3000 M3\nG43 H" + tool +
         " Z10.\nG1 Z5. F300.\n" + pass + "G0 Z10.\nG0 " + probe_xy + "\nG0 " + probe_z + "\nG0 Z10.\nM30\n%\n";
}
const char* const kRamp3 = "G1 X-20. Y0. Z0.\nG1 X20. Z-2.0963\n";
// Tool 1 cuts a quarter circle of radius 10 written as a NURBS curve (G6.2), 2 mm deep, then rapids
// down to 1 mm above its floor at `place`: on the curve half way round (between two steps), or
// 0.05 mm outward of it.
std::string nurbs_then_probe(const char* place) {
  return std::string("T1 M6\nG54 G90 G0 X60. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-2. F300.\n"
                     "G6.2 P3 X60. Y30. R1. K0\nX60. Y40. R0.70710678118654752 K0\nX50. Y40. R1. K0\nK1.\nK1.\nK1.\n"
                     "G1 X40.\nG0 Z5.\nG0 ") + place + "\nG0 Z-1.\nG0 Z5.\nM30\n";
}

const ProgramRow kRows[] = {
    // Nobody is there to resume a run held at a program stop: batch modes and the headless host go on.
    {"M00, batch", kStop, "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot10},
    {"M0 in a motion block, batch and silent", "G0 X0. Y0. Z5.\nG1 Z-1. F100. M0\nX10.\nG0 Z5.\nM30\n", "hanuc.ctl",
     "-X60", 0, kClean, "", "", kSlot10},
    {"M00, cut and show result without a display", kStop, "hanuc.ctl", "-X30", 0, kClean, "", "", kSlot10},
    // A tool whose end stops in the plane of the top face touches it: nothing is removed or met.
    {"rapid down to the top face", "G0 X0. Y0.\nZ0.\nG1 Z-1. F100.\nX20.\nG0 Z10.\nM30\n", "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSlot20},
    {"contour on the top face", "G0 X-60. Y-60. Z5.\nZ0.\nG1 X60. F1000.\nY60.\nX-60.\nY-60.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", 0.0},
    // The walls of a cut stand a few micrometres inside the tool's radius between its steps: a
    // rapid back into the slot meets no material, one 0.05 mm into its floor or wall does.
    {"rapid back into the tool's own slot", kSlotBack + "Z-2.\nM30\n", "hanuc.ctl", kSlotStock, 0, kClean, "", "",
     -1356.0},
    {"rapid 0.05 mm into the slot's floor", kSlotBack + "Z-2.05\nM30\n", "hanuc.ctl", kSlotStock, 0, kDamaged,
     "(7) - The tool was dameged. (G00 interference)", "", -1359.8},
    {"rapid 0.05 mm into the slot's wall", kSlotBack + "Z-1.\nY30.05\nM30\n", "hanuc.ctl", kSlotStock, 0, kDamaged,
     "(8) - The tool was dameged. (G00 interference)", "", -1356.0},
    // What a rapid may meet is only what the tool's own feed steps left inside their sweep: not the
    // top face under a flat end it skims (the feed never went there), nor a wall 0.02 mm past the
    // sweep of the pass that cut it (the pass's steps fall on the lines across it and leave none).
    {"rapid skimming 0.02 mm through the top face", kSkim, "hanuc.ctl", "-X50", 0, kDamaged,
     "(5) - The tool was dameged. (G00 interference)", "", -0.05},
    {"rapid 0.02 mm into the wall of the slot it cut", kWall, "hanuc.ctl", "-X50", 0, kDamaged,
     "(7) - The tool was dameged. (G00 interference)", "", -4502.5},
    // The depth of what a rapid meets is measured against the part of the tool at its place: a
    // cutter on a wider shank, a ball's section near its tip, a taper ball back in its own circle.
    {"a cutter on a wider shank rapids back into its own circular groove", shank_groove_reentry("X50. Y34."),
     "hanuc.ctl", "-X50", 0, kClean, "", "", -152.0},
    {"a cutter on a wider shank rapids back into its own circular groove, pitch 0.2",
     shank_groove_reentry("X50. Y34."), "hanuc.ctl", "-X50 -P(0.2,0.2)", 0, kClean, "", "", -151.04},
    {"a rapid 0.1 mm into the wall of the groove of a cutter on a wider shank", shank_groove_reentry("X50. Y34.1"),
     "hanuc.ctl", "-X50 -P(0.2,0.2)", 0, kDamaged, "(8) - The tool was dameged. (G00 interference)", "", -151.04,
     "Alarm: line 8: The tool was dameged. (G00 interference)"},
    // At steps of 1 mm the wall between two steps bulges some 0.031 mm past their chord: the
    // sweep of a chord takes in the arc's, which a rapid onto the path at the chord's middle meets.
    {"a cutter rapids back onto its own circular groove at the middle of a chord",
     shank_groove_reentry("X50. Y34.", "17"), "hanuc.ctl", "-X50", 0, kClean, "", "", -152.0},
    {"a rapid 0.1 mm into the wall of a cutter's circular groove at the middle of a chord",
     shank_groove_reentry("X50. Y34.1", "17"), "hanuc.ctl", "-X50", 0, kDamaged,
     "(8) - The tool was dameged. (G00 interference)", "", -152.0},
    // A ramp's steps each end below the last at the side of the one before: the end's corner leaves
    // a ridge between them (some 0.09 mm deep at 1 mm steps down 1 in 10), which a rapid back onto
    // the ramp's path meets; below the path it meets the floor.
    {"a rapid back down onto a ramp between two of its steps", ramp_reentry("-2.45"), "hanuc.ctl", "-X50", 0, kClean,
     "", "", -814.233},
    {"a rapid 0.05 mm below a ramp's path", ramp_reentry("-2.5"), "hanuc.ctl", "-X50", 0, kDamaged,
     "(9) - The tool was dameged. (G00 interference)", "", -814.548},
    {"a ball on its shank rapids back down onto its groove",
     "T2 M6\nG54 G90 G0 X58. Y30. S8000 M3\nG43 H2 Z5.\nG1 Z-3. F100.\nG3 X58. Y30. I-8. J0. F300.\nG0 Z5.\n"
     "G0 X50. Y38.\nG0 Z-2.95\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", -691.865},
    {"a taper ball rapids back down onto the circle its helix entered",
     "T4 M6\nG54 G90 G0 X56. Y30. S8000 M3\nG43 H4 Z5.\nG1 Z0. F100.\nG3 X56. Y30. I-6. J0. Z-1. F300.\n"
     "G3 X56. Y30. I-6. J0.\nG0 Z5.\nG0 X50. Y36.\nG0 Z-0.5\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", -50.733},
    // A rapid may take what the steps of a pass left inside the space the tool's own shape swept,
    // and nothing beside or below it: a ball's, a taper ball's, a bull nose's, not a cylinder's.
    {"a ball rapids 0.15 mm below the ramp it cut",
     "%\nO0001\nG90 G17 G40 G49 G80\nT2 M6\nG54 G0 X-10. Y30. S3000 M3\nG43 H2 Z5.\nG1 Z1. F300.\nG1 X0. Z0.\n"
     "G1 X20. Z-3.527\nG1 X40.\nG0 Z5.\nG0 X5. Y30.\nG0 Z-1.032\nG0 Z5.\nM30\n%\n",
     "hanuc.ctl", "-X50", 0, kDamaged, "(13) - The tool was dameged. (G00 interference)", "", -490.765},
    {"a ball rapids 0.05 mm beside the 10 degree ramp it cut",
     pass_then_probe("2", "G1 X-20. Y0. Z0.\nG1 X20. Z-7.0531\n", "X0. Y0.05", "Z-3.5265"), "hanuc.ctl",
     kMatrixStock, 0, kDamaged, "(12) - The tool was dameged. (G00 interference)", "", -318.113},
    {"a taper ball rapids back into its own straight slot 0.5 mm above its floor",
     "%\nO0001\nG90 G17 G40 G49 G80\nT4 M6\nG54 G0 X0. Y30. S3000 M3\nG43 H4 Z5.\nG1 Z-2. F300.\nG1 X60.\n"
     "G0 Z5.\nG0 X30.3 Y30.\nG0 Z-1.5\nG0 Z5.\nM30\n%\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", -248.327},
    {"a taper ball rapids back onto its own 3 degree ramp", pass_then_probe("4", kRamp3, "X0. Y0.", "Z-1.0482"),
     "hanuc.ctl", kMatrixStock, 0, kClean, "", "", -27.643},
    {"a bull nose rapids back onto its own 3 degree ramp", pass_then_probe("3", kRamp3, "X0. Y0.", "Z-1.0482"),
     "hanuc.ctl", kMatrixStock, 0, kClean, "", "", -230.886},
    {"a bull nose rapids back onto its own arc",
     pass_then_probe("3", "G1 X-15. Y-1.7712 Z-2.\nG2 X15. Y-1.7712 R20.\n", "X0. Y5.", "Z-2."), "hanuc.ctl",
     kMatrixStock, 0, kClean, "", "", -304.406},
    {"a rapid back onto a NURBS curve between two of its steps", nurbs_then_probe("X56.9842 Y37.1569"), "hanuc.ctl",
     "-X50", 0, kClean, "", "", -626.0},
    {"a rapid 0.05 mm outward of a NURBS curve", nurbs_then_probe("X57.0191 Y37.1927"), "hanuc.ctl", "-X50", 0,
     kDamaged, "(14) - The tool was dameged. (G00 interference)", "", -626.0},
    // A flat end 0.15 mm under its own 3 degree ramp reaches below the floor only in a crescent at
    // its trailing edge, where no line of the 1 mm grid passes: the points of its end meet it.
    {"a flat end rapids 0.15 mm below its own 3 degree ramp, between the lines of the grid",
     pass_then_probe("1", kRamp3, "X0. Y0.", "Z-1.1982"), "hanuc.ctl", kMatrixStock, 0, kDamaged,
     "(12) - The tool was dameged. (G00 interference)", "", -192.807},
    // The load check judges the tool's engaged section over a pitch of travel, not one step's
    // lines: a bull nose ramping 10 degrees into the block (some 45 mm2 at its deepest, under the
    // 50% of its cross-section its LIMIT allows) is an ordinary cut at any pitch, and a full-width
    // slot 6 mm deep (some 70 mm2) is too heavy a cut at any pitch.
    {"a bull nose ramps 10 degrees into the block under its load limit",
     pass_then_probe("3", "G1 X-20. Y0. Z0.\nG1 X20. Z-7.0531\n", "X0. Y0.", "Z-3.5265"), "hanuc.ctl", kMatrixStock,
     0, kClean, "", "", -864.166},
    {"a bull nose ramps 10 degrees into the block under its load limit, pitch 0.2",
     pass_then_probe("3", "G1 X-20. Y0. Z0.\nG1 X20. Z-7.0531\n", "X0. Y0.", "Z-3.5265"), "hanuc.ctl",
     "-X50 -D(50,30,-200,-50,-30,-230) -P(0.2,0.2)", 0, kClean, "", "", -860.224},
    {"a bull nose's full-width slot 6 mm deep is too heavy a cut", pass_then_probe("3", "G1 Y10. Z-6.\nG1 X20.\n",
     "X0. Y10.", "Z10."), "hanuc.ctl", kMatrixStock, 0, kDamaged, "(9) - Too heavy Cutting. Tool was dameged.", "",
     NAN},
    {"a bull nose's full-width slot 6 mm deep is too heavy a cut, pitch 0.2",
     pass_then_probe("3", "G1 Y10. Z-6.\nG1 X20.\n", "X0. Y10.", "Z10."), "hanuc.ctl",
     "-X50 -D(50,30,-200,-50,-30,-230) -P(0.2,0.2)", 0, kDamaged, "(9) - Too heavy Cutting. Tool was dameged.", "",
     NAN, "Alarm: line 9: Too heavy Cutting. Tool was dameged."},
    // G40 alone before a change to another tool: the contour ends on its offset path, the change
    // and its route follow, and the new tool starts from there.
    {"G40 alone before a change to another tool", kG40ToolChange, "hanuc.ctl", "-X50", 0, kClean, "", "", -607.099},
    {"G40 alone before a change to another tool (the fitted stock)", kG40ToolChange, "hanuc.ctl", "-X5", 0, kClean,
     "", "", -1031.198},
    // How the text is read.
    {"text after a semicolon is a comment", "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20. ; comment X100.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot20},
    {"a comment line after an arc names no arc centre",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nG3 X10. Y0. I5. J0.\n; Kreis\nG0 Z5.\nM30\n", "hanuc.ctl", "-X50", 0, kClean, "",
     "", -51.75},
    {"lower-case words are refused at their line and letter", "g0 x0 y0 z5\ng1 z-1 f100\nx10\nm30\n", "hanuc.ctl",
     "-X50", 0, "Result: NC error (NC error 4)", "(1) - 1\"g\" - Invalid Character!", "", 0.0},
    {"a program that moves nothing did not finish clean", "(setup only)\nG90 G54\nM30\n", "hanuc.ctl", "-X50", 0,
     "Result: no move read", "", "", 0.0},
    {"inch input is an alarm in the summary, the log and the report",
     "G20\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nM30\n", "hanuc.ctl", "-X50 -VA", 0,
     "Result: finished with NC alarms", "line 1: G20 inch input is not supported", "line 1: G20 inch input", kSlot10},
    {"a refusal of the data check names its line", "G0 X0. Y0. Z5.\nG1 Z-1.\nX10.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5",
     0, "Result: no run (NC error 2)", "(2) - Zero Feedrate!", "", NAN, "Alarm: line 2: Zero Feedrate!"},
    {"the character check of the data check names line and character", kLine5, "check.ctl", "-X5", 0,
     "Result: no run (NC error 4)", "(5) - 10\"$\" - Invalid Character!", "", NAN,
     "Alarm: line 5: 10\"$\" - Invalid Character!"},
    {"the character check of the run names line and character", kLine5, "check.ctl", "-X50", 0,
     "Result: NC error (NC error 4)", "(5) - 10\"$\" - Invalid Character!", "", kSlot10,
     "Alarm: line 5: 10\"$\" - Invalid Character!"},
    {"a tool outside the table is reported once", "T212 M6\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "Tool number 212 lies outside the tool table", "", kSlot10},
    {"a NUL byte in a line is passed over", std::string("G0 X0. Y0. Z5.\nG1 Z-1. F100.\0\nX10.\nG0 Z5.\nM30\n", 45),
     "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot10},
    {"carriage returns alone end lines", "G0 X0. Y0. Z5.\rG1 Z-1. F100.\rX10.\rG0 Z5.\rM30\r", "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSlot10},
    // A work offset selected without a move moves no axis, and the stock fitted by -X5 with the
    // samples' WORK MARGIN (X and Y the tool radius) and its top at the program's Z0 is really cut: a
    // 1 mm deep slot from X0 to X50 is 578.5 mm3, of which the dexel grid of pitch 1 counts 519 (its
    // side lines lie on the slot's walls).
    {"a work offset selected without a move moves no axis (the settings' stock)", kG55AtTheEnd, "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "", 0.0},
    {"a work offset selected without a move moves no axis (the fitted stock)", kG55AtTheEnd, "hanuc.ctl", "-X5", 0,
     "Result: no cut to fit the stock to", "", "", 0.0},
    // Incremental words measure from the last programmed position: three IZ-1 go 3 mm down.
    {"HEIDENHAIN incremental blocks step on",
     "BEGIN PGM INC MM\nTOOL CALL 1 Z S3000 F200\nL X+0 Y+0 R0 FMAX\nL Z+5 R0 FMAX\nL Z+0 R0 F200\nL IZ-1\n"
     "L IZ-1\nL IZ-1\nL X+30\nL Z+5 R0 FMAX\nEND PGM INC MM\n",
     "heidenhain.ctl", "-X5 -VA", 0, kClean, "", "minimum X    0.000  Y    0.000  Z   -3.000", -1017.0},
    // The interpreter's alarms found before a refusal are told with it; a code that nothing reads
    // is listed once, with its first line, and the Result stays as the run ended.
    {"inch input behind a refusal of the data check", kInchReverseArc, "hanuc.ctl", "-X5 -VA", 0,
     "Result: no run (NC error 6)", "line 1: G20 inch input is not supported", "", NAN, "  line 1: G20 inch input"},
    {"inch input behind a refusal of the report", kInchReverseArc, "hanuc.ctl", "-V5", 0,
     "Result: no run (NC error 6)", "line 1: G20 inch input is not supported", "", NAN, "  line 1: G20 inch input"},
    {"a circular pocket cycle of other controllers is not read",
     "G0 X20. Y20. Z5.\nG1 Z0. F100.\nG13 Z-5. I5. K10. Q5. D2 F100.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X50", 0, kClean,
     "not read: G13 (line 3)", "", -345.0, "not read: G13 (line 3)"},
    {"G70 is not read", slot_with("G70\n"), "hanuc.ctl", "-X50", 0, kClean, "not read: G70 (line 3)", "", kSlot10,
     "not read: G70 (line 3)"},
    {"G123 is not read", slot_with("G123\n"), "hanuc.ctl", "-X50", 0, kClean, "not read: G123 (line 3)", "", kSlot10,
     "not read: G123 (line 3)"},
    {"feed per revolution is not read", slot_with("G95 F0.2\n"), "hanuc.ctl", "-X50", 0, kClean,
     "not read: G95 (line 3)", "", kSlot10, "not read: G95 (line 3)"},
    {"a HEIDENHAIN label call is not read",
     "0 BEGIN PGM LBL MM\n1 TOOL CALL 1 Z S3000\n2 L X+0 Y+0 R0 FMAX\n3 L Z+5 R0 FMAX\n4 L Z-1 F100\n"
     "5 CALL LBL 1 REP5\n6 L X+10\n7 L Z+5 R0 FMAX\n8 END PGM LBL MM\n",
     "heidenhain.ctl", "-X50", 0, kClean, "not read: CALL LBL (line 6)", "", kSlot10, "not read: CALL LBL (line 6)"},
    // What an unattended run met and went past is said; a run that cannot start writes nothing.
    {"a rapid through the stock that a check set to STOP went past", kRapidThrough, "hanuc.ctl", "-X50", 0,
     "Result: finished with interference alarms", "line 4: RAPID(G00) - X50.", "", kRapidThroughVolume,
     nullptr, "stop.ini"},
    {"a tool inside the table's range but not defined is reported once",
     "T150 M6\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nT150 M6\nM30\n", "hanuc.ctl", "-X50", 0, kClean,
     "T150 is not defined in the tool table", "", 0.0},
    {"an automation log that cannot be opened ends the run before it starts", kStop, "hanuc.ctl", "-X50", 3,
     "Result: no run; failed: The automation log zorvek.ini/log/zorvek.log could not be opened.",
     "zorvek: The automation log zorvek.ini/log/zorvek.log could not be opened.", "", NAN, nullptr, "nolog.ini"},
    {"a work file that cannot be read ends the run before it starts", kStop, "hanuc.ctl",
     "unreadable.dme -X50 -Osaved.dme", 3, "Result: no run; failed: The work file unreadable.dme could not be read.",
     "zorvek: The work file unreadable.dme could not be read.", "", NAN, nullptr, "zorvek.ini", "!saved.dme"},
    {"a stock that cannot be defined saves no other work", kStop, "hanuc.ctl",
     "-D(50,50,-200,-50,-50,-200) -X50 -Osaved.dme", 3,
     "Result: no run; failed: The stock could not be defined (code -20001).",
     "zorvek: The stock could not be defined (code -20001).", "", NAN, nullptr, "zorvek.ini", "!saved.dme"},
    {"the program's directive saves the work at the end of each process", kSaveEachProcess, "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSaveEachProcessVolume, nullptr, "zorvek.ini", "prog_001_T001.DME"},
    {"the report after the run names the tool that cut each process", kSaveEachProcess, "hanuc.ctl", "-X50 -VA", 0,
     kClean, "", "\n1,T01,", kSaveEachProcessVolume},
    {"the report names the tool in the spindle that cut without a T word", kStop, "hanuc.ctl", "-X50 -VA", 0, kClean,
     "", "Tools used:   01\n", kSlot10},
    // The usual return to the second reference point before a tool change leaves the tool above the
    // sample stock (the sample controller's REF-PT2 is the spindle's height, the tool below it).
    {"G91 G30 Z0 with the sample controller keeps the tool above the sample stock",
     "T1 M6\nG54 G0 X10. Y10. S3000 M3\nG43 H1 Z50.\nG91 G30 Z0.\nG90\nM30\n", "hanuc.ctl", "-X50", 0, kClean, "",
     "", 0.0},
    // Geometry as programmed: a mirrored arc is cut as its mirror image written out (223 mm3, a
    // clockwise quarter about 70,20), and an incremental word after a polar line or arc steps on from
    // its end (a slot X70 to X80; a half circle about 75,30 from X70 to X80).
    {"a mirrored arc is cut as its mirror image written out",
     "T1 M6\nG54 G0 X30. Y10. S3000 M3\nG43 H1 Z5.\nG51.1 X50.\nG0 X30. Y10.\nG1 Z-1. F100.\nG3 X40. Y20. I0. J10.\n"
     "G0 Z5.\nG50.1 X0.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "", -223.0},
    {"the mirror image of the arc written out",
     "T1 M6\nG54 G0 X30. Y10. S3000 M3\nG43 H1 Z5.\nG0 X70. Y10.\nG1 Z-1. F100.\nG2 X60. Y20. I0. J10.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "", -223.0},
    {"HEIDENHAIN: an incremental line after a polar line steps on from its end",
     "0 BEGIN PGM LPINC MM\n1 TOOL CALL 1 Z S3000 F200\n2 L X+0 Y+0 R0 FMAX\n3 L Z+5 R0 FMAX\n4 CC X+50 Y+30\n"
     "5 LP PR+20 PA+0 R0 FMAX\n6 L Z-1 F200\n7 L IX+10 F200\n8 L Z+50 R0 FMAX\n9 END PGM LPINC MM\n",
     "heidenhain.ctl", "-X50 -VA", 0, kClean, "", "", -159.0},
    {"HEIDENHAIN: an incremental circle end after a polar line steps on from its end",
     "0 BEGIN PGM LPC MM\n1 TOOL CALL 1 Z S3000 F200\n2 L X+0 Y+0 R0 FMAX\n3 L Z+5 R0 FMAX\n4 CC X+50 Y+30\n"
     "5 LP PR+20 PA+0 R0 FMAX\n6 L Z-1 F200\n7 CC X+75 Y+30\n8 C IX+10 DR-\n9 L Z+50 R0 FMAX\n10 END PGM LPC MM\n",
     "heidenhain.ctl", "-X50 -VA", 0, kClean, "", "", -221.0},
    {"HEIDENHAIN: an incremental line after a polar arc steps on from its end",
     "0 BEGIN PGM CP MM\n1 TOOL CALL 1 Z S3000 F200\n2 L X+0 Y+0 R0 FMAX\n3 L Z+5 R0 FMAX\n4 CC X+50 Y+30\n"
     "5 LP PR+20 PA+0 R0 FMAX\n6 L Z-1 F200\n7 CP IPA+90 DR+\n8 L IX+10\n9 L Z+50 R0 FMAX\n10 END PGM CP MM\n",
     "heidenhain.ctl", "-X50", 0, kClean, "", "", -391.0},
    {"HEIDENHAIN: an incremental pole after a polar line lies from its end",
     "0 BEGIN PGM LPCC MM\n1 TOOL CALL 1 Z S3000 F200\n2 L X+0 Y+0 R0 FMAX\n3 L Z+5 R0 FMAX\n4 CC X+50 Y+30\n"
     "5 LP PR+20 PA+0 R0 FMAX\n6 L Z-1 F200\n7 CC IX+5 IY+0\n8 C X+80 Y+30 DR-\n9 L Z+50 R0 FMAX\n10 END PGM LPCC MM\n",
     "heidenhain.ctl", "-X50 -VA", 0, kClean, "", "", -221.0},
    // Files and codes told truthfully: the log holds a code not read that only the report after the
    // run met (past the stop), the saves are numbered as the report's process rows (row 1 is the
    // first tool's way to the change), the files written name interference.txt, and a program that
    // the check refused still tells its tool warnings.
    {"the log holds a code not read beyond the run's stop",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG0 Z50.\nX1000.\nG13 I5. D1 F100.\nM30\n", "hanuc.ctl", "-X5 -VA", 0,
     "Result: overtravel", "not read: G13 (line 6)", "", -249.0, "not read: G13 (line 6)"},
    {"the summary names the axis and the line of an overtravel",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG0 Z50.\nX1000.\nM30\n", "hanuc.ctl", "-X5", 0, "Result: overtravel",
     "(5) - Over Stroke of X-axis!", "", -249.0, "Alarm: line 5: Over Stroke of X-axis!"},
    {"the log of a report without a run holds the codes not read",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG0 Z50.\nX1000.\nG13 I5. D1 F100.\nM30\n", "hanuc.ctl", "-V5", 0,
     "Result: no run", "not read: G13 (line 6)", "", NAN, "not read: G13 (line 6)"},
    // The report's rows count the first travel of T01 (2,T02); the saves count from the first cut.
    {"the per-process saves are numbered from the first process that cut",
     "(ZORVEK:SAVE WORK AT EACH PROCESS)\nT2 M6\nG54 G0 X10. Y10. S3000 M3\nG43 H2 Z5.\nG1 Z-1. F300.\nX30.\nG0 Z50.\n"
     "T1 M6\nG0 X10. Y40.\nG43 H2 Z5.\nG1 Z-1. F300.\nX30.\nG0 Z50.\nT1 M6\nG0 X50. Y40.\nZ5.\nG1 Z-1.\nX70.\nG0 Z50.\n"
     "M30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "\n2,T02,", -556.201, nullptr, "zorvek.ini", "prog_001_T002.DME"},
    {"the files written name the interference file of a check set to STOP", kRapidThrough, "hanuc.ctl", "-X50", 0,
     "Result: finished with interference alarms", "line 4: RAPID(G00) - X50.", "", kRapidThroughVolume, nullptr,
     "stop.ini", "interference.txt"},
    {"a refused program's tool warnings are in its summary",
     "T212 M6\nG0 X0. Y0. Z5.\nG1 Z-1.\nX10.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5", 0, "Result: no run (NC error 2)",
     "(3) - Zero Feedrate!", "", NAN, "  T212 lies outside the tool table"},
    // Nothing is passed over in silence: a construct the run does not carry out is listed with its
    // first line, text that is no word is refused, and a line longer than the reader's limit stops
    // the run at its number (no piece of it runs as a block). G91.1 is no G91: the moves stay absolute.
    {"G91.1, an M98 that calls nothing and a macro variable are listed",
     "(DEFAULT DIALECT)\nT1 M6\nG54 G0 X10. Y10. S3000 M3\nG43 H1 Z10.\nM98 P2000\nG91.1\nG0 X10. Y10.\n#1=5.\n"
     "G90 G1 Z-#1 F300.\nX30.\nG0 Z50.\nM30\nO2000\nG0 X60. Y10. Z2.\nG1 Z-3. F100.\nX80.\nG0 Z10.\nM99\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "not read: M98 P2000 (line 5)", "not read: #1 (line 8)", 0.0,
     "not read: #1 (line 8)"},
    // R, I, J and K hold for their own block: an arc after an R arc that gives none of them is
    // refused at its line (it was drawn with the radius left from the arc before); a hole repeated
    // by K in G90 is drilled again where it is (it stepped on by the distance from the block's start).
    {"an arc without its own R or centre ends the run at its line",
     "T1 M6\nG54 G0 X10. Y10. S3000 M3\nG43 H1 Z10.\nG1 Z-1. F300.\nG2 X30. Y30. R20.\nX50. Y10.\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X50", 0, "Result: NC error (NC error 1)", "(6) - G02/G03 IJK Error - Invalid IJK Value.", "",
     -377.0},
    {"a hole repeated in G90 is drilled again where it is",
     "T5 M6\nG54 G0 X10. Y20. S1000 M3\nG43 H5 Z20.\nG98 G81 X20. Y20. R2. Z-5. K3 F100.\nG80\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", -197.472},
    {"a SIEMENS L call is listed",
     "; SIEMENS\nN10 G17 G90 G54\nN20 T=1\nN30 M6\nN40 S3000 M3\nN50 G0 X10 Y10 Z5\nN60 L100\nN70 G0 Z50\nN80 M30\n",
     "siemens.ctl", "-X50", 0, kClean, "not read: L100 (line 7)", "", 0.0, "not read: L100 (line 7)"},
    {"a HEIDENHAIN Q parameter is listed",
     "0 BEGIN PGM QPAR MM\n; Q\n1 TOOL CALL 1 Z S3000 F200\n2 L X+10 Y+10 R0 FMAX M3\n3 L Z+5 R0 FMAX\n4 Q1 = 5\n"
     "5 L Z-Q1 F200\n6 L X+30\n7 L Z+50 R0 FMAX M2\n8 END PGM QPAR MM\n",
     "heidenhain.ctl", "-X50", 0, kClean, "not read: Q1 (line 6)", "", 0.0, "not read: Q1 (line 6)"},
    {"DL of a HEIDENHAIN TOOL CALL is listed",
     "0  BEGIN PGM DL MM\n; DL\n1  TOOL CALL 1 Z S3000 F200 DL-1\n2  L  X+0  Y+0 R0 FMAX\n3  L  Z+5 R0 FMAX\n"
     "4  L  Z+0 R0 F200\n5  L  X+30\n6  L  Z+5 R0 FMAX\n7  END PGM DL MM\n",
     "heidenhain.ctl", "-X5", 0, kClean, "not read: DL (line 3)", "", 0.0, "not read: DL (line 3)"},
    // HEIDENHAIN public programs, cut down: the letters of a keyword not read are no words (the T of
    // APPR LT and of FAUTO was a call of tool 0 after which nothing was cut, the N of FN a feed of 0,
    // TCH a tool 0 again); FAUTO is the TOOL CALL's feed or listed; a decimal comma (a generator's
    // locale) is refused at the comma, not read as X2; a cycle not read replaces the drilling cycle
    // held, so its call drills nothing and is listed.
    {"HEIDENHAIN: APPR LT runs straight to its point and calls no tool",
     "0 BEGIN PGM APPR MM\n1 TOOL CALL 1 Z S3000 F200\n2 L Z+100 R0 FMAX M3\n3 L X-20 Y+30 R0 FMAX\n4 L Z+5 R0 FMAX\n"
     "5 L Z-1 R0 F200\n6 APPR LT X+10 Y+30 LEN20 RL F200\n7 L X+30\n8 DEP LT LEN20 F200\n9 L Z+5 R0 FMAX\n"
     "10 END PGM APPR MM\n",
     "heidenhain.ctl", "-X50", 0, kClean, "not read: APPR (line 7)", "", -316.0, "not read: DEP (line 9)"},
    {"HEIDENHAIN: FAUTO is the TOOL CALL's feed and calls no tool",
     "TOOL CALL 1 Z S3000 F200\nL X+10 Y+30 FMAX\nL Z+2.0 FMAX\nL Z-1 FAUTO\nL X+30\nL Z+2.0\nL Z+50.0 FMAX\n",
     "heidenhain.ctl", "-X50", 0, kClean, "", "", -249.0},
    {"HEIDENHAIN: FAUTO without a TOOL CALL is listed and calls no tool",
     "L X+10 Y+30 FMAX\nL Z+2.0 FMAX\nL Z-1 FAUTO\nL X+30\nL Z+2.0\nL Z+50.0 FMAX\n", "heidenhain.ctl", "-X50", 0,
     kClean, "not read: FAUTO (line 3)", "", -249.0, "not read: FAUTO (line 3)"},
    {"HEIDENHAIN: a decimal comma is refused at the comma",
     "TOOL CALL 1 Z S3000 F200\nL X+10 Y+30 FMAX\nL Z+2.0 FMAX\nL Z-1 F200\nL X+20\nL X2,5\nL Z+50.0 FMAX\n",
     "heidenhain.ctl", "-X50", 0, "Result: NC error (NC error 4)", "(6) - 5\",\" - Invalid Character!", "", -159.0},
    {"HEIDENHAIN: the call of a cycle not read drills nothing and is listed",
     "0 BEGIN PGM CYC MM\n1 TOOL CALL 1 Z S3000 F200\n2 L Z+50 R0 FMAX M3\n3 CYCL DEF 200 BOHREN ~\n  Q200=+2 ;SAFETY ~\n"
     "  Q201=-5 ;DEPTH ~\n  Q206=+100 ;FEED ~\n  Q202=+5 ;PECK ~\n  Q203=+0 ;TOP ~\n  Q204=+20 ;CLEARANCE\n"
     "4 L X+20 Y+30 R0 FMAX M99\n5 CYCL DEF 251 POCKET ~\n  Q215=+0 ;MACHINING ~\n  Q218=+20 ;LENGTH ~\n"
     "  Q201=-5 ;DEPTH\n6 L X+60 Y+30 R0 FMAX M99\n7 L Z+50 R0 FMAX M30\n8 END PGM CYC MM\n",
     "heidenhain.ctl", "-X50", 0, kClean, "not read: call of CYCL DEF 251 (line 16)", "", -345.0,
     "not read: CYCL DEF 251 (line 12)"},
    {"HEIDENHAIN: FN and TCH PROBE are listed and their letters are no words",
     "BEGIN PGM PROBE MM\nTOOL CALL 1 Z S3000 F200\nL X+0 Y+30 Z+5 R0 FMAX\nL Z-1 F200\nFN 18: SYSREAD Q1 = ID20 NR1\n"
     "L X+20\nTCH PROBE 584 VT-LAENGD, VT-RADIE ~\n    Q350=-2    ;MAETFORM ~\n    Q351=+1    ;MAETOMFANG\nL X+40\n"
     "L Z+5 R0 FMAX\nEND PGM PROBE MM\n",
     "heidenhain.ctl", "-X50", 0, kClean, "not read: TCH PROBE (line 7)", "", -394.5, "not read: FN (line 5)"},
    // A remark ("*", ";") is text to its end, a decimal comma in it included, and, wrapped with "~",
    // on its next lines too; the tool called by name is the table's tool of that name (MILL_D10, tool
    // 18 of the folder's table), and a name no tool has is said; a lower-case address is refused.
    {"HEIDENHAIN: a * remark holding a decimal comma is a remark",
     "0 BEGIN PGM T6 MM\n1 TOOL CALL 2 Z S4000\n2 L X+30 Y+20 R0 FMAX\n3 * - POCKET 1,5 DEEP\n4 L Z-3 F150\n"
     "5 L X+70 F300\n6 L Z+50 R0 FMAX\n7 END PGM T6 MM\n",
     "heidenhain.ctl", "-X50 -VA", 0, kClean, "", "", -579.001},
    {"HEIDENHAIN: a comment wrapped with ~ is comment on its next line too",
     "0  BEGIN PGM WRAP MM\n1  TOOL CALL 1 Z S1000\n2  L X+0 Y+0 Z+10 R0 FMAX\n3  ;finish the pocket with T1 at depth~\n"
     " Z-5 F500 then back to X+90 Y+40\n4  L Z+20 R0 FMAX\n5  END PGM WRAP MM\n",
     "heidenhain.ctl", "-X50 -VA", 0, kClean, "", "maximum X    0.000  Y    0.000", 0.0},
    {"HEIDENHAIN: a TOOL CALL by name cuts with the table's tool of that name",
     named_tool_call("MILL_D10", "X-10"), "heidenhain.ctl", "-X50 -VA", 0, kClean, "", "Tools used:   18", -4500.0},
    {"HEIDENHAIN: a rapid into the stock under a TOOL CALL by name is a crash",
     named_tool_call("MILL_D10", "X+50"), "heidenhain.ctl", "-X50", 0, kDamaged,
     "(4) - The tool was dameged. (G00 interference)", "", NAN},
    {"HEIDENHAIN: a TOOL CALL of a name no tool has is said",
     named_tool_call("MILL_D12", "X-10"), "heidenhain.ctl", "-X50", 0, kClean, "", "", 0.0,
     "\"MILL_D12\" names no tool of the tool table: the call left the spindle empty"},
    {"HEIDENHAIN: a lower-case path line is refused",
     "0 BEGIN PGM LC MM\n1 TOOL CALL 1 Z S3000\n2 L X+30 Y+20 Z+5 R0 FMAX\n3 L Z-2 F150\n4 l x+70 f300\n"
     "5 L Z+50 R0 FMAX\n6 END PGM LC MM\n",
     "heidenhain.ctl", "-X50", 0, "Result: NC error (NC error 4)", "", "", NAN},
    // A bare G28 X returns X straight from where it stands, a guess the notes name.
    {"a bare G28 X is a guess the notes name", "G90 G0 X0. Y0. Z50.\nG28 X\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean,
     "guessed: G28 X without a value: read as G91 G28 X0, X returns straight from where it stands (line 2)",
     "guessed: G28 X without a value", kSlot10, "guessed: G28 X without a value"},
    // A program without an S word has no spindle maximum.
    {"a program without an S word reads none for the spindle",
     "%\nO1\nG90 G54 G0 X10. Y10. Z10.\nG1 Z-1. F300.\nX20.\nG0 Z10.\nM30\n", "hanuc.ctl", "-X50 -VA", 0, kClean,
     "", "spindle maximum    none min-1", NAN},
    {"a polar angle word of other controllers is listed",
     "(CARET)\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10. ^60.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X50", 0, kClean,
     "not read: ^ (line 4)", "", kSlot10, "not read: ^ (line 4)"},
    {"a line of free text is refused at its line and letter", "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nM22 at X50.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50", 0, "Result: NC error (NC error 4)", "(4) - 5\"a\" - Invalid Character!", "", kSlot10},
    // Free text after a capital N (or any address letter) would end the block at the N, running X50. alone.
    {"free text that starts with a capital N is refused",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z-1. F100.\nX50. Now to X80. Y20.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, "Result: no run (NC error 4)", "(5) - 7\"o\" - Invalid Character!", "", NAN},
    // In the MAZAK dialect an address letter right before a capital has no value, which ended the block
    // there: NX80. ran the slot to X50 alone, free text dropped the rest of its line, and the macro output
    // lines vanished. They are refused or listed as in the default dialect.
    {"MAZAK: an N before a capital is refused",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z-1. F100.\nX50. NX80. Y20.\nG0 Z10.\nM30\n",
     "mazak.ctl", "-X5 -VA", 0, "Result: no run (NC error 4)", "(5) - 6\"N\" - Invalid Character!", "", NAN},
    {"MAZAK: free text in capitals is refused at its first letter", "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nX50. NEXT Y20.\nG0 Z5.\nM30\n",
     "mazak.ctl", "-X50", 0, "Result: NC error (NC error 4)", "(4) - 6\"N\" - Invalid Character!", "", kSlot10},
    {"MAZAK: an O before a capital is refused", slot_with("OX50.\n"), "mazak.ctl", "-X50", 0,
     "Result: NC error (NC error 4)", "(3) - 1\"O\" - Invalid Character!", "", NAN},
    {"MAZAK: the lines of a data output are listed", slot_with("POPEN\nDPRNT[DONE]\nPCLOS\n"), "mazak.ctl", "-X50", 0,
     kClean, "not read: POPEN (line 3)", "", kSlot10, "not read: DPRNT (line 4)"},
    // An OSP sequence name (the label of a jump) or program name is no number: the words after it are
    // read, not dropped with the rest of the line. NX90. is no name and refused; a run of capitals within
    // a block is listed and the rest of the block read (Y40.).
    {"OSP: the words after a sequence name are read",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\nNLP1 X90.\n"
     "N23 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "", "", kSlotY30Volume},
    {"OSP: the words after a program name are read",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\nOSUB1 X90.\n"
     "N23 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "", "", kSlotY30Volume},
    {"OSP: an N before a capital that is no sequence name is refused",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\nNX90. Y40.\n"
     "N23 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, "Result: NC error (NC error 4)", "(7) - 1\"N\" - Invalid Character!", "", NAN},
    {"OSP: capitals within a block are listed",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\nX90. NEXT Y40.\n"
     "N23 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: NEXT (line 7)", "", -1758.0, "not read: NEXT (line 7)"},
    // An OSP variable assignment is no C-axis word, and a rotary word for an axis the machine does not
    // have (the 3-axis sample machine; hanuc.ctl names A and C) turns and tilts nothing: both listed.
    {"an OSP variable assignment is listed and moves no axis",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nVC1=-2.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\n"
     "N22 X90.\nN23 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: VC1= (line 5)", "", kSlotY30Volume, "not read: VC1= (line 5)"},
    // An OSP conditional jump is listed: read as words, its F would change the feed of the cut after it.
    {"an OSP IF block is listed and changes no feed",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\n"
     "IF [VC1 EQ 1] NL1\nN22 X90.\nNL1 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: IF (line 7)", "(rapid 00:00:04, feed 00:00:17)", kSlotY30Volume,
     "not read: IF (line 7)"},
    {"an A word on a machine without rotary axes is listed and tilts nothing", slot_y30_with("G0 A10.\n"),
     "hanuc.ctl", "-X50 -VA", 0, kClean, "not read: A (line 7)", "", kSlotY30Volume, "not read: A (line 7)"},
    {"a C word on a machine without rotary axes is listed and turns nothing", slot_y30_with("G0 C10.\n"),
     "hanuc.ctl", "-X50 -VA", 0, kClean, "not read: C (line 7)", "", kSlotY30Volume, "not read: C (line 7)"},
    // A decimal G code acts as its whole number unless that would move the tool otherwise: G92.1 is
    // no preset and its axis words move nothing; MAZAK G51.1 is scaling by 1 about X50, no move to X50.
    {"G92.1 is listed and its axis words move nothing", slot_with("G92.1 X50.\n"), "hanuc.ctl", "-X50", 0, kClean,
     "not read: G92.1 (line 3)", "", kSlot10, "not read: G92.1 (line 3)"},
    {"MAZAK G51.1 acts as G51 and is listed so", slot_with("G51.1 X50.\n"), "mazak.ctl", "-X50", 0, kClean,
     "not read: G51.1 as G51 (line 3)", "", kSlot10, "not read: G51.1 as G51 (line 3)"},
    // G50.1 alone ends the mirror: the slot is cut at X0 to X10, not at its mirror image X90 to X100.
    {"G50.1 without an axis word ends the mirror",
     "T1 M6\nG54 G0 X30. Y10. S3000 M3\nG43 H1 Z5.\nG51.1 X50.\nG50.1\nG0 X0. Y0.\nG1 Z-1. F100.\nX10.\nG0 Z5.\n"
     "M30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "minimum X    0.000  Y    0.000  Z   -1.000", kSlot10},
    {"a line whose words pass the reader's limit stops the run at its number",
     "(LONG LINE)\nT1 M6\nG54 G90 G0 X10. Y10. S3000 M3\nG43 H1 Z10.\nG1" + std::string(1080, ' ') +
         " G0 X77.\nG1 Z-1. F300.\nX30.\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X50", 0, "Result: NC error (NC error 10)",
     "(5) - Line 5 is too long (more than 1021 characters)!", "", 0.0},
    {"the data check tells a line too long as the run does",
     "(LONG LINE)\nT1 M6\nG54 G90 G0 X10. Y10. S3000 M3\nG43 H1 Z10.\nG1" + std::string(1080, ' ') +
         " G0 X77.\nG1 Z-1. F300.\nX30.\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X5", 0, "Result: no run (NC error 10)",
     "(5) - Line 5 is too long (more than 1021 characters)!", "", NAN},
    // A long comment is text: the line runs with the comment shortened, the words in it unread,
    // in the run as in the data check (the fitted stock).
    {"a comment longer than the reader's limit is read shortened",
     "(LONG LINE)\nT1 M6\nG54 G90 G0 X10. Y10. S3000 M3\nG43 H1 Z10.\n(" + std::string(1080, '-') +
         " G0 X77.) G0 Z5. (" + std::string(3000, '-') + ")\nG1 Z-1. F300.\nX30.\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "maximum X   30.000  Y   10.000", -249.0},
    {"the data check reads a long comment as the run does",
     "(LONG LINE)\nT1 M6\nG54 G90 G0 X10. Y10. S3000 M3\nG43 H1 Z10.\n(" + std::string(1080, '-') +
         " G0 X77.)\nG1 Z-1. F300.\nX30.\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X5", 0, kClean, "", "", NAN},
    // What a rapid may meet of the work's own cut does not depend on how long ago the feed cut it,
    // nor on whether the work was saved and loaded in between; a work replaced by a fresh one was
    // never cut (Undo: tests/workmodel).
    {"a rapid back into a slot cut 85,000 feed steps before", raster_after_slot("G0 X50. Y118.\nG0 Z-3.\nG0 Z5.\nM30\n"),
     "hanuc.ctl", kRasterStock, 0, kClean, "", "", -154894.0},
    {"a slot cut and saved for the next operation",
     "T1 M6\nG54 G90 G0 X12.3 Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-5. F300.\nX87.3\nG0 Z50.\nM30\n", "hanuc.ctl",
     "-X50 -Oopa.dme", 0, kClean, "", "", -3755.0, nullptr, "zorvek.ini", "opa.dme"},
    {"a rapid back into the slot of the loaded work",
     "T1 M6\nG54 G90 G0 X50. Y30. S3000 M3\nG43 H1 Z5.\nG0 Z-3.\nG1 Z-5. F300.\nX60.\nG0 Z50.\nM30\n", "hanuc.ctl",
     "opa.dme -X50", 0, kClean, "", "", -1.09},
    {"a rapid back onto a circle between two of its steps",
     "T1 M6\nG54 G90 G0 X60. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-5. F300.\nG3 X60. Y30. I-10. J0.\nG0 Z5.\n"
     "G0 X59.9875 Y30.49979\nG0 Z-3.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-P(0.1,1) -X50", 0, kClean, "", "", -3134.23},
    {"a fresh work saved", "G0 X0 Y0 Z50\nM30\n", "hanuc.ctl", "-X50 -Ofresh.dme", 0, kClean, "", "", 0.0, nullptr,
     "zorvek.ini", "fresh.dme"},
    {"a rapid skim over a slot cut in a work since replaced by a fresh one", kSlotY30, "hanuc.ctl", "reload.mac", 0,
     kDamaged, "", "", -1.38},
    {"rapids through the stock after 85,000 feed steps, the check set to STOP",
     raster_after_slot("G0 X-95. Y125.\nG0 Z-0.5\nG0 X195.\nG0 Y127.\nG0 X-95.\nG0 Z5.\nM30\n"), "hanuc.ctl",
     kRasterStock, 0, "Result: finished with interference alarms", "", "", -156203.75, nullptr, "stop.ini"},
    // Machine Z0 is the sample machine's home, 200 mm above the stock's top: a retract there clears the work.
    {"G53 G0 Z0 is a safe retract on the sample machine", kCamRetracts, "hanuc.ctl", "-X50 -VA", 0, kClean, "", "",
     -10.097},
    // A comment ends at its first ")": a "(" inside it is text, and what follows the ")" is read.
    {"a comment ends at its first closing parenthesis", slot_with("(A ( B) G1 X20.\n"), "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSlot20},
    {"a comment with a parenthesis inside it swallows no move",
     "%\nO1000\nG90 G17 G40 G49 G80\nT1 M6\nG54 G0 X10. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-2. F300.\n"
     "G1 (T1 D10 (R0.5 FLAT) X90.\nG0 Z50.\nM30\n%\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "", kSlotY30Volume},
    // Arcs in the ZX and YZ planes are read as in the XY plane: a centre word left out is 0 and the
    // words come in any order. G2 turns clockwise seen from the + side of the plane's normal (G18 from
    // +Y, G19 from +X): a half circle from X20 to X30 dips into the stock under G18 G2 and passes above
    // it under G18 G3; one from Y20 to Y30 dips under G19 G3 and passes above under G19 G2. K alone
    // puts the centre below the start: three quarters of a circle. An end off the circle by the
    // controller's R-TOLERANCE (0.01 in hanuc.ctl) or more is refused.
    {"G18 G2 with I alone dips into the stock", plane_arc("X20. Y30.", "G18 G2 X30. Z0.5 I5."), "hanuc.ctl", "-X50",
     0, kClean, "", "", kPlaneArcVolume},
    {"G18 G3 with K0 before I passes above the stock", plane_arc("X20. Y30.", "G18 G3 X30. Z0.5 K0. I5."),
     "hanuc.ctl", "-X50", 0, kClean, "", "", 0.0},
    {"G19 G3 with J alone and Z before Y dips into the stock", plane_arc("X50. Y20.", "G19 G3 Z0.5 J5. Y30."),
     "hanuc.ctl", "-X50", 0, kClean, "", "", kPlaneArcVolume},
    {"G19 G2 with J alone passes above the stock", plane_arc("X50. Y20.", "G19 G2 Y30. Z0.5 J5."), "hanuc.ctl",
     "-X50", 0, kClean, "", "", 0.0},
    {"G18 G2 with K alone turns three quarters about a centre below the start",
     plane_arc("X20. Y30.", "G18 G2 X25. Z-4.5 K-5."), "hanuc.ctl", "-X50", 0, kClean, "", "", -1564.720},
    {"a G18 arc whose end lies 0.02 mm off its circle is refused", plane_arc("X20. Y30.", "G18 G2 X30. Z0.5 I5.01"),
     "hanuc.ctl", "-X50", 0, "Result: NC error (NC error 1)", "prog.nc(5) - G02/G03 IJK Error - Invalid IJK Value.",
     "", 0.0},
    {"OSP: G18 G2 with I alone dips into the stock", plane_arc("X20. Y30.", "G18 G2 X30. Z0.5 I5.", true), "osp.ctl",
     "-X50", 0, kClean, "", "", kPlaneArcVolume},
    {"OSP: G19 G3 with J alone dips into the stock", plane_arc("X50. Y20.", "G19 G3 Z0.5 J5. Y30.", true), "osp.ctl",
     "-X50", 0, kClean, "", "", kPlaneArcVolume},
    {"MAZAK: G18 G2 with I alone dips into the stock", plane_arc("X20. Y30.", "G18 G2 X30. Z0.5 I5."), "mazak.ctl",
     "-X50", 0, kClean, "", "", kPlaneArcVolume},
    {"MAZAK: G19 G3 with J alone dips into the stock", plane_arc("X50. Y20.", "G19 G3 Z0.5 J5. Y30."), "mazak.ctl",
     "-X50", 0, kClean, "", "", kPlaneArcVolume},
    // Numbers without a decimal point are in the controller's units under DECIMAL POINT=NO (hanuc.ctl,
    // 1/1000 mm): the lead-in arc's X-57 Z-12 is an end 0.057 mm, 0.012 mm from the origin, far off its
    // circle, as such a controller reads it. A controller that reads numbers as written reads the arcs.
    {"a CAM finishing pass with lengths without a point is refused in units of 1/1000 mm", kCamFinishNoPoints,
     "hanuc.ctl", "-X50", 0, "Result: NC error (NC error 1)",
     "prog.nc(18) - G02/G03 IJK Error - Invalid IJK Value.", "", 0.0},
    {"a CAM finishing pass with lengths without a point, read as written", kCamFinishNoPoints, "calculator.ctl",
     "-X50", 0, kClean, "", "", 0.0},
    // Nothing a block holds is dropped in silence. Quoted text, which these controllers do not have,
    // is refused at its quote (its T without a value ended the block there, dropping Y40.); so is an
    // address letter whose word has no value (T(NAME) M6) and a lower-case word, an arc's only centre
    // word included (refused as an arc fault before). An OSP run of capitals within a block (SLOT, ZERO,
    // SB=100) is listed and the rest of the block read (ZERO moved to Z0, SLOT ended the block); a
    // variable whose bracket is not closed is refused at its "[" (it moved to Z0); an IF after a comment
    // is listed and its F is no feed.
    {"quoted text is refused at its quote", kQuotedText, "hanuc.ctl", "-X50 -VA", 0, "Result: NC error (NC error 4)",
     "(8) - 9\"\"\" - Invalid Character!", "", 0.0},
    {"OSP: quoted text is refused at its quote", kQuotedText, "osp.ctl", "-X50 -VA", 0,
     "Result: NC error (NC error 4)", "(8) - 9\"\"\" - Invalid Character!", "", 0.0},
    {"MAZAK: quoted text is refused at its quote", kQuotedText, "mazak.ctl", "-X50 -VA", 0,
     "Result: NC error (NC error 4)", "(8) - 9\"\"\" - Invalid Character!", "", 0.0},
    {"a letter followed by a parenthesis is refused at the letter", slot_y30_with("T(FLAT D10) M6\n"), "hanuc.ctl",
     "-X50 -VA", 0, "Result: NC error (NC error 4)", "(7) - 1\"T\" - Invalid Character!", "", 0.0},
    {"OSP: a run of capitals within a block is listed and the rest of the block read",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X-10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN5 G1 Z-2. F300.\nG1 X90. SLOT Y40.\n"
     "N7 G1 X110.\nN8 G0 Z5.\nN9 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: SLOT (line 6)", "", -1996.0, "not read: SLOT (line 6)"},
    {"OSP: ZERO within a block moves to no Z0",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN5 G1 Z-2. F300.\nN23 X90. ZERO Y40.\n"
     "N90 G0 Z50.\nN91 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: ZERO (line 6)", "", -1758.0, "not read: ZERO (line 6)"},
    {"OSP: a word with = in a block is listed and the rest of the block read",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X-10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN5 G1 Z-2. F300.\nG1 X90. SB=100 Y40.\n"
     "N7 G1 X110.\nN8 G0 Z5.\nN9 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: SB= (line 6)", "", -1996.0, "not read: SB= (line 6)"},
    {"OSP: a variable whose bracket is not closed is refused at the bracket",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nVZOFZ[1=5.\nN21 G1 Z-2. F300.\nN22 X90.\n"
     "N23 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, "Result: NC error (NC error 4)", "(5) - 6\"[\" - Invalid Character!", "", 0.0},
    {"OSP: an IF after a comment is listed and changes no feed",
     "N1 G15 H1\nN2 T1 M6\nN3 G0 X10. Y30. S3000 M3\nN4 G56 H1 Z5.\nN20 G0 X10. Y30.\nN21 G1 Z-2. F300.\n"
     "(CHECK) IF [VC1 EQ 1] NL1 F5.\nN22 X90.\nNL1 G0 Z50.\nN24 M2\n",
     "osp.ctl", "-X50 -VA", 0, kClean, "not read: IF (line 7)", "(rapid 00:00:04, feed 00:00:17)", kSlotY30Volume,
     "not read: IF (line 7)"},
    {"a lower-case arc centre is refused at its letter",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z-1. F100.\nG2 X20. Y0. i10. J0.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, "Result: NC error (NC error 4)", "(5) - 13\"i\" - Invalid Character!", "", -17.25},
    {"a lower-case arc centre is refused by the data check",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z-1. F100.\nG2 X20. Y0. i10. J0.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, "Result: no run (NC error 4)", "(5) - 13\"i\" - Invalid Character!", "", NAN},
    // A number that no word holds stops the run at its line, naming its word: it was read as 0 (a
    // 1,000-digit X cut to X0), or a scale of 78 digits sent the move beyond every range and the
    // summary printed times and lengths from an undefined conversion.
    {"a number of 1,000 digits stops the run at its word",
     slot_with("X1" + std::string(1000, '0') + ".\n"), "hanuc.ctl", "-X50", 0, "Result: NC error (NC error 11)",
     "(3) - 1\"X\" - Number out of range!", "", -17.25},
    {"a scale of 78 digits stops the run at its word",
     "%\nO1000\nN10 G90 G17 G21 G40 G49 G80\nN20 T1 M6\nN30 G54 G0 X0 Y0 S3000 M3\nN40 G43 H1 Z10.\nN50 G1 Z-0.5 F300\n"
     "N60 X10.\nN70 G51 X0 Y0 P" + std::string(78, '9') + ".\nN80 X20.\nN85 G50\nN900 G0 Z10.\nN910 M5\nN920 M30\n%\n",
     "hanuc.ctl", "-X50 -VA", 0, "Result: NC error (NC error 11)", "(9) - 15\"P\" - Number out of range!", "",
     -31.125, "Machining time: 0:00:"},
    // A jump run from memory whose target never comes after it (here one behind it) ends the run
    // naming the GOTO's line, instead of passing over the rest of the program (its retract and M30)
    // and finishing without alarm.
    {"a GOTO whose target never comes ends the run naming its line",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nN10 G1 Z-1. F100.\nX20.\nGOTO 10\nX40.\nG0 Z10.\nM30\n",
     "memory.ctl", "-X50 -VA", 0, "Result: NC error (NC error 12)", "GOTO of line 6 - Target N10 not found after it!",
     "", kSlot20},
    {"a GOTO whose target never comes is refused by the data check",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nN10 G1 Z-1. F100.\nX20.\nGOTO 10\nX40.\nG0 Z10.\nM30\n",
     "memory.ctl", "-X5 -VA", 0, "Result: no run (NC error 12)", "GOTO of line 6 - Target N10 not found after it!", "",
     NAN},
    // A bare G50.1 ends every mirror wherever it stands in the block (a G code after it leaves the
    // block another command).
    {"G50.1 G90 ends the mirror", slot_after_mirror_cancel("G50.1 G90"), "hanuc.ctl", "-X50", 0, kClean, "", "",
     kSlotAfterMirrorVolume},
    {"G50.1 G0 X10. Y10. ends the mirror and moves unmirrored", slot_after_mirror_cancel("G50.1 G0 X10. Y10."),
     "hanuc.ctl", "-X50", 0, kClean, "", "", kSlotAfterMirrorVolume},
    {"G90 G50.1 ends the mirror", slot_after_mirror_cancel("G90 G50.1"), "hanuc.ctl", "-X50", 0, kClean, "", "",
     kSlotAfterMirrorVolume},
    // The angle of a work offset on the 3-axis machine turns nothing: it is listed as a block's
    // rotary word is, from G10 and from the controller file (hanuc.ctl's G55 holds C90).
    {"G10 L2 C on the 3-axis machine turns nothing and is listed", slot_after_offset("G10 L2 P1 C10."), "hanuc.ctl",
     "-X50", 0, kClean, "not read: C (line 2)", "", kSlotAcrossVolume, "not read: C (line 2)"},
    {"G10 L2 A on the 3-axis machine tilts nothing and is listed",
     slot_after_offset("G10 L2 P1 X-50. Y-30. Z-200. A5."), "hanuc.ctl", "-X50", 0, kClean, "not read: A (line 2)",
     "", kSlotAcrossVolume, "not read: A (line 2)"},
    {"the controller file's G55 angle on the 3-axis machine turns nothing and is listed",
     slot_after_offset("G10 L2 P2 X-50. Y-30. Z-200.", "G55"), "hanuc.ctl", "-X50 -VA", 0, kClean,
     "not read: C of G55 (line 4)", "maximum X   60.000  Y    0.000", kSlotAcrossVolume,
     "not read: C of G55 (line 4)"},
    // G40 in the block that changes the tool, or a comment before the change that holds a "(" of its
    // own: the compensation ends before the change as with G40 alone before it.
    {"G40 M6 T5 in one block after a G41 contour", contour_then_change("G40 M6 T5"), "hanuc.ctl", "-X50", 0, kClean,
     "", "", kContourThenChangeVolume},
    {"G40, then a change after a comment with a ( inside it", contour_then_change("G40\n(NOTE (X) M6 T5"),
     "hanuc.ctl", "-X50", 0, kClean, "", "", kContourThenChangeVolume},
    {"G40 M6 T5 in one block after a G41 contour (the fitted stock)", contour_then_change("G40 M6 T5"), "hanuc.ctl",
     "-X5", 0, kClean, "", "", -1031.198},
    // HEIDENHAIN changes the tool by TOOL CALL only: the T of CT or of TOOL DEF is no tool word.
    {"HEIDENHAIN: a CT block keeps the tool", heidenhain_path_through("8 CT X+50 Y+30"), "heidenhain.ctl", "-X50", 0,
     kClean, "not read: CT (line 9)", "", -1454.0, "not read: CT (line 9)"},
    {"HEIDENHAIN: TOOL DEF keeps the tool", heidenhain_path_through("8 TOOL DEF 5"), "heidenhain.ctl", "-X50", 0,
     kClean, "not read: TOOL DEF (line 9)", "", -1414.0, "not read: TOOL DEF (line 9)"},
    // After M6 T0 the spindle holds no tool: a feed cuts and checks nothing, and the run says so.
    {"a feed after M6 T0 is said", "M6 T0\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z-5. F100.\nX50.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, kEmptySpindleFeed, "", 0.0, kEmptySpindleFeed},
    // A block that returns to a reference point or moves in machine coordinates and changes the
    // tool returns first and changes after, as the same words on two lines do: the new tool is not
    // brought down into the slot the old one leaves. A return that drags the tool through the work
    // is still found, in one block as in two.
    {"G91 G28 Z0. M6 T5 from the slot's floor", slot_then_return_and_change("G91 G28 Z0. M6 T5"), "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     457", kReturnAndChangeVolume},
    {"G28 G91 Z0. T5 M6 from the slot's floor", slot_then_return_and_change("G28 G91 Z0. T5 M6"), "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     457", kReturnAndChangeVolume},
    {"M6 T5 G91 G28 Z0. from the slot's floor", slot_then_return_and_change("M6 T5 G91 G28 Z0."), "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     457", kReturnAndChangeVolume},
    {"G91 G30 Z0. M6 T5 from the slot's floor", slot_then_return_and_change("G91 G30 Z0. M6 T5"), "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     457", kReturnAndChangeVolume},
    {"G91 G28 Z0., then M6 T5 from the slot's floor", slot_then_return_and_change("G91 G28 Z0.\nM6 T5"),
     "hanuc.ctl", "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     457", kReturnAndChangeVolume},
    {"G53 G0 Z0. M6 T5 from the slot's floor", slot_then_return_and_change("G53 G0 Z0. M6 T5"), "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     657", kReturnAndChangeVolume},
    {"G53 G0 Z0., then M6 T5 from the slot's floor", slot_then_return_and_change("G53 G0 Z0.\nM6 T5"), "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "Rapid path length (mm):     657", kReturnAndChangeVolume},
    {"G91 G28 Z0. M6 T5 from the slot's floor (the fitted stock)", slot_then_return_and_change("G91 G28 Z0. M6 T5"),
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "Rapid path length (mm):     457", -1293.129},
    {"G91 G28 X0. Y0. Z0. M6 T2 drags the tool out through the work",
     slot_then_return_and_change("G91 G28 X0. Y0. Z0. M6 T2"), "hanuc.ctl", "-X50", 0, kDamaged,
     "(6) - The tool was dameged. (G00 interference)", "", -974.179},
    {"G91 G28 X0. Y0. Z0., then M6 T2 drags the tool out through the work",
     slot_then_return_and_change("G91 G28 X0. Y0. Z0.\nM6 T2"), "hanuc.ctl", "-X50", 0, kDamaged,
     "(6) - The tool was dameged. (G00 interference)", "", -974.179},
    // The fit sees the return's machine leg climb out of the slot's floor across the block: its top
    // goes down to the highest cut under that rapid, and the leg still meets the block.
    {"G91 G28 X0. Y0. Z0. M6 T2 drags the tool out through the work (the fitted stock)",
     slot_then_return_and_change("G91 G28 X0. Y0. Z0. M6 T2"), "hanuc.ctl", "-X5", 0, kDamaged,
     "(6) - The tool was dameged. (G00 interference)", "", -609.179},
    // The work offset the run starts in (G54 of a controller file that gives it C10) is listed as an
    // entry the program selects is, from the first block. The report's check starts in it too, not
    // in the offset the run ended in (G55 before M30): the extents are those of the cut in G54.
    {"the start offset's angle on the 3-axis machine turns nothing and is listed", slot_after_offset("", ""),
     "angle54.ctl", "-X50", 0, kClean, "not read: C of G54 (line 1)", "", kSlotAcrossVolume,
     "not read: C of G54 (line 1)"},
    {"a run that ends in G55: the report reads the program from the offset the run started in",
     "T1 M6\nG0 X-10. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-2. F300.\nG1 X110.\nG0 Z5.\nG55\nM30\n", "angle54.ctl",
     "-X50 -VA", 0, kClean, "not read: C of G54 (line 1)", "maximum X   60.000  Y    0.000  Z    0.000",
     kSlotAcrossVolume, "not read: C of G55 (line 7)"},
};

// Three holes 1 mm deep by a drilling cycle from R planes 5 and 5.533 mm above the work, after a
// rapid to Z5 (a cut-down CAM drilling program).
std::string peck_holes(const std::string& cycle)
{
  const std::string q = cycle == "G81" ? "" : " Q0.25";
  return "T1 M6\nG54 G90 G0 X0. Y14.249 S3000 M3\nG43 H1 Z10.\nZ5.\nG98 " + cycle + " X0. Y14.249 Z-1. R5." + q +
         " F250.\nG80\nZ5.533\n" + cycle + " X-4.369 Y7.315 Z-1. R5.533" + q + " F250.\nX4.369\nG80\nG0 Z10.\nM30\n";
}

// The stock fitted by -X5, all in one table: its top, the moves it takes as material and those it
// does not, and what it says it guessed.
const ProgramRow kFitRows[] = {
    {"the fitted stock lies around the program's cuts and above them",
     "T1 M6\nG0 X0. Y0. Z5.\nG1 Z-5. F100.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5", 0, kClean,
     "Fitted stock: top taken at the program's Z0, 5.000 mm above the highest cut (Z-5.000)", "", -2595.0},
    // The fitted stock's top lies no higher than where a rapid passes over it (and never below the
    // highest cut): a rapid that brings the tool down onto the first cut stops on the top face, a
    // feed move straight up cuts nothing and lifts nothing, the rounding to the pitch extends the
    // block downward. A rapid below the highest cut still meets material.
    {"the fitted stock's top stops where the rapid before the first cut stops",
     "G0 X0. Y0. Z5.\nZ0.\nG1 Z-0.5 F100.\nX20.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean, "", "",
     -124.5},
    {"the fitted stock's top stops where a rapid stops above the first feed",
     "G0 X0. Y0. Z5.\nZ1.\nG1 Z0. F300.\nZ-10.5 F150.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean, "",
     "", -6047.225},
    {"the program's Z0 above the highest cut is lowered under a rapid",
     "G0 X0. Y0. Z5.\nZ-0.5\nG1 Z-1.5 F100.\nX20.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean,
     "Fitted stock: top taken at Z-0.500 (the program's Z0, lowered under a rapid), 1.000 mm above the highest cut",
     "", -249.0},
    {"a retract at feed does not lift the fitted stock",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG1 Z10. F500.\nG0 X40.\nZ2.\nG1 Z-1. F100.\nX60.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -498.0},
    {"a rapid below the highest cut meets the fitted stock",
     "G0 X0. Y0. Z5.\nZ0.\nG1 Z-0.5 F100.\nX20.\nG0 Z5.\nX40.\nZ-2.\nG1 X60. F100.\nG0 Z5.\nM30\n", "hanuc.ctl",
     "-X5", 0, kDamaged, "(7) - The tool was dameged. (G00 interference)", "", -34.5},
    // The fitted stock's top from the evidence of material: a feed move shows material only where
    // the tool moves across or turns back up (not a feed approach that goes on down, the upper end
    // of a ramp, a feed move that does not move); every rapid that sets the height limits the top,
    // the first one too, but not one back down into the program's own cut; a rapid into material
    // that nothing cut stays an alarm, and a program without a cut says so.
    {"a feed approach above the work that goes on down shows no material",
     "T1 M6\nG54 G0 X50. Y30. S3000 M3\nG43 H1 Z15.\nG0 Z5.\nG1 Z2.5 F1000.\nG1 Z-3. F300.\nX60. F600.\nG0 Z15.\n"
     "T5 M6\nG0 X80. Y30. S2000 M3\nG43 H5 Z15.\nG98 G81 X80. Y30. Z-10. R2. F100.\nG80\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -979.472},
    {"the upper end of a ramp out shows no material",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG1 X25. Z10. F500.\nG0 X40.\nZ2.\nG1 Z-1. F100.\nX60.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -499.077},
    {"a feed move that does not move shows no material",
     "G0 X0. Y0. Z5.\nG1 Z5. F300.\nG1 Z-1.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean,
     "Fitted stock: top taken at the program's Z0, 1.000 mm above the highest cut (Z-1.000)", "", -519.0,
     "Fitted stock: top taken at the program's Z0"},
    {"an engraving 0.1 mm deep is modelled 0.1 mm deep", "T1 M6\nG0 X0. Y0. Z5.\nG1 Z-0.1 F100.\nX20.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -24.9},
    {"the first rapid down from the start height limits the top",
     "G0 X0. Y0.\nZ0.\nG1 Z-0.5 F100.\nX20.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -124.5},
    {"a rapid back down into the program's own slot does not lower the top",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG0 Z5.\nX10.\nZ-1.\nG1 Z-2.\nX0.\nG0 Z5.\nM30\n", "hanuc.ctl",
     "-X5 -VA", 0, kClean, "", "", -408.0},
    {"a plunge to a height above the highest cut removes nothing",
     "T3 M6\nG0 X0. Y0. Z10.\nG1 Z0. F250.\nX20. Z-1.\nX40.\nG0 Z10.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean,
     "", "", -355.615},
    {"a rapid down beside a pass before any cut there meets the fitted stock",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG0 Z2.\nG1 Z0. F300.\nX60.\nG0 Z10.\nG0 X30. Y20.\nG0 Z-2.\n"
     "G1 X60. F300.\nG0 Z50.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kDamaged, "(9) - The tool was dameged. (G00 interference)", "", -69.0},
    {"a rapid down at a slant into the program's own slot does not lower the top",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG0 Z5.\nX30.\nX10. Z-1.\nG1 Z-2.\nX0.\nG0 Z5.\nM30\n", "hanuc.ctl",
     "-X5 -VA", 0, kClean, "", "", -408.0},
    {"a cut across at the feed approach's end puts the top there, rounded downward",
     "G0 X0. Y0. Z5.\nZ1.\nG1 Z0. F300.\nX0.5\nZ-10.5 F150.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0,
     kClean, "", "", -6003.934},
    {"lead-in and lead-out arcs out of the cutting plane show no material",
     "G0 X-10. Y0. Z10.\nZ5.\nG1 Z2. F300.\nG18 G3 X-7. Z-1. I3. K0.\nG1 X20.\nG3 X23. Z2. I0. K3.\nG17 G0 Z10.\n"
     "X40.\nZ1.\nG1 Z-1.\nX60.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -561.0},
    {"a program of rapids alone gives no cut to fit the stock to", "G0 X0. Y0. Z10.\nZ1.\nZ-2. F2.\nZ10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, "Result: no cut to fit the stock to", "", "", 0.0},
    // The machine-coordinate leg of a reference return brings the spindle home, and on the sample
    // machine the tip then stands a tool's length below it (Z79 here, under the Z150 the program
    // gave): the fit keeps its block under that leg too, the extents reach down to it, and a cut
    // above it keeps its top at the cut, the leg meeting the block.
    {"a G28 machine leg under the program's rapids gives no cut to fit the stock to",
     "T1 M6\nG90 G54 G0 X0. Y0.\nG43 H1 Z150.\nS2800 M3\nG91 G28 Z0. M5\nG28 Y0.\nM30\n", "hanuc.ctl",
     "-X5 -VA", 0, "Result: no cut to fit the stock to", "", "minimum X    0.000  Y    0.000  Z   79.000", 0.0},
    {"a G30 machine leg under the program's rapids gives no cut to fit the stock to",
     "T1 M6\nG90 G54 G0 X0. Y0.\nG43 H1 Z150.\nG91 G30 Z0.\nG90 G0 Z150.\nM30\n", "hanuc.ctl", "-X5 -VA", 0,
     "Result: no cut to fit the stock to", "", "minimum X    0.000  Y    0.000  Z   79.000", 0.0},
    {"a G28 through an absolute intermediate point gives no cut to fit the stock to",
     "T1 M6\nG90 G54 G0 X0. Y0.\nG43 H1 Z150.\nG28 Z100.\nG28 X10. Y0.\nM30\n", "hanuc.ctl", "-X5 -VA", 0,
     "Result: no cut to fit the stock to", "", "minimum X    0.000  Y    0.000  Z   79.000", 0.0},
    {"a G28 machine leg below the highest cut meets the fitted stock",
     "T1 M6\nG90 G54 G0 X0. Y0.\nG43 H1 Z150.\nZ91.\nG1 Z90. F100.\nX20.\nY10.\nX0.\nY0.\nG0 Z150.\n"
     "G91 G28 Z0.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kDamaged, "(11) - The tool was dameged. (G00 interference)",
     "minimum X    0.000  Y    0.000  Z   79.000", NAN},
    // A feed move is no evidence of material at a height the program only moves across at and goes
    // down from, at feed or at rapid, with no descent at feed ending there, however it came there (a
    // positioning move at feed at the home height, a clearance plane, a step-over at the retract
    // height), and the run's notes say so; an arc's crest is a height the tool moves across.
    {"a positioning feed move at the home height is no cut",
     "G53 G0 Z0.\nG54 G90 S3000 M3\nG1 X10. Y10. F500.\nG0 G43 H1 Z5.\nG1 Z-1. F100.\nX50.\nG0 Z5.\nG53 G0 Z0.\n"
     "M30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -429.0},
    {"a traverse at feed at the clearance plane is no cut",
     "T1 M6\nG54 G90 S3000 M3\nG1 Z2.54 F2000.\nX10. Y10.\nG1 Z0.\nZ-1. F100.\nX50.\nG1 Z2.54 F2000.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -429.0},
    {"a pass over a hump cuts the material over its crest",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z0.5 F300.\nX10.\nG18 G3 X30. Z0.5 R12.\nG1 X40.\n"
     "G17 G0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -1975.286},
    // The fitted stock takes the same sense: a half circle under its ends shows material at its
    // bottom, one over them (a pass over a hump) at its crest.
    {"the fitted stock lies under a G18 G2 half circle's ends", plane_arc("X20. Y30.", "G18 G2 X30. Z0.5 I5."),
     "hanuc.ctl", "-X5", 0, kClean, "", "", kPlaneArcVolume},
    {"the fitted stock lies under a G19 G2 half circle's crest",
     "T1 M6\nG54 G90 G0 X50. Y20. S3000 M3\nG43 H1 Z10.\nG1 Z0.5 F300.\nG19 G2 Y30. Z0.5 J5.\nG0 Z50.\nG17\nM30\n",
     "hanuc.ctl", "-X5", 0, kClean, "", "", -747.310},
    {"a step-over at feed at the retract height is no cut, and the notes say so",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z15.\nG0 Z-2.\nG1 Z-3. F100.\nX20.\nG0 Z5.\nG1 Y2. F500.\n"
     "G0 Z-2.\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -249.0,
     "Fitted stock: the feed moves at Z5.000 taken as moves in the air: the program only moves across there and "
     "goes down from there"},
    {"a clearance plane the program came down to from above is no cut",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG0 Z2.54\nG1 Z-1. F100.\nZ2.54 F2000.\nX30.\nZ-1. F100.\n"
     "X50.\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -318.0, "Fitted stock: the feed moves at Z2.540 taken as moves in the air"},
    // A rapid is no evidence against the feed moves it crashes through: a second pass written as G0
    // 1 mm under the first pass's floor meets the fitted stock as it meets the sample stock, and the
    // top is not lowered under it (it stays at the program's Z0, as on the sample stock).
    {"a rapid under a pass's floor meets the fitted stock",
     "G90 G17 G40 G49 G80\nT1 M6\nG54 G0 X0. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-1. F300.\nX50.\nG0 Z-2.\nX0.\n"
     "G1 Z-3.\nX50.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kDamaged, "(7) - The tool was dameged. (G00 interference)", "", -588.0,
     "Fitted stock: top taken at the program's Z0, 1.000 mm above the highest cut (Z-1.000) of line 5"},
    // Facing passes at Z0, moved across at feed and gone down from, are material, not moves in the
    // air, when a later rapid runs below them: the rapid 1 mm into the faced top meets the stock,
    // and the notes name the lines. A hop over a clamp at feed puts the top at its crest, and the
    // notes name the lines of its rise and fall.
    {"facing passes under which a rapid runs are material",
     "T1 M6\nG54 G0 X-10. Y5. S3000 M3\nG43 H1 Z10.\nG0 Z0.\nG1 X110. F300.\nY13.\nX-10.\nY21.\nX110.\nY29.\n"
     "X-10.\nY37.\nX110.\nY45.\nX-10.\nY53.\nX110.\nY61.\nX-10.\nG1 Z-3.\nY5.\nG0 Z10.\nX50. Y30.\nZ-1.\n"
     "G1 X60.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kDamaged, "(24) - The tool was dameged. (G00 interference)", "", -1788.0,
     "Fitted stock: the feed moves at Z0.000 (lines 5, 6, 7 and 12 more) taken as material, not as moves in the "
     "air: the rapid of line 24 runs below them"},
    {"a hop over a clamp puts the top at its crest, and the notes name its lines",
     "T1 M6\nG54 G0 X0. Y30. S3000 M3\nG43 H1 Z10.\nG0 Z5.\nG1 Z-1. F300.\nG1 X40.\nG1 X45. Z3.\nG1 X50. Z-1.\n"
     "G1 X90.\nG0 Z2.\nG0 X20. Y45.\nG1 Z-1.\nG1 X80.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kDamaged, "(11) - The tool was dameged. (G00 interference)", "", -3501.286,
     "Fitted stock: the highest cut (Z3.000) is the crest of the feed path of lines 7 to 8, taken as material"},
    // A feed path that rises and falls back by a ramp or an arc is material up to its crest.
    {"a pass over a mesa cuts the material up to its top",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z0.5 F300.\nX10.\nX15. Z3.\nX25.\nX30. Z0.5\nX40.\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -904.167},
    {"a pass over a hump of two arcs cuts the material up to its crest",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z0.5 F300.\nX10.\nG18 G3 X20. Z3. R8.\nG3 X30. Z0.5 R8.\n"
     "G1 X40.\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -1193.133},
    // Feed moves that rise and cross at Z2 are cuts: the top stands at the highest of them, and the
    // notes say so with its line, so that the rapid at Z1 below it is read against that top.
    {"a top at the highest cut is said with the line of that cut",
     "T1 M6\nG54 G90 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\nG1 Z2. F500.\nX20.\nZ-1. F200.\nX40.\nZ2.\nX60.\nG0 Z1.\n"
     "X0.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kDamaged, "(10) - The tool was dameged. (G00 interference)", "", -816.0,
     "Fitted stock: top taken at Z2.000, 0.000 mm (WORK MARGIN) above the highest cut (Z2.000) of line 4"},
    // A hole's evidence is its bottom: the pecks of a drilling cycle (G73, G83) from an R plane above
    // the work, with their retracts and re-approaches, are no cut; the fit takes the holes as G81's.
    {"a G73 cycle's pecks under an R plane above the work are no cut", peck_holes("G73"), "hanuc.ctl", "-X5 -VA", 0,
     kClean, "Fitted stock: top taken at the program's Z0, 1.000 mm above the highest cut (Z-1.000)", "", -208.0},
    {"a G83 cycle's pecks under an R plane above the work are no cut", peck_holes("G83"), "hanuc.ctl", "-X5 -VA", 0,
     kClean, "Fitted stock: top taken at the program's Z0, 1.000 mm above the highest cut (Z-1.000)", "", -208.0},
    {"a G81 cycle from the same R planes", peck_holes("G81"), "hanuc.ctl", "-X5 -VA", 0, kClean,
     "Fitted stock: top taken at the program's Z0, 1.000 mm above the highest cut (Z-1.000)", "", -208.0},
};

}  // namespace

TEST(OutsidePrograms, RunUnattendedToTheirResult) {
  SampleFolder folder;
  // A controller with the character check on (the sample's list: capitals, blank and signs).
  std::string controller = folder.read("hanuc.ctl");
  const size_t at = controller.find("CODE CHECK=NO");
  ASSERT_NE(at, std::string::npos);
  controller.replace(at, 13, "CODE CHECK=YES");
  std::ofstream(folder.path() / "check.ctl", std::ios::binary) << controller;
  // A controller that reads numbers without a decimal point as written.
  std::string calculator = folder.read("hanuc.ctl");
  const size_t point = calculator.find("DECIMAL POINT=NO");
  ASSERT_NE(point, std::string::npos);
  calculator.replace(point, 16, "DECIMAL POINT=NORMAL");
  std::ofstream(folder.path() / "calculator.ctl", std::ios::binary) << calculator;
  // A controller whose G54 holds an angle (C10), the offset the runs start in.
  std::string angle54 = folder.read("hanuc.ctl");
  const size_t g54 = angle54.find("MEMORY G54= (-50,-30,-200,0,0)");
  ASSERT_NE(g54, std::string::npos);
  angle54.replace(g54, 30, "MEMORY G54= (-50,-30,-200,0,10)");
  std::ofstream(folder.path() / "angle54.ctl", std::ios::binary) << angle54;
  // A controller that runs the program from memory, where GOTO jumps.
  std::ofstream(folder.path() / "memory.ctl", std::ios::binary) << folder.read("hanuc.ctl") << "\nRUN TYPE=MEMORY\n";
  // Settings with the rapid check set to STOP, and with a log folder that cannot be made (it would
  // lie inside a file); a work file that holds no work.
  const std::string settings = folder.read("zorvek.ini");
  for (const auto& [name, from, to] : {std::tuple{"stop.ini", "INTERFERENCE=YES", "INTERFERENCE=STOP"},
                                       std::tuple{"nolog.ini", "Target_LOGdir=", "Target_LOGdir=zorvek.ini/log"}}) {
    std::string text = settings;
    const size_t key = text.find(from);
    ASSERT_NE(key, std::string::npos) << from;
    text.replace(key, std::strlen(from), to);
    std::ofstream(folder.path() / name, std::ios::binary) << text;
  }
  std::ofstream(folder.path() / "unreadable.dme", std::ios::binary) << "not a work\n";
  // A flat D3 cutter on a D6 shank, and one without it.
  std::ofstream(folder.path() / "atc.ttl", std::ios::binary | std::ios::app)
      << "MAGAZINE 16 = FLAT 3, 8 \"FLAT D3 ON A D6 SHANK\"\n LENGTH2 30, 15, 5, 6\n"
      << "MAGAZINE 17 = FLAT 3, 8\n LENGTH 30\n"
      << "MAGAZINE 18 = FLAT 10, 30 \"MILL_D10\"\n LENGTH 50\n";
  // The rapid that follows a slot once its work is replaced by a fresh one.
  std::ofstream(folder.path() / "after.nc", std::ios::binary) << kSkimY30;
  std::ofstream(folder.path() / "reload.mac", std::ios::binary)
      << "SELECT_NCDATA prog.nc\nCUT(REAL)\nLOAD_WORK fresh.dme\nSELECT_NCDATA after.nc\nCUT(REAL)\nEXIT\n";

  std::vector<const ProgramRow*> rows;
  for (const ProgramRow& row : kRows) rows.push_back(&row);
  for (const ProgramRow& row : kFitRows) rows.push_back(&row);
  for (const ProgramRow* each : rows) {
    const ProgramRow& row = *each;
    SCOPED_TRACE(row.what);
    const std::string file = row.file[0] == '!' ? row.file + 1 : row.file;
    for (const std::string& name : {std::string("zorvek.log"), std::string("verify.txt"), file})
      if (!name.empty()) std::filesystem::remove(folder.path() / name);
    std::ofstream(folder.path() / "prog.nc", std::ios::binary) << row.program;
    // A run that waits for a person is stopped after a bound far above its own time.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                          "'" ZORVEK_EXE "' " + row.settings + " atc.ttl " + row.controller + " oguma.mtl prog.nc";
    std::istringstream options(row.options);
    for (std::string word; options >> word;) command += " '" + word + "'";
    command += " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) {
      ADD_FAILURE() << "the run did not end by itself: " << command;
      continue;
    }
    const std::string out = read_file(folder.path() / "out.txt");
    const std::string run_log = read_file(folder.path() / "zorvek.log");
    const std::string log = run_log + read_file(folder.path() / "err.txt");
    EXPECT_EQ(WEXITSTATUS(status), row.exit_code) << out << log;
    EXPECT_EQ(result_line(out), row.result) << out << log;
    if (row.log[0] != '\0') {
      EXPECT_EQ(count_of(log, row.log), 1u) << log;
    } else if (std::string(row.result) == kClean) {
      EXPECT_EQ(run_log.find(") - "), std::string::npos) << run_log;
    }
    if (row.summary != nullptr) { EXPECT_NE(out.find(row.summary), std::string::npos) << out; }
    if (row.report[0] != '\0') {
      EXPECT_NE(read_file(folder.path() / "verify.txt").find(row.report), std::string::npos);
    }
    if (!file.empty()) {
      const bool written = row.file[0] != '!';
      EXPECT_EQ(std::filesystem::exists(folder.path() / file), written) << file;
      const size_t listed = out.find("Files written:");
      EXPECT_EQ(listed != std::string::npos && out.find(file, listed) != std::string::npos, written) << out;
    }
    if (!std::isnan(row.removed)) {
      const std::string label = "Removed volume (mm3, negative when material was removed): ";
      const size_t v = out.find(label);
      EXPECT_NE(v, std::string::npos) << out;
      if (v != std::string::npos) {
        EXPECT_NEAR(std::atof(out.c_str() + v + label.size()), row.removed, 0.001 * std::fabs(row.removed) + 0.01)
            << out;
      }
    }
  }
}

namespace {

// Runs the sample executable in the folder with the sample definition files and the given
// settings, program and options; the exit code, or -1 when the run did not end by itself.
int run_zorvek(const std::string& settings, const std::string& program, const std::string& options) {
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                              "'" ZORVEK_EXE "' " + settings + " atc.ttl hanuc.ctl oguma.mtl '" + program + "' " +
                              options + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) return -1;
  return WEXITSTATUS(status);
}

double removed_volume(const std::string& out) {
  const std::string label = "Removed volume (mm3, negative when material was removed): ";
  const size_t v = out.find(label);
  return v == std::string::npos ? NAN : std::atof(out.c_str() + v + label.size());
}

// The lines under "Files written:".
std::vector<std::string> files_written(const std::string& out) {
  std::vector<std::string> files;
  const size_t at = out.find("Files written:\n");
  if (at == std::string::npos) return files;
  std::istringstream lines(out.substr(at + 15));
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) files.push_back(line.substr(2));
  return files;
}

}  // namespace

// A programmable mirror that mirrors one axis of the plane turns the arc's direction: a mirrored
// program cuts what the same program written out cuts, for G2 and G3 in each plane (the mirror is
// cancelled after the retract, and a modal arc after the cancel turns back); the mirror of one axis
// stays when that of another is cancelled.
TEST(OutsidePrograms, MirroredArcsAreCutAsWrittenOut) {
  SampleFolder folder;
  const std::string head = "T1 M6\nG54 G0 X30. Y10. S3000 M3\nG43 H1 Z5.\n";
  struct Plane {
    const char* what;
    const char* mirrored;  // {k}: G2 or G3
    const char* written;   // {j}: the other
  } planes[] = {
      {"G17", "G51.1 X50.\nG0 X30. Y10.\nG1 Z-1. F100.\nG{k} X40. Y20. I0. J10.\nG0 Z50.\nG50.1 X0.\n",
       "G0 X70. Y10.\nG1 Z-1. F100.\nG{j} X60. Y20. I0. J10.\nG0 Z50.\n"},
      {"G18", "G18\nG51.1 X50.\nG0 X30. Y30.\nG1 Z-2. F100.\nG{k} X35. Z-7. I0. K-5.\nG0 Z50.\nG50.1 X0.\nG17\n",
       "G18\nG0 X70. Y30.\nG1 Z-2. F100.\nG{j} X65. Z-7. I0. K-5.\nG0 Z50.\nG17\n"},
      {"G19", "G19\nG51.1 Y30.\nG0 X50. Y10.\nG1 Z-2. F100.\nG{k} Y15. Z-7. J0. K-5.\nG0 Z50.\nG50.1 Y0.\nG17\n",
       "G19\nG0 X50. Y50.\nG1 Z-2. F100.\nG{j} Y45. Z-7. J0. K-5.\nG0 Z50.\nG17\n"},
      {"G17, Y left mirrored when X is cancelled",
       "G51.1 X50. Y30.\nG50.1 X0.\nG0 X30. Y10.\nG1 Z-1. F100.\nG{k} X40. Y20. I0. J10.\nG0 Z50.\nG50.1 Y0.\n",
       "G0 X30. Y50.\nG1 Z-1. F100.\nG{j} X40. Y40. I0. J-10.\nG0 Z50.\n"},
      {"G17, a modal arc after the cancel",
       "G0 X30. Y10.\nG1 Z-1. F100.\nG{j} X40. Y20. I0. J10.\nG51.1 X40.\nX40. Y40. I0. J10.\nG50.1 X0.\n"
       "X60. Y40. I10. J0.\nG0 Z50.\n",
       "G0 X30. Y10.\nG1 Z-1. F100.\nG{j} X40. Y20. I0. J10.\nG{k} X40. Y40. I0. J10.\nG{j} X60. Y40. I10. J0.\nG0 Z50.\n"},
  };
  auto with = [](std::string text, int k) {
    for (const auto& [key, g] : {std::pair{"{k}", k}, std::pair{"{j}", 5 - k}})
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, 3, std::to_string(g));
    return text;
  };
  for (const Plane& plane : planes) {
    for (int k : {2, 3}) {
      SCOPED_TRACE(std::string(plane.what) + " G" + std::to_string(k));
      double volume[2] = {};
      for (int i = 0; i < 2; ++i) {
        std::ofstream(folder.path() / "prog.nc", std::ios::binary)
            << head << with(i == 0 ? plane.mirrored : plane.written, k) << "M30\n";
        ASSERT_EQ(run_zorvek("zorvek.ini", "prog.nc", "-X50"), 0);
        const std::string out = folder.read("out.txt");
        EXPECT_EQ(result_line(out), kClean) << out;
        volume[i] = removed_volume(out);
      }
      EXPECT_LT(volume[1], 0.0);
      EXPECT_NEAR(volume[0], volume[1], 0.01);
    }
  }
}

// The per-process saves lie beside the program and carry its name, also when it has no extension
// (shop programs named O1234) and when it is named ./O1234; every file written is named with its
// whole path.
TEST(OutsidePrograms, ProcessSavesLieBesideTheProgram) {
  SampleFolder folder;
  const std::string program =
      "(ZORVEK:SAVE WORK AT EACH PROCESS)\nT1 M6\nG54 G0 X10. Y10. S3000 M3\nG43 H1 Z5.\nG1 Z-1. F300.\nX30.\n"
      "G0 Z50.\nT2 M6\nG0 X10. Y40.\nG43 H2 Z5.\nG1 Z-1. F300.\nX30.\nG0 Z50.\nM30\n";
  std::filesystem::create_directory(folder.path() / "jobdir");
  std::ofstream(folder.path() / "jobdir" / "O1234", std::ios::binary) << program;
  std::ofstream(folder.path() / "O1234", std::ios::binary) << program;
  const std::filesystem::path here = std::filesystem::current_path();
  for (const auto& [name, folder_of_saves] :
       {std::pair{std::string("jobdir/O1234"), here / "jobdir"}, std::pair{std::string("./O1234"), here}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run_zorvek("zorvek.ini", name, "-X50 -VA"), 0);
    const std::string out = folder.read("out.txt");
    EXPECT_EQ(result_line(out), kClean) << out;
    std::vector<std::string> expected;
    for (const char* save : {"O1234_001_T001.DME", "O1234_002_T002.DME"}) {
      EXPECT_TRUE(std::filesystem::exists(folder_of_saves / save)) << save;
      expected.push_back((folder_of_saves / save).lexically_normal().string());
    }
    expected.insert(expected.begin(), (here / "verify.txt").string());
    expected.push_back((here / "zorvek.log").string());
    EXPECT_EQ(files_written(out), expected) << out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "jobdir_001_T001.DME"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "._001_T001.DME"));
}

// A macro script whose automation log cannot be opened (its folder would lie inside a file) ends
// before it runs anything, with code 3 and the reason, as a batch run does.
TEST(OutsidePrograms, MacroWithoutItsLogEndsWithCode3) {
  SampleFolder folder;
  std::string settings = folder.read("zorvek.ini");
  const size_t key = settings.find("Target_LOGdir=");
  ASSERT_NE(key, std::string::npos);
  settings.replace(key, 14, "Target_LOGdir=zorvek.ini/log");
  std::ofstream(folder.path() / "nolog.ini", std::ios::binary) << settings;
  std::ofstream(folder.path() / "cut.mac", std::ios::binary) << "CUT(RESULT)\nEXIT\n";
  std::ofstream(folder.path() / "prog.nc", std::ios::binary) << kStop;
  EXPECT_EQ(run_zorvek("nolog.ini", "prog.nc", "cut.mac"), 3);
  const std::string message = "The automation log zorvek.ini/log/zorvek.log could not be opened.";
  EXPECT_EQ(result_line(folder.read("out.txt")), "Result: no run; failed: " + message) << folder.read("out.txt");
  EXPECT_NE(folder.read("err.txt").find(message), std::string::npos) << folder.read("err.txt");
}

// The report of a macro's VERIFY is that of an unattended run however often the program ran before
// it: a program that writes its own work offset (G10) runs the next time in that offset, as the
// control keeps it, but its report starts from the offsets an unattended run starts from. Only the
// removed volume, the change of the last run, tells the runs apart.
TEST(OutsidePrograms, ReportAfterRunsInAMacroIsTheUnattendedOne) {
  SampleFolder folder;
  const auto without_volume = [](const std::string& report) {
    std::istringstream lines(report);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("Removed volume", 0) != 0) kept += line + "\n";
    return kept;
  };
  for (const char* setting : {"G10 L2 P1 X-40.", "G10 L2 P1 X-40. Y-25.\nG55"}) {
    SCOPED_TRACE(setting);
    std::ofstream(folder.path() / "prog.nc", std::ios::binary)
        << "%\nO1\nG90 G54 G0 X10. Y10. Z10.\nG1 Z-1. F300.\nX20.\nG0 Z10.\n" << setting << "\nM30\n";
    ASSERT_EQ(run_zorvek("zorvek.ini", "prog.nc", "-X50 -VA"), 0) << folder.read("out.txt");
    const std::string unattended = folder.read("verify.txt");
    ASSERT_NE(unattended.find("minimum X  -40.000"), std::string::npos) << unattended;
    std::ofstream(folder.path() / "runs.mac", std::ios::binary)
        << "SELECT_NCDATA prog.nc\nCUT(RESULT)\nCUT(RESULT)\nVERIFY\nCUT(RESULT)\nVERIFY\nEXIT\n";
    std::filesystem::remove(folder.path() / "verify.txt");
    ASSERT_EQ(run_zorvek("zorvek.ini", "runs.mac", ""), 0) << folder.read("out.txt");
    EXPECT_EQ(without_volume(folder.read("verify.txt")), without_volume(unattended));
  }
}

}  // namespace outside_programs_test
