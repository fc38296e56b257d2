// Unattended runs of the real executable on the bundled sample jobs: run modes through the window
// (offscreen platform) and the batch path (no display), report modes, a macro script, a saved work
// that loads back with the removed volume the run reported, and the failures that must not exit 0.
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "app/app_automation.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "view/gl_host.h"
#include "workfiles/workfile.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace unattended_test {

namespace {

const std::string kSamples = ZORVEK_SAMPLES_DIR;
// The samples folder as it is written in the command lines of the runs.
const std::string kSamplesWord = shell_word(kSamples);
// The settings files are the test folder's copies (a run through the window writes its settings
// back, never into the source tree); the tables are read where they are.
const std::string kTables = "mill3.ini " + kSamplesWord + "/unattended/mill3.ttl " + kSamplesWord +
                            "/unattended/mill3_vice.ctl " + kSamplesWord + "/oguma.mtl ";

// A text STL of the box [lo, hi] with outward normals (two triangles per face).
void write_box_stl(const std::string& path, const double lo[3], const double hi[3]) {
  std::ofstream out(path);
  out << "solid box\n";
  auto corner = [&](int bits, int k) { return (bits >> k) & 1 ? hi[k] : lo[k]; };
  // Faces as four corners (bit k set: hi along axis k), counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  const double normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    const int tri[2][3] = {{faces[f][0], faces[f][1], faces[f][2]}, {faces[f][0], faces[f][2], faces[f][3]}};
    for (const auto& t : tri) {
      out << "facet normal " << normals[f][0] << " " << normals[f][1] << " " << normals[f][2] << "\nouter loop\n";
      for (int v : t) out << "vertex " << corner(v, 0) << " " << corner(v, 1) << " " << corner(v, 2) << "\n";
      out << "endloop\nendfacet\n";
    }
  }
  out << "endsolid box\n";
}

struct Unattended : ::testing::Test {
  std::filesystem::path dir;
  std::filesystem::path previous;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zorvek_unattended_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(kSamples + "/job_default.nc", dir / "job.nc");
    for (const char* settings : {"mill3.ini", "mill5.ini"}) {
      std::filesystem::copy_file(kSamples + "/unattended/" + settings, dir / settings);
      std::filesystem::permissions(dir / settings, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);  // a read-only checkout's copy
    }
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  // Runs zorvek with the arguments; offscreen: through the window, else without a display. A
  // wrapper (a command that runs the rest of its words) goes in front of the program.
  int run(const std::string& args, bool offscreen, const std::string& wrapper = "") {
    const std::string env = offscreen ? "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "
                                      : "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    const int status =
        std::system((env + wrapper + "timeout 120 '" ZORVEK_EXE "' " + args + " > out.txt 2> err.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }
  // The sample job run through the window with its report, under the wrapper (a locale): the
  // summary without its wall time, the report and the settings file written back.
  std::array<std::string, 3> window_run_in(const std::string& wrapper) {
    std::ofstream("mill3.ini", std::ios::binary) << std::ifstream(kSamples + "/unattended/mill3.ini").rdbuf();
    const int rc = run(kTables + "job.nc -X50 -V", true, wrapper);
    EXPECT_EQ(rc, 0) << read("err.txt") << read("out.txt");
    std::string summary;
    std::istringstream out(read("out.txt"));
    for (std::string line; std::getline(out, line);)
      if (line.find("Wall time") == std::string::npos) summary += line + "\n";
    return {summary, read("verify.txt"), read("mill3.ini")};
  }
  double number_after(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + label.size());
  }
};

TEST_F(Unattended, RunModesCutSaveAndEnd) {
  struct Case {
    const char* mode;
    bool offscreen;
    bool saved;
  };
  // X2-X4 leave the window open, so they run on the batch path; X5 and X6 close the window.
  const Case cases[] = {{"-X1", false, false}, {"-X20", false, true}, {"-X3", false, true},
                        {"-X40n", false, true}, {"-X50", true, true}, {"-X6", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::filesystem::remove(dir / "w.dme");
    std::filesystem::remove(dir / "zorvek.log");
    EXPECT_EQ(run(kTables + "job.nc " + c.mode + " -Ow.dme", c.offscreen), 0) << read("err.txt") << read("out.txt");
    EXPECT_EQ(exists("w.dme"), c.saved);
    const std::string out = read("out.txt");
    if (c.saved) { EXPECT_NE(out.find("Result: finished without alarm"), std::string::npos) << out; }
    // Batch runs write the log entry with the program and end it with a line end.
    const std::string log = read("zorvek.log");
    if (c.mode[2] >= '5') {
      EXPECT_NE(log.find("job.nc\n"), std::string::npos) << log;
    }
  }
}

// The summary names the alarm that ended the run with its line in every run mode without a display,
// whether the alarm went to the log (batch) or was shown as a warning (-X2 to -X4).
TEST_F(Unattended, SummaryNamesTheEndingAlarmInEveryRunMode) {
  struct Program {
    const char* text;
    const char* result;
    const char* alarm;
  };
  // In machine coordinates: a rapid down into the block of -D, and a rapid far past the X stroke.
  const Program programs[] = {
      {"G90 G53 G0 Z0.\nG53 X0. Y0.\nG53 Z-210.\nM30\n", "Result: ended by an alarm",
       "Alarm: line 3: The tool was dameged. (G00 interference)"},
      {"G90 G53 G0 Z0.\nG53 X-9999.\nM30\n", "Result: overtravel", "Alarm: line 2: Over Stroke of X-axis!"}};
  for (const Program& p : programs) {
    std::ofstream("alarm.nc", std::ios::binary) << p.text;
    for (const char* mode : {"-X20", "-X30", "-X40", "-X50", "-X60"}) {
      SCOPED_TRACE(std::string(p.result) + " " + mode);
      EXPECT_EQ(run(kTables + "alarm.nc " + mode + " \"-D(50,30,-200,-50,-30,-230)\"", false), 0) << read("err.txt");
      const std::string out = read("out.txt");
      EXPECT_EQ(out.rfind(std::string(p.result) + "\n" + p.alarm + "\n", 0), 0u) << out;
    }
  }
}

TEST_F(Unattended, FiveAxisSampleRetractsUpTheTiltedAxisWithoutAlarm) {
  // The 5-axis sample ends its groove on the tilted table inside the optimum stock (X5) and
  // outside the given one (X50), then retracts straight up the tool's axis: no rapid alarm either
  // way, on the batch path and through the window. The settings file is a fresh copy each time:
  // the window writes it back.
  std::filesystem::copy_file(kSamples + "/unattended/job_5axis.nc", dir / "job_5axis.nc");
  const std::string set = "mill5.ini " + kSamplesWord + "/unattended/mill3.ttl " + kSamplesWord +
                          "/unattended/mill3.ctl " + kSamplesWord + "/table_5axis.mtl job_5axis.nc ";
  for (const char* mode : {"-X5", "-X50"}) {
    for (const bool offscreen : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (offscreen ? " through the window" : " batch"));
      std::filesystem::remove(dir / "zorvek.log");
      std::ofstream(dir / "mill5.ini", std::ios::binary) << std::ifstream(kSamples + "/unattended/mill5.ini").rdbuf();
      ASSERT_EQ(run(set + mode, offscreen), 0) << read("err.txt") << read("out.txt");
      const std::string out = read("out.txt"), log = read("zorvek.log");
      EXPECT_NE(out.find("Result: finished without alarm"), std::string::npos) << out << log;
      EXPECT_EQ(log.find("dameged"), std::string::npos) << log;
      EXPECT_LT(number_after(out, "Removed volume (mm3, negative when material was removed): "), -5000.0) << out;
    }
  }
}

TEST_F(Unattended, WindowRunEndsWhenTheSettingsCannotBeWrittenBack) {
  // Run mode 5 through the window writes the settings back when the window closes. The settings
  // file here is larger than the run may write (a file-size limit, its signal ignored, stands for
  // a full disk): the write fails, while the log and the terminal output, far smaller, still fit.
  {
    std::ifstream in(kSamples + "/unattended/mill3.ini", std::ios::binary);
    std::ofstream out(dir / "full.ini", std::ios::binary);
    out << in.rdbuf();
    out << "\n; padding, so that the file is larger than the run's file-size limit\n";
    for (int i = 0; i < 4000; ++i) out << "; " << std::string(70, '-') << "\n";
  }
  const std::string before = read("full.ini");
  ASSERT_GT(before.size(), 256u * 1024u);  // above the limit in 512- and in 1024-byte blocks
  const std::string tables = kSamplesWord + "/unattended/mill3.ttl " + kSamplesWord + "/unattended/mill3_vice.ctl " +
                             kSamplesWord + "/oguma.mtl ";
  const std::string limited = "sh -c 'trap \"\" XFSZ; ulimit -f 256; exec \"$@\"' sh ";
  const int code = run("full.ini " + tables + "job.nc -X50", true, limited);
  const std::string out = read("out.txt"), err = read("err.txt"), log = read("zorvek.log");
  // The run ends by itself (the message that the write failed waits for nobody) with its result.
  EXPECT_EQ(code, 0) << err << out;
  EXPECT_NE(out.find("Result: finished without alarm"), std::string::npos) << out;
  // The failed write is in the log and on standard error, answered without a user.
  for (const std::string* text : {&log, &err}) {
    const bool said = text->find("The settings file could not be written") != std::string::npos ||
                      text->find("設定ファイルを書き込めませんでした") != std::string::npos;
    EXPECT_TRUE(said && text->find("full.ini") != std::string::npos) << *text;
    EXPECT_TRUE(text->find("(unattended)") != std::string::npos || text->find("（無人運転）") != std::string::npos)
        << *text;
  }
  // The settings file is as it was, and no temporary file is left beside it.
  EXPECT_EQ(read("full.ini"), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find("full.ini."), std::string::npos) << entry.path();
}

TEST_F(Unattended, ReportAndSavedWorkAgreeWithTheRun) {
  ASSERT_EQ(run(kTables + "job.nc -X50 -V -Ojob.dme", false), 0) << read("err.txt");
  const std::string out = read("out.txt");
  ASSERT_NE(out.find("Removed volume (mm3, negative when material was removed): "), std::string::npos) << out;
  const double removed = number_after(out, "Removed volume (mm3, negative when material was removed): ");
  const double stock = number_after(out, "Stock volume (mm3): ");
  const double seconds = number_after(out, "Machining time: 0:03:");  // the job takes a little over three minutes
  EXPECT_LT(removed, -9600.0) << out;  // at least the 1 mm facing of the 120 x 80 block
  EXPECT_DOUBLE_EQ(stock, 120.0 * 80.0 * 31.0);
  EXPECT_GE(seconds, 0.0) << out;
  const std::string report = read("verify.txt");
  ASSERT_NE(report.find("Cutting Information"), std::string::npos) << report;
  // The report's time is the data check's: the moves the run cut at their feeds, plus what the
  // run's constant-speed measure leaves out (acceleration, each axis's own rapid rate).
  const double report_seconds = number_after(report, "Time:");
  const double run_seconds = number_after(out, "(");
  EXPECT_GE(report_seconds, run_seconds - 1.0) << report << out;
  EXPECT_LE(report_seconds, 1.25 * run_seconds) << report << out;
  // The saved work loads back with the volume the run left.
  ASSERT_EQ(workfile_load_work((dir / "job.dme").string()), 1);
  work_bind_grid_views(work_models[0]);
  EXPECT_NEAR(app_work_material_volume(), stock + removed, 1.0);  // removed: negative
  work_free(work_models[0]);
  work_defined = 0;
  // Run again from the saved work: converting it to STL writes a binary STL of whole facets.
  ASSERT_EQ(run(kTables + "job.dme -Ojob.stl,b", false), 0) << read("err.txt");
  const auto size = std::filesystem::file_size(dir / "job.stl");
  EXPECT_GT(size, 84u);
  EXPECT_EQ((size - 84) % 50, 0u);
}

// PITCH(WORK)=AUTO<cells> chooses the pitch for the stock an unattended run builds, named on the
// command line or by INITIAL SIZE: a 100 x 100 x 50 block within 20000 cells takes pitch 1.5 (pitch 1
// would count 101 x 101 x 51 nodes, 41006 cells), the sample's 100 x 60 x 30 one too. The block is
// built over the whole stock: 68 x 68 x 35 and 68 x 41 x 21 lines.
TEST_F(Unattended, AutomaticPitchIsChosenForTheStockItBuilds) {
  std::string ini;
  {
    std::ifstream in(kSamples + "/zorvek.ini", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    ini = ss.str();
  }
  const size_t at = ini.find("PITCH(WORK)=1.0");
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, 15, "PITCH(WORK)=AUTO20000");
  std::ofstream(dir / "auto.ini", std::ios::binary) << ini;
  std::ofstream(dir / "air.nc", std::ios::binary) << "G0 X0. Y0. Z150.\nX10.\nM30\n";
  const std::string tables =
      "auto.ini " + kSamplesWord + "/atc.ttl " + kSamplesWord + "/hanuc.ctl " + kSamplesWord + "/oguma.mtl ";
  struct Case {
    const char* stock;
    int32_t nx, ny, nz;
  };
  const Case cases[] = {{"\"-D(50,50,100,-50,-50,50)\" ", 68, 68, 35}, {"", 68, 41, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    std::filesystem::remove(dir / "s.dme");
    ASSERT_EQ(run(tables + "air.nc " + c.stock + "-X50 -Os.dme", false), 0) << read("err.txt") << read("out.txt");
    ASSERT_EQ(workfile_load_work((dir / "s.dme").string()), 1) << read("out.txt");
    const WorkModel& w = work_models[0];
    EXPECT_DOUBLE_EQ(w.pitch, 1.5);
    EXPECT_EQ(w.nx, c.nx);
    EXPECT_EQ(w.ny, c.ny);
    EXPECT_EQ(w.nz, c.nz);
    work_free(work_models[0]);
    work_defined = 0;
  }
}

TEST_F(Unattended, MacroScriptDrivesTheJob) {
  std::ofstream("job.mac") << "# the sample job by script\n"
                              "SELECT_NCDATA job.nc\n"
                              "SET_MOVE_PITCH 0\n"
                              "SET_WORK_PITCH\n"
                              "CUT(RESULT) SILENT\n"
                              "VERIFY SILENT\n"
                              "SAVE_WORK m.dme\n"
                              "SAVE_WORK \"m.stl\",b\n"
                              "EXEC /usr/bin/touch exec_ran\n"
                              "EXIT\n";
  ASSERT_EQ(run(kTables + "job.mac", false), 0) << read("err.txt") << read("out.txt");
  EXPECT_TRUE(exists("m.dme"));
  EXPECT_TRUE(exists("m.stl"));
  EXPECT_TRUE(exists("verify.txt"));
  EXPECT_TRUE(exists("exec_ran"));
  const std::string log = read("zorvek.log");
  EXPECT_NE(log.find("SET_MOVE_PITCH 0 - A pitch must be a finite value above 0."), std::string::npos) << log;
  EXPECT_NE(log.find("SET_WORK_PITCH - The pitch value is missing."), std::string::npos) << log;
}

// An automated save to a name without a folder goes into the work folder of the settings
// (Target_DMEdir), not into the folder the run was started in: the command line's save and the
// macro's.
TEST_F(Unattended, SavesWithoutAFolderGoIntoTheWorkFolder) {
  std::filesystem::create_directories(dir / "works");
  {
    std::ifstream in(kSamples + "/unattended/mill3.ini");
    std::ofstream out("dme.ini");
    std::string line;
    while (std::getline(in, line)) {
      out << line << "\n";
      if (line == "[DMEdata]") out << "Target_DMEdir=" << (dir / "works").string() << "\n";
    }
  }
  std::ofstream("save.mac") << "SELECT_NCDATA job.nc\nCUT(RESULT) SILENT\nSAVE_WORK m.dme\nEXIT\n";
  const std::string tables = "dme.ini " + kTables.substr(kTables.find(' ') + 1);
  struct Case {
    const char* args;
    const char* saved;
  } cases[] = {{"job.nc -X50 -Owork.dme", "work.dme"}, {"save.mac", "m.dme"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(run(tables + c.args, false), 0) << read("err.txt") << read("out.txt");
    EXPECT_TRUE(exists(std::string("works/") + c.saved));
    EXPECT_FALSE(exists(c.saved));
  }
}

TEST_F(Unattended, WindowRunReadsAndWritesNumbersWithAFullStopInACommaLocale) {
  // The toolkit takes the environment's locale when the window's application starts. A locale
  // whose decimal point is a comma, made here from its numeric part alone (localedef of the C
  // library, with the character maps of the package locales): the run through the window reads
  // the definition files and the program, and writes its summary, report and settings, as it does
  // in the C locale.
  const std::filesystem::path locales = dir / "locales";
  std::filesystem::create_directories(locales);
  std::ofstream("comma.def") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                                "END LC_NUMERIC\n";
  // It warns of the categories the definition leaves out, and says so in its exit code.
  [[maybe_unused]] const int made =
      std::system(("localedef -c -i comma.def '" + (locales / "zorvek_comma").string() + "' > /dev/null 2>&1").c_str());
  setenv("LOCPATH", locales.c_str(), 1);
  const locale_t comma = newlocale(LC_NUMERIC_MASK, "zorvek_comma", nullptr);
  unsetenv("LOCPATH");
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma could be made here (localedef, package locales)";
  const std::string point = nl_langinfo_l(RADIXCHAR, comma);
  freelocale(comma);
  ASSERT_EQ(point, ",");
  std::map<std::string, std::array<std::string, 3>> outputs;  // summary, report, settings written back
  for (const std::string locale : {"C", "zorvek_comma"}) {
    SCOPED_TRACE(locale);
    outputs[locale] = window_run_in("env -u LC_ALL LOCPATH='" + locales.string() + "' LC_NUMERIC=" + locale + " ");
  }
  EXPECT_NE(outputs["C"][0].find("Result: finished without alarm"), std::string::npos) << outputs["C"][0];
  for (size_t part = 0; part < 3; ++part) EXPECT_EQ(outputs["zorvek_comma"][part], outputs["C"][part]) << part;
}

TEST_F(Unattended, WindowRunMatchesNamesAndKeysAlikeInATurkishLocale) {
  // Under a Turkish locale the C library's toupper and tolower leave "i" and "I" as they are (their
  // partners there, dotted and dotless, are not single bytes): names and keys matched without
  // regard to case ("zorvek.ini", ".INI", a definition file's keys) must still match. The locale is
  // made from the C library's own Turkish source where the machine has it.
  const std::filesystem::path locales = dir / "locales";
  std::filesystem::create_directories(locales);
  [[maybe_unused]] const int made = std::system(
      ("localedef -i tr_TR -f UTF-8 '" + (locales / "zorvek_turkish").string() + "' > /dev/null 2>&1").c_str());
  setenv("LOCPATH", locales.c_str(), 1);
  const locale_t turkish = newlocale(LC_CTYPE_MASK, "zorvek_turkish", nullptr);
  unsetenv("LOCPATH");
  if (turkish == nullptr) GTEST_SKIP() << "no Turkish locale could be made here (localedef, package locales)";
  const bool dotted = toupper_l('i', turkish) != 'I';
  freelocale(turkish);
  ASSERT_TRUE(dotted) << "the made locale changes the case of i as the C locale does";
  std::map<std::string, std::array<std::string, 3>> outputs;  // summary, report, settings written back
  for (const std::string locale : {"C", "zorvek_turkish"}) {
    SCOPED_TRACE(locale);
    outputs[locale] = window_run_in("env LOCPATH='" + locales.string() + "' LC_ALL=" + locale + " ");
  }
  EXPECT_NE(outputs["C"][0].find("Result: finished without alarm"), std::string::npos) << outputs["C"][0];
  for (size_t part = 0; part < 3; ++part) EXPECT_EQ(outputs["zorvek_turkish"][part], outputs["C"][part]) << part;
}

TEST_F(Unattended, FailuresEndWithACodeAndTheReason) {
  // A missing program in batch: the log line, no run, a failure code.
  EXPECT_EQ(run(kTables + "missing.nc -X5", true), 3);
  const std::string log = read("zorvek.log");
  EXPECT_TRUE(log.find("missing.nc - The NC data does not exist.\n") != std::string::npos ||
              log.find("missing.nc - NCデータが存在しません\n") != std::string::npos)
      << log;
  EXPECT_NE(read("err.txt").find("missing.nc does not exist"), std::string::npos) << read("err.txt");
  // A save that cannot be written.
  EXPECT_EQ(run(kTables + "job.nc -X50 -O/nonexistent/dir/w.dme", false), 3);
  EXPECT_NE(read("err.txt").find("could not be saved"), std::string::npos) << read("err.txt");
  // A work file that does not exist.
  EXPECT_EQ(run(kTables + "gone.dme job.nc -X5", false), 3);
  // Options that are not known, and malformed values.
  EXPECT_EQ(run(kTables + "job.nc -Q", false), 4);
  EXPECT_NE(read("err.txt").find("Unknown option \"-Q\""), std::string::npos) << read("err.txt");
  EXPECT_EQ(run(kTables + "job.nc -X5 \"-P(0.5,0)\"", true), 4);
  EXPECT_EQ(run(kTables + "job.lnk", false), 4);
  EXPECT_NE(read("err.txt").find("not supported"), std::string::npos);
}

TEST_F(Unattended, ReportTakesCodesAndTimesFromTheDataCheck) {
  // 100 feed moves of 10 mm along X, each reversing the last (a corner above SMOOTH ANGLE), at
  // F6000 with the machine's 0.3 G along X: each move starts and ends at 10 mm/s, so it spends
  // (100 - 10) / 2940 s speeding up over 1.6837 mm, as long slowing down, and the rest at 100 mm/s:
  // 0.127551 s a move, 12.755 s in all (a move stream by length and feed would say 10 s).
  {
    std::ofstream nc("zig.nc");
    nc << "%\nO0030\nG90 G17 G21 G40 G49 G80\nT2 M6\nG54 G0 X0 Y0 S3000 M3\nG43 H2 Z50.\nD12\n";
    for (int i = 0; i < 100; ++i) nc << (i % 2 == 0 ? "G1 X10. F6000\n" : "X0.\n");
    nc << "G0 G43 H7 Z60.\nZ100.\nM30\n%\n";
  }
  std::ofstream("verify_form.def") << "D=$DCODE\nH=$HCODE\nT2=$TIME2\nL2=$LEN2\n";
  ASSERT_EQ(run(kTables + "zig.nc -V5", false), 0) << read("err.txt") << read("out.txt");
  const std::string report = read("verify.txt");
  EXPECT_NE(report.find("D=12\n"), std::string::npos) << report;
  EXPECT_NE(report.find("H=02,07\n"), std::string::npos) << report;
  EXPECT_NEAR(number_after(report, "T2="), 13.0, 0.5) << report;  // 12.755 s rounded
  EXPECT_NEAR(number_after(report, "L2="), 1000.0, 0.5) << report;
}

// The material change from the work saved in before to the work saved in after, as the report
// defines it: per grid, the change of solid length of each line weighted by its share of the pitch
// square (half on a border line, a quarter on a corner line); the grid with the most changed lines
// gives the value, Z on a tie, then X. grid is set to the grid taken (0 X, 1 Y, 2 Z).
double level_difference(const std::string& before_path, const std::string& after_path, int& grid) {
  EXPECT_EQ(workfile_load_work(before_path), 1);
  WorkModel before = work_models[0];
  work_models[0] = WorkModel{};
  EXPECT_EQ(workfile_load_work(after_path), 1);
  const WorkModel& after = work_models[0];
  EXPECT_EQ(before.nx, after.nx);
  EXPECT_EQ(before.ny, after.ny);
  EXPECT_EQ(before.nz, after.nz);
  auto length = [](const WorkModel& w, int g, int64_t cell) {
    const int32_t* counts = g == 0 ? w.x_counts : g == 1 ? w.y_counts : w.z_counts;
    const double* positions = g == 0 ? w.x_positions : g == 1 ? w.y_positions : w.z_positions;
    const int32_t capacity = g == 0 ? w.capacity_x : g == 1 ? w.capacity_y : w.capacity_z;
    const double* p = work_cell_positions(positions, counts, cell, capacity);
    double sum = 0.0;
    for (int32_t e = 0; e + 1 < counts[cell]; e += 2) sum += p[e + 1] - p[e];
    return sum;
  };
  const int inner[3] = {after.ny, after.nz, after.nx}, outer[3] = {after.nz, after.nx, after.ny};
  int64_t changed[3] = {};
  double volume[3] = {};
  for (int g = 0; g < 3; ++g) {
    for (int o = 0; o < outer[g]; ++o) {
      for (int i = 0; i < inner[g]; ++i) {
        double w = after.pitch * after.pitch;
        if (o == 0 || o == outer[g] - 1) w *= 0.5;
        if (i == 0 || i == inner[g] - 1) w *= 0.5;
        const int64_t cell = i + static_cast<int64_t>(o) * inner[g];
        const double d = length(after, g, cell) - length(before, g, cell);
        if (d != 0.0) {
          ++changed[g];
          volume[g] += d * w;
        }
      }
    }
  }
  work_free(work_models[0]);
  work_free(before);
  work_defined = 0;
  grid = changed[2] >= changed[0] && changed[2] >= changed[1] ? 2 : changed[0] >= changed[1] ? 0 : 1;
  return volume[grid];
}

TEST_F(Unattended, ReportedVolumeIsTheChangeOfTheLastRun) {
  // The report's $VOLUME is the change between the work before the run and after it, negative
  // when material was removed: a pocket on the 3-axis job, and grooves on the tilted table of the
  // 5-axis job (there the Y lines change most). With UNDO=0 the work keeps one level and the
  // change is 0.
  // The pocket's edges lie between the lines of the 1 mm grid, so that the lines it cuts measure
  // its area fairly.
  std::ofstream("pocket.nc") << "%\nO0041\nG90 G17 G40 G49 G80\nT2 M6\nG54 G0 X30.5 Y20.5 S3000 M3\nG43 H2 Z10.\n"
                                "G1 Z-5. F300.\nX60.5\nY40.5\nX30.5\nY20.5\nG0 Z50.\nM30\n%\n";
  // The cradle tilted by 60 degrees turns an edge of the block up; flat passes at Z2 on either
  // side take it off, leaving a face at 60 degrees to the top.
  {
    std::ofstream nc("tilted.nc");
    nc << "%\nO0042\nG90 G17 G40 G49 G80\nT2\nT2 M6\nG54 G0 A0. C0. X-35. Y0. S4000 M3\nG43 H2 Z100.\nA-60.\n";
    for (int side : {-1, 1}) {
      nc << "Y" << side * 42 << ".\nG1 Z2. F300.\n";
      for (int k = 0; k < 4; ++k) nc << (k == 0 ? "" : "Y" + std::to_string(side * (42 - 6 * k)) + ".\n") << (k % 2 == 0 ? "X35.\n" : "X-35.\n");
      nc << "G0 Z100.\nX-35.\n";
    }
    nc << "A0.\nM30\n%\n";
  }
  std::ofstream("verify_form.def") << "V=$VOLUME\n";
  {
    std::ifstream in(kSamples + "/unattended/mill3.ini");
    std::ofstream out("undo0.ini");
    for (std::string line; std::getline(in, line);) out << (line == "UNDO=1" ? "UNDO=0" : line) << "\n";
  }
  const std::string mill3 = kSamplesWord + "/unattended/mill3.ttl " + kSamplesWord + "/unattended/mill3_vice.ctl ";
  const std::string mill5 = kSamplesWord + "/unattended/mill3.ttl " + kSamplesWord + "/unattended/mill3.ctl ";
  struct Case {
    const char* name;
    std::string tables;
    const char* program;
    double near;  // the removed volume worked out from the tool path (0: not checked)
    int grid;     // the grid that gives the value (-1: no change at all)
  };
  // The pocket: a D10 end mill round a 30 x 20 loop, 6 mm below the stock top at Z1: 40 x 30
  // with rounded corners less the 20 x 10 island.
  const double pocket = (40.0 * 30.0 - (100.0 - 25.0 * M_PI) - 20.0 * 10.0) * 6.0;
  // The wedge: the cradle's pivot lies 40 below the block, so the raised edge of the 50 x 50 x 20
  // block stands 25 sin 60 + 60 cos 60 - 40 above zero; the passes at Z2 cut a triangle of the
  // faces at 60 and 30 degrees, d^2 / sin 120 for a depth d, along the 50 mm of the edge.
  const double depth = 25.0 * std::sin(M_PI / 3.0) + 60.0 * std::cos(M_PI / 3.0) - 40.0 - 2.0;
  const double wedge = depth * depth / std::sin(2.0 * M_PI / 3.0) * 50.0;
  const Case cases[] = {
      {"pocket", "mill3.ini " + mill3 + kSamplesWord + "/oguma.mtl ", "pocket.nc", -pocket, 2},
      {"inclined face", "mill5.ini " + mill5 + kSamplesWord + "/table_5axis.mtl ", "tilted.nc",
       -wedge, 1},
      {"one undo level", "undo0.ini " + mill3 + kSamplesWord + "/oguma.mtl ", "pocket.nc", 0.0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The selection keeps the stock as it is (none): a first run defines the settings' stock, UNDO
    // takes the work back to it, and the run looked at cuts it again.
    std::ofstream("job.mac") << "SELECT_NCDATA " << c.program << "\nCUT(RESULT) SILENT\nUNDO\nSAVE_WORK before.dme\n"
                             << "CUT(RESULT) SILENT\nVERIFY SILENT\nSAVE_WORK after.dme\nEXIT\n";
    std::filesystem::remove(dir / "verify.txt");
    ASSERT_EQ(run(c.tables + "job.mac", false), 0) << read("err.txt") << read("out.txt");
    const std::string report = read("verify.txt");
    ASSERT_EQ(report.rfind("V=", 0), 0u) << report;
    const double reported = number_after(report, "V=");
    // The run's summary gives the same value.
    const std::string out = read("out.txt");
    const std::string label = "Removed volume (mm3, negative when material was removed): ";
    const size_t said = out.find(label);
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_EQ(out.substr(said + label.size(), out.find('\n', said) - said - label.size()),
              report.substr(2, report.find('\n') - 2))
        << out << report;
    if (c.grid < 0) {
      EXPECT_EQ(report, "V=0.000\n");
      continue;
    }
    int grid = -1;
    const double expected = level_difference((dir / "before.dme").string(), (dir / "after.dme").string(), grid);
    EXPECT_EQ(grid, c.grid);
    EXPECT_LT(expected, -100.0);
    EXPECT_NEAR(reported, expected, 0.0005) << report;
    if (c.near != 0.0) {
      EXPECT_NEAR(reported, c.near, 0.02 * std::fabs(c.near)) << report;
    }
  }
}

// The verification report reads the program from the start state of an unattended run (the
// CONTROL POINT, the tool table's start tool) however often the program ran before: after two
// runs of the 5-axis sample in a macro, the second starting with the tool the first left in the
// spindle, VERIFY writes the report of -X50 -VA line for line. Only the removed volume differs:
// it is the change of the last run, and the second run cut nothing more.
TEST_F(Unattended, ReportAfterRepeatedRunsIsTheUnattendedOne) {
  std::filesystem::copy_file(kSamples + "/unattended/job_5axis.nc", dir / "job_5axis.nc");
  std::filesystem::copy_file(kSamples + "/verify_form.def", dir / "verify_form.def");
  const std::string set = kSamplesWord + "/unattended/mill5.ini " + kSamplesWord + "/unattended/mill3.ttl " +
                          kSamplesWord + "/unattended/mill3.ctl " + kSamplesWord + "/table_5axis.mtl ";
  const std::string stock = " \"-D(25,25,-280,-25,-25,-300)\"";
  ASSERT_EQ(run(set + "job_5axis.nc -X50 -VA" + stock, false), 0) << read("err.txt") << read("out.txt");
  const std::string unattended = read("verify.txt");
  std::filesystem::remove(dir / "verify.txt");
  std::ofstream("twice.mac") << "SELECT_NCDATA job_5axis.nc\nCUT(REAL) SILENT\nCUT(REAL) SILENT\nVERIFY SILENT\n";
  ASSERT_EQ(run(set + "twice.mac" + stock, false), 0) << read("err.txt") << read("out.txt");
  const std::string repeated = read("verify.txt");
  const std::string volume = "Removed volume (mm3, negative when material was removed): ";
  const size_t a = unattended.find(volume), b = repeated.find(volume);
  ASSERT_NE(a, std::string::npos) << unattended;
  ASSERT_NE(b, std::string::npos) << repeated;
  EXPECT_EQ(repeated.substr(0, b), unattended.substr(0, a));
  // The figures that the tool left in the spindle changed before: two processes from T01, the
  // tool change position's Y 200 among the extents.
  EXPECT_NE(repeated.find("1,T01,"), std::string::npos) << repeated;
  EXPECT_NE(repeated.find("2,T02,"), std::string::npos) << repeated;
  EXPECT_NE(repeated.find("Y  200.000"), std::string::npos) << repeated;
  EXPECT_LT(number_after(unattended, volume), -5000.0) << unattended;
  EXPECT_EQ(number_after(repeated, volume), 0.0) << repeated;
}

TEST_F(Unattended, SampleTemplateListsVolumeToolsAndExtents) {
  // The main job as scripts/run.sh runs it, with the sample template beside the program.
  std::filesystem::copy_file(kSamples + "/verify_form.def", dir / "verify_form.def");
  ASSERT_EQ(run(kTables + "job.nc -X50 -VA", false), 0) << read("err.txt") << read("out.txt");
  const std::string report = read("verify.txt");
  const std::string out = read("out.txt");
  EXPECT_EQ(report.find("is not found"), std::string::npos) << report;
  EXPECT_NE(report.find("Tools used:   01,05,15\n"), std::string::npos) << report;
  // One line per process with its tool: facing T15, pocket T1, holes T5, contour T1 (the route of
  // the first change, from the tool the run left in the spindle, may come as a process before).
  std::vector<int> tools;
  {
    std::istringstream lines(report.substr(report.find("Process,Tool,Time\n") + 18));
    int number = 0, tool = 0;
    char comma = 0, t = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!(std::istringstream(line) >> number >> comma >> t >> tool)) break;
      tools.push_back(tool);
    }
  }
  ASSERT_GE(tools.size(), 4u) << report;
  EXPECT_EQ(std::vector<int>(tools.end() - 4, tools.end()), (std::vector<int>{15, 1, 5, 1})) << report;
  // The facing runs from X-30 to X130.
  EXPECT_DOUBLE_EQ(number_after(report, "maximum X"), 130.0) << report;
  EXPECT_DOUBLE_EQ(number_after(report, "minimum X"), -30.0) << report;
  // The removed volume: the run's change of the work, negative, the same line in the report and
  // in the summary.
  const std::string label = "Removed volume (mm3, negative when material was removed): ";
  const size_t at = report.find(label), said = out.find(label);
  ASSERT_NE(at, std::string::npos) << report;
  ASSERT_NE(said, std::string::npos) << out;
  EXPECT_EQ(out.substr(said, out.find('\n', said) - said), report.substr(at, report.find('\n', at) - at))
      << report << out;
  EXPECT_LT(std::atof(report.c_str() + at + label.size()), -9600.0) << report;
}

TEST_F(Unattended, WorkOperationsActOnTheLoadedWork) {
  ASSERT_EQ(run(kTables + "job.nc -X50 -Ow.dme", false), 0) << read("err.txt");
  struct Case {
    const char* option;
    const char* saved;
    double x_image[3];
    double translation[3];
  };
  // The sample stock starts unplaced; a move shifts it, a quarter turn about Z turns X into Y.
  const Case cases[] = {{"\"-XM(10,20,-5)\"", "moved.dme", {1, 0, 0}, {10, 20, -5}},
                        {"-XRZ90", "turned.dme", {0, 1, 0}, {0, 0, 0}},
                        {"-XPP", "painted.dme", {1, 0, 0}, {0, 0, 0}},
                        {"-XP3C", "stripped.dme", {1, 0, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(run(kTables + "w.dme " + c.option + " -O" + c.saved, false), 0) << read("err.txt") << read("out.txt");
    ASSERT_EQ(workfile_load_work((dir / c.saved).string()), 1);
    const WorkModel& w = work_models[0];
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(w.placement[k], c.x_image[k], 1e-12) << k;
      EXPECT_NEAR(w.placement[9 + k], c.translation[k], 1e-9) << k;
    }
    work_free(work_models[0]);
    work_defined = 0;
  }
  // A base shape that cannot be read: the run says so and does not claim success.
  EXPECT_EQ(run(kTables + "w.dme -Kbase.stl -XD+0.1h -Odiff.dme", false), 3);
  EXPECT_NE(read("err.txt").find("base shape"), std::string::npos) << read("err.txt");
}

TEST_F(Unattended, DifferencePaintingAgainstAnStlBaseShape) {
  // A 20 x 20 x 10 block against a base box that is larger on every side but 2 mm lower on top: with
  // margin 0.1 exactly the ends above z = 8.1 are outside the grown base shape.
  const double lo[3] = {-1, -1, -1}, hi[3] = {21, 21, 8};
  write_box_stl((dir / "base.stl").string(), lo, hi);
  // The option on the command line (paint, then pen 7), then a macro that paints the pen-coloured
  // result again with the paint bit: both colours then mark the same ends.
  std::ofstream("diff.mac") << "LOAD_WORK diff.dme\nSELECT_BASIC_MODEL base.stl\nDIFF +0.1h\nSAVE_WORK diff.dme\n";
  struct Case {
    std::string arguments;
    bool paint, pen;
  };
  const Case cases[] = {{"\"-D(20,20,10,0,0,0)\" -Kbase.stl -XD+0.1h -Odiff.dme", true, false},
                        {"\"-D(20,20,10,0,0,0)\" -Kbase.stl -XD+0.1h7 -Odiff.dme", false, true},
                        {"diff.mac", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ASSERT_EQ(run(kTables + c.arguments, false), 0) << read("err.txt") << read("out.txt");
    ASSERT_EQ(workfile_load_work((dir / "diff.dme").string()), 1);
    const WorkModel& w = work_models[0];
    int painted = 0, ends = 0;
    std::vector<double> p(DEXEL_CELL_MAX);
    std::vector<uint8_t> a(DEXEL_CELL_MAX);
    std::vector<int32_t> v(DEXEL_CELL_MAX);
    struct Grid {
      int64_t cells;
      int32_t capacity, columns;
      const int32_t* counts;
      const double* positions;
      const uint8_t* attributes;
      const int32_t* values;
      int line;
    };
    const Grid grids[3] = {{w.cells_z, w.capacity_z, w.nx, w.z_counts, w.z_positions, w.z_attributes, w.z_values, 2},
                           {w.cells_x, w.capacity_x, w.ny, w.x_counts, w.x_positions, w.x_attributes, w.x_values, 0},
                           {w.cells_y, w.capacity_y, w.nz, w.y_counts, w.y_positions, w.y_attributes, w.y_values, 1}};
    for (const Grid& g : grids)
      for (int64_t cell = 0; cell < g.cells; ++cell) {
        int32_t n = 0;
        work_load_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, p.data(), a.data(), v.data(), n);
        // The end's z: its position on Z lines, the row (X grid) or column (Y grid) layer otherwise.
        const int64_t layer = g.line == 0 ? cell / g.columns : cell % g.columns;
        for (int32_t e = 0; e < n; ++e) {
          const double z = g.line == 2 ? p[e] : w.coords_z[layer];
          const bool outside = z > 8.1;
          ASSERT_EQ((a[e] & 1) != 0, c.paint && outside) << "grid " << g.line << " cell " << cell << " at " << p[e];
          ASSERT_EQ((a[e] >> 4) == 7, c.pen && outside) << "grid " << g.line << " cell " << cell << " at " << p[e];
          painted += outside;
          ++ends;
        }
      }
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, ends);
    work_free(work_models[0]);
    work_defined = 0;
  }
}

TEST_F(Unattended, MacroLoadsDefinitionFilesByName) {
  std::ofstream("defs.mac") << "LOAD_TTL " + kSamples + "/unattended/mill3.ttl\n"
                               "LOAD_CTL " + kSamples + "/unattended/mill3.ctl\n"
                               "LOAD_MTL " + kSamples + "/table_5axis.mtl\n"
                               "SELECT_NCDATA job.nc\n"
                               "VERIFY SILENT\n"
                               "LOAD_MTL missing.mtl\n"
                               "VERIFY SILENT\n"
                               "EXIT\n";
  std::ofstream("verify_form.def") << "M=$MTL\n";
  EXPECT_EQ(run(kTables + "defs.mac", false), 3) << read("err.txt") << read("out.txt");
  EXPECT_NE(read("err.txt").find("missing.mtl could not be read"), std::string::npos) << read("err.txt");
  // The machine read before stays in force and is the one named after the failed load.
  EXPECT_NE(read("verify.txt").find("table_5axis.mtl"), std::string::npos) << read("verify.txt");
  EXPECT_EQ(read("verify.txt").find("missing"), std::string::npos) << read("verify.txt");
}

}  // namespace

// The main jobs as the run script does them: cut and save the work, load the saved work back and
// convert it to binary STL. The file must hold a closed surface as a mesh tool reads it: vertices
// matched by their stored values, every edge used by exactly two facets in opposite directions, no
// facet with a repeated vertex, enclosing the work's volume (the cut contours run flush with the
// stock's sides).
TEST_F(Unattended, MainJobsExportAClosedSurface) {
  struct Job {
    const char* name;
    std::string settings, controller, machine, program;
  };
  const Job jobs[] = {
      {"3-axis", kSamples + "/unattended/mill3.ini", kSamples + "/unattended/mill3_vice.ctl", kSamples + "/oguma.mtl",
       kSamples + "/job_default.nc"},
      {"5-axis", kSamples + "/unattended/mill5.ini", kSamples + "/unattended/mill3.ctl", kSamples + "/table_5axis.mtl",
       kSamples + "/unattended/job_5axis.nc"},
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    std::filesystem::remove(dir / "main.nc");  // a copy of a read-only checkout's file is read-only
    std::filesystem::copy_file(job.program, dir / "main.nc");
    const std::string tables = shell_word(job.settings) + " " + kSamplesWord + "/unattended/mill3.ttl " +
                               shell_word(job.controller) + " " + shell_word(job.machine) + " ";
    ASSERT_EQ(run(tables + "main.nc -X50 -Omain.dme", false), 0) << read("err.txt");
    ASSERT_EQ(run(tables + "main.dme -Omain.stl,b", false), 0) << read("err.txt");

    const std::string stl = read("main.stl");
    ASSERT_GE(stl.size(), 84u);
    uint32_t count = 0;
    std::memcpy(&count, stl.data() + 80, 4);
    ASSERT_EQ(stl.size(), 84u + 50u * count);
    using Vertex = std::array<float, 3>;
    std::map<std::pair<Vertex, Vertex>, int> edges;
    int64_t degenerate = 0;
    double volume = 0.0;
    for (uint32_t f = 0; f < count; ++f) {
      Vertex v[3];
      std::memcpy(v, stl.data() + 84 + 50 * static_cast<size_t>(f) + 12, sizeof v);
      if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) ++degenerate;
      for (int e = 0; e < 3; ++e) ++edges[{v[e], v[(e + 1) % 3]}];
      const double a[3] = {v[0][0], v[0][1], v[0][2]}, b[3] = {v[1][0], v[1][1], v[1][2]},
                   c[3] = {v[2][0], v[2][1], v[2][2]};
      volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
    }
    EXPECT_EQ(degenerate, 0);
    int64_t unmatched = 0;
    for (const auto& [edge, n] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      if (n != 1 || back == edges.end() || back->second != 1) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0);

    // The work's own volume (its dexel lines) and the enclosed volume agree within 1 %: the
    // surface runs through the dexel ends, the volume sums whole dexels.
    ASSERT_EQ(workfile_load_work((dir / "main.dme").string()), 1);
    work_bind_grid_views(work_models[0]);
    const double work_volume = app_work_material_volume();
    work_free(work_models[0]);
    work_defined = 0;
    EXPECT_GT(work_volume, 0.0);
    EXPECT_NEAR(volume, work_volume, 0.01 * work_volume);
  }
}

// SAVE_IMAGE of a macro in a batch run (no display): the view is drawn headless at the view size
// of the settings' window (1000 x 700 less the panel column, the menu bar, the block line and the
// status bar) and written as a PNG. With the machine, the tool and the axes hidden, the background
// fills the edges and the cut block's silhouette the middle. A path that cannot be written ends
// the run with the failure code and a log line.
TEST_F(Unattended, BatchSaveImageDrawsTheViewHeadless) {
  {
    std::ifstream in(kSamples + "/unattended/mill3.ini");
    std::ofstream out("plain.ini");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("MACHINE DISPLAY=", 0) == 0) line = "MACHINE DISPLAY=OFF";
      if (line.rfind("TOOL DISPLAY=", 0) == 0) line = "TOOL DISPLAY=OFF";
      if (line.rfind("BASIC AXIS=", 0) == 0) line = "BASIC AXIS=NO";
      out << line << "\n";
    }
  }
  const std::string tables = "plain.ini " + kSamplesWord + "/unattended/mill3.ttl " + kSamplesWord +
                             "/unattended/mill3_vice.ctl " + kSamplesWord + "/oguma.mtl ";
  std::ofstream("image.mac") << "SELECT_NCDATA job.nc\n"
                                "CUT(RESULT) SILENT\n"
                                "SAVE_IMAGE view1\n"
                                "EXIT\n";
  GlHost probe;
  const int32_t gl = view_gl_host_open(probe, 4, 4);
  view_gl_host_close(probe);
  if (gl != GL_HOST_OK) GTEST_SKIP() << "no headless GL: " << view_gl_host_message(gl);
  ASSERT_EQ(run(tables + "image.mac", false), 0) << read("err.txt") << read("out.txt");
  ASSERT_TRUE(exists("view1.PNG"));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "view1.PNG").c_str()), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  EXPECT_EQ(w, 1000 - 140);
  EXPECT_EQ(h, 700 - 21 - 15 - 20);
  // The settings' background is black; the work is lit in its colours.
  auto background = [&](int x, int y) {
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 3;
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
  };
  // The block stands in the middle: its centre is drawn, the middle of each edge is not.
  EXPECT_FALSE(background(w / 2, h / 2));
  for (auto [x, y] : {std::pair{w / 2, 10}, {w / 2, h - 10}, {10, h / 2}, {w - 10, h / 2}, {w - 1, 0}})
    EXPECT_TRUE(background(x, y)) << x << "," << y;
  // The silhouette: the drawn pixels of the middle half of the picture make one wide, filled shape.
  int left = w, right = -1, top = h, bottom = -1;
  int64_t area = 0;
  for (int y = h / 8; y < h * 7 / 8; ++y)
    for (int x = w / 8; x < w * 7 / 8; ++x)
      if (!background(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++area;
      }
  ASSERT_GE(right, left) << "nothing but background";
  EXPECT_GT(right - left, w / 3);
  EXPECT_GT(bottom - top, h / 3);
  EXPECT_GT(area, static_cast<int64_t>(right - left) * (bottom - top) / 2);
  EXPECT_LT(std::abs((left + right) / 2 - w / 2), w / 8);
  EXPECT_LT(std::abs((top + bottom) / 2 - h / 2), h / 8);

  // The PNG writer's failure: a log line, and the run fails.
  std::ofstream("bad.mac") << "SELECT_NCDATA job.nc\n"
                              "SAVE_IMAGE /nonexistent/dir/view2\n"
                              "EXIT\n";
  EXPECT_EQ(run(tables + "bad.mac", false), 3);
  EXPECT_NE(read("err.txt").find("could not be saved"), std::string::npos) << read("err.txt");
  EXPECT_NE(read("zorvek.log").find("/nonexistent/dir/view2.PNG - The view image could not be saved."), std::string::npos)
      << read("zorvek.log");
}

}  // namespace unattended_test
