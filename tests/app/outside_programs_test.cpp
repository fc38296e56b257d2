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

#include "app_test_support.h"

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
const char* const kSlotStock = "-D(43.868,44.268,100,-44.132,-45.732,80) -X50";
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
const char* const kRasterStock = "-D(150,100,100,-150,-100,70) -P(1,0.1) -X50";
// The slot of the sample's tool 1 along Y30, and a rapid 0.02 mm into the top face within its
// sweep: the macro runs the rapid after the work is replaced by a fresh one.
const std::string kSlotY30 = "T1 M6\nG54 G0 X10. Y30. S3000 M3\nG43 H1 Z5.\nG1 Z-5. F300.\nX90.\nG0 Z50.\nM30\n";
const std::string kSkimY30 = "T1 M6\nG54 G0 X20. Y30. S3000 M3\nG43 H1 Z10.\nG0 Z-0.02\nG0 X80.\nG0 Z10.\nM30\n";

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
     0, "Result: no run (NC error 2)", "(2) - Zero Feedrate!", "", NAN},
    {"the character check of the data check names line and character", kLine5, "check.ctl", "-X5", 0,
     "Result: no run (NC error 4)", "(5) - 10\"$\" - Invalid Character!", "", NAN},
    {"the character check of the run names line and character", kLine5, "check.ctl", "-X50", 0,
     "Result: NC error (NC error 4)", "(5) - 10\"$\" - Invalid Character!", "", kSlot10},
    {"a tool outside the table is reported once", "T212 M6\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "Tool number 212 lies outside the tool table", "", kSlot10},
    {"a NUL byte in a line is passed over", std::string("G0 X0. Y0. Z5.\nG1 Z-1. F100.\0\nX10.\nG0 Z5.\nM30\n", 45),
     "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot10},
    {"carriage returns alone end lines", "G0 X0. Y0. Z5.\rG1 Z-1. F100.\rX10.\rG0 Z5.\rM30\r", "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSlot10},
    // A work offset selected without a move moves no axis, and the stock fitted by -X5 with the
    // samples' WORK MARGIN (X and Y the tool radius, 1 mm above the cuts) is really cut: a 1 mm deep
    // slot from X0 to X50 is 578.5 mm3, of which the dexel grid of pitch 1 counts 519 (its side
    // lines lie on the slot's walls).
    {"a work offset selected without a move moves no axis (the settings' stock)", kG55AtTheEnd, "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "", 0.0},
    {"a work offset selected without a move moves no axis (the fitted stock)", kG55AtTheEnd, "hanuc.ctl", "-X5", 0,
     kClean, "", "", 0.0},
    {"the fitted stock lies around the program's cuts and above them",
     "T1 M6\nG0 X0. Y0. Z5.\nG1 Z-5. F100.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5", 0, kClean, "", "", -519.0},
    // Incremental words measure from the last programmed position: three IZ-1 go 3 mm down.
    {"HEIDENHAIN incremental blocks step on",
     "BEGIN PGM INC MM\nTOOL CALL 1 Z S3000 F200\nL X+0 Y+0 R0 FMAX\nL Z+5 R0 FMAX\nL Z+0 R0 F200\nL IZ-1\n"
     "L IZ-1\nL IZ-1\nL X+30\nL Z+5 R0 FMAX\nEND PGM INC MM\n",
     "heidenhain.ctl", "-X5 -VA", 0, kClean, "", "minimum X    0.000  Y    0.000  Z   -3.000", -1356.0},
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
    // The fitted stock's top lies no higher than where a rapid passes over it (and never below the
    // highest cut): a rapid that brings the tool down onto the first cut stops on the top face, a
    // feed move straight up cuts nothing and lifts nothing, the rounding to the pitch extends the
    // block downward. A rapid below the highest cut still meets material.
    {"the fitted stock's top stops where the rapid before the first cut stops",
     "G0 X0. Y0. Z5.\nZ0.\nG1 Z-0.5 F100.\nX20.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean, "", "",
     -124.5},
    {"the fitted stock's top stops where a rapid stops above the first feed",
     "G0 X0. Y0. Z5.\nZ1.\nG1 Z0. F300.\nZ-10.5 F150.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5 -VA", 0, kClean, "",
     "", -6623.152},
    {"a retract at feed does not lift the fitted stock",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20.\nG1 Z10. F500.\nG0 X40.\nZ2.\nG1 Z-1. F100.\nX60.\nG0 Z10.\nM30\n",
     "hanuc.ctl", "-X5 -VA", 0, kClean, "", "", -498.0},
    {"a rapid below the highest cut meets the fitted stock",
     "G0 X0. Y0. Z5.\nZ0.\nG1 Z-0.5 F100.\nX20.\nG0 Z5.\nX40.\nZ-2.\nG1 X60. F100.\nG0 Z5.\nM30\n", "hanuc.ctl",
     "-X5", 0, kDamaged, "(7) - The tool was dameged. (G00 interference)", "", -34.5},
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
     "-D(50,50,100,-50,-50,100) -X50 -Osaved.dme", 3,
     "Result: no run; failed: The stock could not be defined (code -20001).",
     "zorvek: The stock could not be defined (code -20001).", "", NAN, nullptr, "zorvek.ini", "!saved.dme"},
    {"the program's directive saves the work at the end of each process", kSaveEachProcess, "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSaveEachProcessVolume, nullptr, "zorvek.ini", "prog_001_T001.DME"},
    {"the report after the run names the tool that cut each process", kSaveEachProcess, "hanuc.ctl", "-X50 -VA", 0,
     kClean, "", "\n1,T01,", kSaveEachProcessVolume},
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
  // The rapid that follows a slot once its work is replaced by a fresh one.
  std::ofstream(folder.path() / "after.nc", std::ios::binary) << kSkimY30;
  std::ofstream(folder.path() / "reload.mac", std::ios::binary)
      << "SELECT_NCDATA prog.nc\nCUT(REAL)\nLOAD_WORK fresh.dme\nSELECT_NCDATA after.nc\nCUT(REAL)\nEXIT\n";

  for (const ProgramRow& row : kRows) {
    SCOPED_TRACE(row.what);
    const std::string file = row.file[0] == '!' ? row.file + 1 : row.file;
    for (const std::string& name : {std::string("zorvek.log"), std::string("verify.txt"), file})
      if (!name.empty()) std::filesystem::remove(folder.path() / name);
    std::ofstream(folder.path() / "prog.nc", std::ios::binary) << row.program;
    // A run that waits for a person is stopped after a bound far above its own time.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                          ZORVEK_EXE + " " + row.settings + " atc.ttl " + row.controller + " oguma.mtl prog.nc";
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
    if (row.summary != nullptr) EXPECT_NE(out.find(row.summary), std::string::npos) << out;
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
