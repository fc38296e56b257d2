// The command-line parser (see command_line.h). UI thread at start-up; allocates strings only.
#include "simulation/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "definitions/import_transform.h"
#include "run/command_line_flags.h"
#include "simulation/run_control.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "platform/os_info.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/status_display.h"

std::string command_line_error;

namespace {

CommandLineFlags& F = command_line_flags;

// Directories and other non-regular files count as absent. macro_parse_arguments uses this to tell
// an absolute path from an option that starts with a slash.
bool file_exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The tail must be given in capitals, because only the end of s is raised before the comparison.
bool ends_with_ci(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && upper(s.substr(s.size() - n)) == tail;
}

bool is_work_name(const std::string& s) {
  return ends_with_ci(s, ".DME") || ends_with_ci(s, ".DMF") || ends_with_ci(s, ".DMEZ") ||
         ends_with_ci(s, ".DMFZ") || ends_with_ci(s, ".STL");
}

// A quoted argument of more than 100 characters is shown by its first 80 and "...", so that a
// message about a 10,000-character argument stays readable.
std::string shorten_quoted(const std::string& text) {
  // Measures from the first quote to the last, so two quoted parts count as one span. 300
  // characters between them become the first 80, "..." and the text from the last quote on.
  const size_t open = text.find('"');
  const size_t close = open == std::string::npos ? std::string::npos : text.rfind('"');
  if (close == std::string::npos || close <= open || close - open - 1 <= 100) return text;
  return text.substr(0, open + 1 + 80) + "..." + text.substr(close);
}

// Keeps the first message, which is the most specific one, and returns the code in any case, so
// callers can write "return fail(...)" at every level.
int32_t fail(int32_t code, const std::string& text) {
  if (command_line_error.empty()) command_line_error = shorten_quoted(text);
  return code;
}

// A path for one of the 256-byte path values: empty and over-long names are refused.
int32_t take_path(const std::string& name, const char* what, std::string& out) {
  // out is written only on success. A name of exactly CMDLINE_PATH_MAX characters is still
  // accepted.
  if (name.empty()) return fail(CMDLINE_ERR_SYNTAX, std::string("The ") + what + " name is missing.");
  if (name.size() > CMDLINE_PATH_MAX)
    return fail(CMDLINE_ERR_TOO_LONG, std::string("The ") + what + " name is longer than " +
                                          std::to_string(CMDLINE_PATH_MAX) + " characters: " + name.substr(0, 40) +
                                          "...");
  out = name;
  return CMDLINE_OK;
}

// Appends the default extension when the name has none (no dot behind the last slash).
std::string with_extension(const std::string& name, const char* ext) {
  // A dot in a folder name does not count: "jobs.v2/part" gets the extension, "part.txt" stays as
  // it is.
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
  return name + ext;
}

// Cursor over one argument.
struct Cursor {
  // A reference, so the string must outlive the cursor; parse_work_argument therefore keeps its
  // rest of the argument in a named variable.
  const std::string& s;
  size_t i;
  bool end() const { return i >= s.size(); }
  // Gives '\0' at the end, so callers can compare with a character without testing for the end
  // first.
  char peek() const { return end() ? '\0' : s[i]; }
};

// A number at the cursor (strtod syntax); false when there is none, and for a number of 80
// characters or more or of more than nine whole digits (no command-line value comes near it).
bool read_number(Cursor& c, double& out) {
  if (c.end()) return false;
  const char* start = c.s.c_str() + c.i;
  char* stop = nullptr;
  // strtod sets errno only on a range error and never clears it, so an old value would refuse a
  // good number.
  errno = 0;
  const double v = std::strtod(start, &stop);
  if (stop == start || errno == ERANGE || !std::isfinite(v)) return false;
  if (stop - start >= 80 || std::fabs(v) >= 1e9) return false;
  // Hexadecimal and infinities are not command-line numbers.
  for (const char* p = start; p < stop; ++p)
    if (std::isalpha(static_cast<unsigned char>(*p)) && *p != 'e' && *p != 'E') return false;
  // The cursor and out change only on success; after a failure the caller still stands at the
  // offending character.
  c.i += static_cast<size_t>(stop - start);
  out = v;
  return true;
}

// "(v1,v2,...)" with min_count to max_count numbers; the cursor ends behind ")".
int32_t read_list(Cursor& c, double* out, int32_t min_count, int32_t max_count, int32_t& count,
                  const std::string& arg) {
  // Built up front because each failure below reports the same text.
  const std::string bad = "Malformed value list in \"" + arg + "\": expected (" + std::to_string(min_count) +
                          (max_count > min_count ? " to " + std::to_string(max_count) : std::string()) +
                          " numbers separated by commas).";
  if (c.peek() != '(') return fail(CMDLINE_ERR_SYNTAX, bad);
  ++c.i;
  count = 0;
  for (;;) {
    while (c.peek() == ' ') ++c.i;
    double v = 0.0;
    // The count is tested before the read, so out needs room for max_count values and no more.
    // With a maximum of 3, "(1,2,3,4)" fails here at the fourth number.
    if (count >= max_count || !read_number(c, v)) return fail(CMDLINE_ERR_SYNTAX, bad);
    out[count++] = v;
    while (c.peek() == ' ') ++c.i;
    if (c.peek() == ',') {
      ++c.i;
      continue;
    }
    if (c.peek() == ')') {
      ++c.i;
      break;
    }
    return fail(CMDLINE_ERR_SYNTAX, bad);
  }
  if (count < min_count) return fail(CMDLINE_ERR_SYNTAX, bad);
  return CMDLINE_OK;
}

// Axes count from 1 so that a minus sign can carry the direction. Any letter other than X and Y
// gives 3.
int32_t axis_of(char letter) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return u == 'X' ? 1 : u == 'Y' ? 2 : 3;
}

// Splits a trailing STL axis suffix (+X, -Y ...) off an .STL name.
void split_stl_axis(std::string& name) {
  // Six characters are the shortest match, ".STL+X". "part.stl-Y" sets stl_axis to -2 and leaves
  // "part.stl"; a name without such an ending is not changed.
  if (name.size() >= 6 && (name[name.size() - 2] == '+' || name[name.size() - 2] == '-') &&
      std::isalpha(static_cast<unsigned char>(name.back())) && ends_with_ci(name.substr(0, name.size() - 2), ".STL")) {
    const int32_t a = axis_of(name.back());
    F.stl_axis = name[name.size() - 2] == '-' ? -a : a;
    F.stl_axis_given = 1;
    name.resize(name.size() - 2);
  }
}

// The work-file argument of D and K with its comma items; kind 1 work, 2 basic model.
int32_t parse_work_argument(const std::string& arg, std::string& path_out, int32_t kind) {
  size_t comma = arg.find(',');
  std::string name = arg.substr(0, comma);
  // The suffix has to go before the ending is tested, otherwise "part.STL+X" would not count as a
  // work name and would get ".DME" added.
  split_stl_axis(name);
  if (!is_work_name(name)) name += ".DME";
  if (int32_t rc = take_path(name, kind == 1 ? "work file" : "basic model", path_out); rc != CMDLINE_OK) return rc;
  // Only the coordinate override is kept apart for the two kinds. The mirror and scale items below
  // write the same import values for both.
  int32_t& coords = kind == 1 ? F.work_import_coordinates_override : F.basic_import_coordinates_override;
  while (comma != std::string::npos) {
    const size_t item_start = comma + 1;
    const size_t next = arg.find(',', comma + 1);
    const std::string item = arg.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    // Moved on before the item is examined, so that the scale branch can set it again when its
    // list holds commas.
    comma = next;
    const std::string u = upper(item);
    if (u == "W") {
      coords = 1;
    } else if (u == "M") {
      coords = 0;
    } else if (u.size() >= 2 && u[0] == 'M' && (u[1] == 'X' || u[1] == 'Y' || u[1] == 'Z')) {
      // X, Y and Z become the indices 0, 1 and 2 here, unlike axis_of, which counts from 1.
      const int32_t a = u[1] - 'X';
      import_mirror_axes[a] = 1;
      double v = 0.0;
      Cursor c{item, 2};
      // The plane may be left out: "MX" mirrors at 0, "MX12.5" at 12.5. Text behind the number is
      // an error.
      if (!c.end() && (!read_number(c, v) || !c.end()))
        return fail(CMDLINE_ERR_SYNTAX, "Malformed mirror item \"," + item + "\" in \"" + arg + "\".");
      import_mirror_planes[a] = v;
    } else if (!u.empty() && u[0] == 'S') {
      Cursor c{item, 1};
      double centre[3] = {0.0, 0.0, 0.0};
      int32_t n = 0;
      // item was cut at the first comma inside the list, so it holds only "S(0" of "S(0,0,0)2".
      // The centre may be followed by three factors in parentheses, by one factor for the three
      // axes, or by nothing, which keeps the factors at 1.
      if (c.peek() == '(') {
        // The centre list holds commas: rebuild the rest of the argument from here.
        const std::string rest = arg.substr(item_start + 1);
        Cursor r{rest, 0};
        if (read_list(r, centre, 3, 3, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
        for (int k = 0; k < 3; ++k) import_scale_centre[k] = centre[k];
        double factors[3] = {1.0, 1.0, 1.0};
        if (r.peek() == '(') {
          if (read_list(r, factors, 3, 3, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
        } else if (!r.end() && r.peek() != ',') {
          double v = 0.0;
          if (!read_number(r, v)) return fail(CMDLINE_ERR_SYNTAX, "Malformed scale item in \"" + arg + "\".");
          factors[0] = factors[1] = factors[2] = v;
        }
        for (int k = 0; k < 3; ++k) {
          // Zero and negative factors are refused here; mirroring has its own item.
          if (!(factors[k] > 0.0)) return fail(CMDLINE_ERR_BAD_VALUE, "A scale factor must be above 0: \"" + arg + "\".");
          import_scale_factors[k] = factors[k];
          // An axis is marked for scaling only when its factor changes something.
          import_scale_axes[k] = factors[k] != 1.0 ? 1 : 0;
        }
        // Turns the position in rest back into one in arg. In "a.DME,S(0,0,0)2,W" the item starts
        // at 6 and 8 characters were read behind the S, so consumed is 15, the comma before W.
        const size_t consumed = item_start + 1 + r.i;
        comma = consumed < arg.size() && arg[consumed] == ',' ? consumed : std::string::npos;
        if (consumed < arg.size() && arg[consumed] != ',')
          return fail(CMDLINE_ERR_SYNTAX, "Malformed scale item in \"" + arg + "\".");
      } else if (!c.end()) {
        double v = 0.0;
        if (!read_number(c, v) || !c.end() || !(v > 0.0))
          return fail(CMDLINE_ERR_BAD_VALUE, "Malformed scale item \"," + item + "\" in \"" + arg + "\".");
        for (int k = 0; k < 3; ++k) {
          // The short form scales about the origin, so a centre left by an earlier item has to be
          // cleared.
          import_scale_centre[k] = 0.0;
          import_scale_factors[k] = v;
          import_scale_axes[k] = v != 1.0 ? 1 : 0;
        }
      }
    }
    // Any other item is skipped.
  }
  return CMDLINE_OK;
}

// The save argument of O: name[,W|,M][,b|,b2].
int32_t parse_save_argument(const std::string& arg) {
  size_t comma = arg.find(',');
  std::string name = arg.substr(0, comma);
  if (!is_work_name(name)) name += ".DME";
  if (int32_t rc = take_path(name, "save", F.process_save_path); rc != CMDLINE_OK) return rc;
  // Must be set before the items are read, because b and b2 count only for an STL name:
  // "part.stl,b2" ends with format 4, while "part.dme,b2" stays at 1.
  F.save_work_format = ends_with_ci(name, ".STL") ? 2 : 1;
  while (comma != std::string::npos) {
    const size_t next = arg.find(',', comma + 1);
    const std::string item = arg.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    comma = next;
    if (item == "W" || item == "w") F.save_export_coordinates_override = 1;
    else if (item == "M" || item == "m") F.save_export_coordinates_override = 0;
    else if (item == "b" && F.save_work_format >= 2) F.save_work_format = 3;
    else if (item == "b2" && F.save_work_format >= 2) F.save_work_format = 4;
  }
  return CMDLINE_OK;
}

// A bare file, classified by its ending.
int32_t take_bare_file(std::string name) {
  // The name is already known to be too long, so take_path is called for its error and message.
  if (name.size() > CMDLINE_PATH_MAX) return take_path(name, "file", name);
  if (ends_with_ci(name, ".LNK"))
    return fail(CMDLINE_ERR_SHORTCUT, "Shortcut files (.lnk) are not supported on this system: " + name);
  // A copy loses the axis suffix, so the other endings are tested on the full name. A suffix found
  // here also sets stl_axis.
  std::string stl = name;
  split_stl_axis(stl);
  const std::string u = upper(name);
  // The first file of a kind wins and a later one is dropped without an error. An option such as T
  // or C, in contrast, overwrites the name each time.
  auto once = [&](int32_t& given, std::string& path) {
    if (!given) {
      path = name;
      given = 1;
    }
    return CMDLINE_OK;
  };
  if (ends_with_ci(name, ".INI")) return once(F.settings_file_given, F.settings_file_name);
  if (ends_with_ci(name, ".CTC")) return once(F.colour_file_given, F.colour_file_path);
  if (ends_with_ci(name, ".TTL")) return once(F.tool_table_given, F.tool_table_name);
  if (ends_with_ci(name, ".CTL")) return once(F.controller_file_given, F.controller_file_name);
  if (ends_with_ci(name, ".MTL")) return once(F.machine_file_given, F.machine_file_name);
  if (ends_with_ci(name, ".MAC")) {
    if (!F.macro_file_given) {
      F.macro_file_path = name;
      F.macro_file_given = 1;
      F.automation_requested = 1;
    }
    return CMDLINE_OK;
  }
  if (is_work_name(stl)) {
    // The first work file wins, but a stock box or cylinder from the D option leaves the path
    // empty and so gives way to a file named later.
    if (!F.load_work_requested || F.work_file_path.empty()) {
      F.work_file_path = stl;
      F.load_work_requested = 1;
      F.stock_kind = 0;
    }
    return CMDLINE_OK;
  }
  F.nc_file_path = name;  // a later NC program replaces an earlier one
  F.nc_file_given = 1;
  return CMDLINE_OK;
}

// The name behind an option letter: the rest of the argument, or the next argument.
int32_t option_name(const std::vector<std::string>& args, size_t& k, const std::string& rest, const std::string& opt,
                    std::string& out) {
  // "Tname" and "T name" are both accepted. In the second form k moves on, so that the main loop
  // does not read the name again as a bare file.
  if (!rest.empty()) {
    out = rest;
    return CMDLINE_OK;
  }
  if (k + 1 < args.size()) {
    out = args[++k];
    return CMDLINE_OK;
  }
  return fail(CMDLINE_ERR_SYNTAX, "The option " + opt + " needs a file name.");
}

int32_t parse_int(const std::string& text, int32_t& out, const std::string& opt) {
  Cursor c{text, 0};
  double v = 0.0;
  // "5.0" passes as 5, "2.5" and "5x" do not. read_number has already limited the size, so the
  // cast below fits.
  if (!read_number(c, v) || !c.end() || v != std::floor(v) || std::fabs(v) > 1e9)
    return fail(CMDLINE_ERR_SYNTAX, "The option " + opt + " needs a whole number, not \"" + text + "\".");
  out = static_cast<int32_t>(v);
  return CMDLINE_OK;
}

// X options: run modes and work operations.
int32_t parse_x_option(const std::vector<std::string>& args, size_t& k, std::string rest, const std::string& arg) {
  if (rest.empty() && k + 1 < args.size()) rest = args[++k];  // blanks may stand behind X
  const std::string u = upper(rest);
  if (!u.empty() && u[0] >= '1' && u[0] <= '6') {
    const int32_t mode = u[0] - '0';
    std::string suffix = u.substr(1);
    automation_run_mode = mode;
    // A 0 behind the mode digit keeps the stock, and an N may follow it: "X4N" and "X30N" are
    // valid, while "X50N" is refused, since mode 5 takes N only without the 0.
    if (!suffix.empty() && suffix[0] == '0') {
      F.keep_stock_on_select = 1;
      suffix.erase(0, 1);
    }
    if (suffix == "N" && (mode == 3 || mode == 4)) {
      keep_result_files_closed = 1;
    } else if (suffix == "N" && mode == 5 && !F.keep_stock_on_select) {
      F.keep_interference_file_closed = 1;
    } else if (!suffix.empty()) {
      return fail(CMDLINE_ERR_UNKNOWN_OPTION, "Unknown run mode option \"" + arg + "\".");
    }
    if (mode >= 5) F.abort_exit_code_enabled = 1;
    if (mode == 6) {
      F.title_progress_mode = 1;
      silent_mode = 1;
    }
    return CMDLINE_OK;
  }
  if (!u.empty() && u[0] == 'M') {
    std::string list = rest.substr(1);
    // The vector may stand in its own argument, as in "XM (10,0,0)".
    if (list.empty() && k + 1 < args.size()) list = args[++k];
    Cursor c{list, 0};
    int32_t n = 0;
    if (read_list(c, F.work_move_vector, 3, 3, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
    if (!c.end()) return fail(CMDLINE_ERR_SYNTAX, "Unexpected text behind the move vector in \"" + arg + "\".");
    silent_mode = 1;
    F.work_move_requested = 1;
    return CMDLINE_OK;
  }
  if (!u.empty() && u[0] == 'R') {
    std::string r = rest.substr(1);
    if (r.empty() && k + 1 < args.size()) r = args[++k];
    const std::string ru = upper(r);
    size_t at = 0;
    if (!ru.empty() && (ru[0] == 'X' || ru[0] == 'Y' || ru[0] == 'Z')) {
      F.load_rotation_axis = ru[0] - 'X';
      at = 1;
      // Axis and angle may be spread over several arguments: "XRZ90", "XR Z90" and "XR Z 90" all
      // give axis 2 and 90 degrees. Without a letter the axis keeps its start value.
      if (at == r.size() && k + 1 < args.size()) {
        r = args[++k];
        at = 0;
      }
    }
    Cursor c{r, at};
    double v = 0.0;
    if (!read_number(c, v) || !c.end())
      return fail(CMDLINE_ERR_SYNTAX, "The option XR needs an axis letter and an angle: \"" + arg + "\".");
    F.rotation_angle = v;
    silent_mode = 1;
    F.work_rotate_requested = 1;
    return CMDLINE_OK;
  }
  if (!u.empty() && u[0] == 'P') {
    const std::string p = u.substr(1);
    // Stays -1 for the P and C forms, so no pen strip is requested. "XP3C" gives 3, "XP12C" gives
    // 12 and "XPAC" gives 16; the digits themselves reach only 15.
    int32_t pen = -1;
    if (p == "P") F.work_paint_requested = 1;
    else if (p == "C") F.work_paint_requested = 2;
    else if (p == "AC") pen = 16;
    else if (p.size() == 2 && p[0] >= '1' && p[0] <= '9' && p[1] == 'C') pen = p[0] - '0';
    else if (p.size() == 3 && p[0] == '1' && p[1] >= '0' && p[1] <= '5' && p[2] == 'C') pen = 10 + (p[1] - '0');
    else return fail(CMDLINE_ERR_UNKNOWN_OPTION, "Unknown paint option \"" + arg + "\".");
    if (pen > 0) F.work_pen_strip_requested = pen;
    F.title_progress_mode = 1;
    silent_mode = 1;
    return CMDLINE_OK;
  }
  if (!u.empty() && u[0] == 'D') {
    std::string d = rest.substr(1);
    if (d.empty() && k + 1 < args.size()) d = args[++k];
    const int32_t rc = macro_parse_difference_argument(d.c_str());
    // Only a negative result ends the parse. A result of 1, text left behind the argument, is
    // accepted.
    if (rc < 0) return rc;
    F.work_difference_requested = 1;
    F.title_progress_mode = 1;
    silent_mode = 1;
    return CMDLINE_OK;
  }
  return fail(CMDLINE_ERR_UNKNOWN_OPTION, "Unknown automation option \"" + arg + "\".");
}

int32_t parse_option(const std::vector<std::string>& args, size_t& k) {
  const std::string& arg = args[k];
  const std::string body = arg.substr(1);
  const std::string u = upper(body);
  if (body.empty()) return fail(CMDLINE_ERR_UNKNOWN_OPTION, "An option letter is missing in \"" + arg + "\".");
  const char letter = u[0];
  // Taken from body and not from u, because file names must keep their case.
  std::string rest = body.substr(1);
  std::string name;
  int32_t rc = CMDLINE_OK;
  switch (letter) {
    case 'I':
      // Only the bare letters select the colour file, with its name in the next argument. "ICfoo"
      // goes on below and names the settings file "Cfoo.INI".
      if (u == "IC") {  // "IC name": the colour file
        if ((rc = option_name(args, k, "", "IC", name)) != CMDLINE_OK) return rc;
        if ((rc = take_path(with_extension(name, ".CTC"), "colour file", F.colour_file_path)) != CMDLINE_OK) return rc;
        F.colour_file_given = 1;
        return CMDLINE_OK;
      }
      if ((rc = option_name(args, k, rest, "I", name)) != CMDLINE_OK) return rc;
      if ((rc = take_path(with_extension(name, ".INI"), "settings file", F.settings_file_name)) != CMDLINE_OK) return rc;
      F.settings_file_given = 1;
      return CMDLINE_OK;
    case 'T': {
      if ((rc = option_name(args, k, rest, "T", name)) != CMDLINE_OK) return rc;
      // The tool number has to be cut off before the extension is added: "tools,5" gives tool 5
      // and "tools.TTL".
      const size_t comma = name.find(',');
      if (comma != std::string::npos) {
        if ((rc = parse_int(name.substr(comma + 1), command_line_tool_number, "T")) != CMDLINE_OK) return rc;
        if (command_line_tool_number < 0) return fail(CMDLINE_ERR_BAD_VALUE, "The tool number must not be negative.");
        name.resize(comma);
      }
      if ((rc = take_path(with_extension(name, ".TTL"), "tool table", F.tool_table_name)) != CMDLINE_OK) return rc;
      F.tool_table_given = 1;
      return CMDLINE_OK;
    }
    case 'C':
      if ((rc = option_name(args, k, rest, "C", name)) != CMDLINE_OK) return rc;
      if ((rc = take_path(with_extension(name, ".CTL"), "controller file", F.controller_file_name)) != CMDLINE_OK)
        return rc;
      F.controller_file_given = 1;
      return CMDLINE_OK;
    case 'M':
      if ((rc = option_name(args, k, rest, "M", name)) != CMDLINE_OK) return rc;
      if ((rc = take_path(with_extension(name, ".MTL"), "machine file", F.machine_file_name)) != CMDLINE_OK) return rc;
      F.machine_file_given = 1;
      return CMDLINE_OK;
    case 'O':
      if ((rc = option_name(args, k, rest, "O", name)) != CMDLINE_OK) return rc;
      return parse_save_argument(name);
    case 'K':
      if ((rc = option_name(args, k, rest, "K", name)) != CMDLINE_OK) return rc;
      if ((rc = parse_work_argument(name, F.basic_model_path, 2)) != CMDLINE_OK) return rc;
      {
        // The title is the name behind the last slash of either kind, cut to the title limit; the
        // path itself keeps its full length.
        const size_t slash = F.basic_model_path.find_last_of("/\\");
        std::string title = slash == std::string::npos ? F.basic_model_path : F.basic_model_path.substr(slash + 1);
        if (title.size() > CMDLINE_TITLE_MAX) title.resize(CMDLINE_TITLE_MAX);
        F.basic_model_title = title;
      }
      return CMDLINE_OK;
    case 'D': {
      const std::string ru = upper(rest);
      // An axis letter means a cylinder only with a parenthesis right behind it, so "DXpart" still
      // names a work file.
      if (!ru.empty() && (ru[0] == '(' || ((ru[0] == 'X' || ru[0] == 'Y' || ru[0] == 'Z') && rest.size() > 1 && rest[1] == '('))) {
        const bool cylinder = ru[0] != '(';
        // Skips the axis letter, so that read_list starts at the parenthesis in both forms.
        Cursor c{rest, cylinder ? 1u : 0u};
        double v[6] = {};
        int32_t n = 0;
        if (read_list(c, v, 6, 6, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
        if (!c.end()) return fail(CMDLINE_ERR_SYNTAX, "Unexpected text behind the stock values in \"" + arg + "\".");
        if (cylinder) {
          F.stock_kind = 3;
          F.cylinder_stock_axis = ru[0] - 'X';
          for (int i = 0; i < 6; ++i) F.cylinder_stock[i] = v[i];
        } else {
          // The upper corner comes first: "D(100,80,50,0,0,0)" is a box from 0,0,0 to 100,80,50.
          F.stock_kind = 1;
          for (int i = 0; i < 3; ++i) {
            F.stock_max_corner[i] = v[i];
            F.stock_min_corner[i] = v[3 + i];
          }
        }
        F.load_work_requested = 1;
        // An empty path tells the automation thread that no file has to be found, and lets a bare
        // work file given later replace this stock.
        F.work_file_path.clear();
        return CMDLINE_OK;
      }
      if ((rc = option_name(args, k, rest, "D", name)) != CMDLINE_OK) return rc;
      if ((rc = parse_work_argument(name, F.work_file_path, 1)) != CMDLINE_OK) return rc;
      F.stock_kind = 0;
      F.load_work_requested = 1;
      return CMDLINE_OK;
    }
    case 'S': {
      Cursor c{rest, 0};
      if (!rest.empty() && (rest[0] == 'M' || rest[0] == 'm')) {
        F.control_point_in_machine_coordinates = 1;
        c.i = 1;
      }
      int32_t n = 0;
      if (read_list(c, F.program_position, 3, 5, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
      if (!c.end()) return fail(CMDLINE_ERR_SYNTAX, "Unexpected text behind the control point in \"" + arg + "\".");
      // Three to five values are allowed, so readers of program_position need the count to know
      // which entries were given.
      F.program_position_count = n;
      F.control_point_given = 1;
      return CMDLINE_OK;
    }
    case 'P': {
      Cursor c{rest, 0};
      double v[2] = {};
      int32_t n = 0;
      if (read_list(c, v, 2, 2, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
      if (!c.end()) return fail(CMDLINE_ERR_SYNTAX, "Unexpected text behind the pitches in \"" + arg + "\".");
      if (!(v[0] > 0.0) || !(v[1] > 0.0))
        return fail(CMDLINE_ERR_BAD_VALUE, "Pitches must be above 0: \"" + arg + "\".");
      F.work_pitch = v[0];
      F.move_pitch_length = v[1];
      F.pitch_given = 1;
      return CMDLINE_OK;
    }
    case 'G':
      if ((rc = option_name(args, k, rest, "G", name)) != CMDLINE_OK) return rc;
      return parse_int(name, F.main_thread_processor, "G");
    case 'F':
      if ((rc = option_name(args, k, rest, "F", name)) != CMDLINE_OK) return rc;
      if ((rc = parse_int(name, F.panel_font_height, "F")) != CMDLINE_OK) return rc;
      if (F.panel_font_height < 0 || F.panel_font_height > 200)
        return fail(CMDLINE_ERR_BAD_VALUE, "The panel font height must lie in 0-200: \"" + arg + "\".");
      return CMDLINE_OK;
    case 'N':
      // Text behind N leaves the switch and ends in the unknown-option error below, as do unknown
      // V forms.
      if (!rest.empty()) break;
      F.no_menu = 1;
      return CMDLINE_OK;
    case 'X':
      return parse_x_option(args, k, rest, arg);
    case 'V':
      if (u == "V") F.verify_report_mode = 1;
      else if (u == "V5") F.verify_report_mode = 5;
      else if (u == "V6") F.verify_report_mode = 6;
      else if (u == "VA") {
        F.verify_report_mode = 1;
        F.verify_after_cut = 1;
      } else break;
      return CMDLINE_OK;
    case '(': {
      // Reads body and not rest, because the option letter is itself the opening parenthesis of
      // the list.
      Cursor c{body, 0};
      double v[4] = {};
      int32_t n = 0;
      if (read_list(c, v, 4, 4, n, arg) != CMDLINE_OK) return CMDLINE_ERR_SYNTAX;
      if (!c.end()) return fail(CMDLINE_ERR_SYNTAX, "Unexpected text behind the window rectangle in \"" + arg + "\".");
      for (int i = 0; i < 4; ++i) {
        // Tested before the cast, so the conversion to int32_t cannot overflow.
        if (std::fabs(v[i]) > 1e6) return fail(CMDLINE_ERR_BAD_VALUE, "Window rectangle out of range: \"" + arg + "\".");
        F.window_rect[i] = static_cast<int32_t>(v[i]);
      }
      F.window_rect_given = 1;
      return CMDLINE_OK;
    }
    default:
      break;
  }
  return fail(CMDLINE_ERR_UNKNOWN_OPTION, "Unknown option \"" + arg + "\".");
}

// Rules applied once after the scan.
void apply_final_rules() {
  // Without an NC program there is nothing to cut. This comes first because the rules below read
  // the run mode.
  if (!F.nc_file_given) automation_run_mode = 0;
  int32_t* ops[] = {&F.work_move_requested, &F.work_rotate_requested, &F.work_paint_requested,
                    &F.work_pen_strip_requested, &F.work_difference_requested};
  bool operation = false;
  for (int32_t* op : ops) {
    if (*op == 0) continue;
    automation_run_mode = 0;
    F.nc_file_given = 0;
    // A work operation needs both a work and a save target, otherwise its request is dropped. The
    // run mode and the NC program have been cleared by then in either case, so an operation is
    // never mixed with a cut.
    if (F.load_work_requested && F.save_work_format > 0) operation = true;
    else *op = 0;
  }
  if (!operation && automation_run_mode < 2) {
    // Without a cut, a save is kept only when exactly one of work and NC program is given, and it
    // then runs silently. With both or neither, or in mode 1, the save is dropped. Modes 2 and up
    // keep it for after the run.
    const bool one = (F.nc_file_given != 0) != (F.load_work_requested != 0);
    if (automation_run_mode == 0 && one && F.save_work_format > 0) {
      F.title_progress_mode = 1;
      silent_mode = 1;
    } else {
      F.save_work_format = 0;
    }
  }
  if (automation_run_mode > 0) {
    // Report modes 5 and 6 would close the program after the report, so with a run they fall back
    // to 1 and the run mode decides about closing.
    if (F.verify_report_mode >= 5) F.verify_report_mode = 1;
  } else if (F.verify_report_mode == 6) {
    F.title_progress_mode = 1;
    silent_mode = 1;
  }
  if (F.load_work_requested || F.nc_file_given || operation) F.automation_requested = 1;
}

}  // namespace

// Reads sign, margin, H or N, pen, K and range in that order. "+0.5H3K,2" gives area 1, margin
// 0.5, pen 3, colours not cleared first and range 2. Returns 0 when the whole text was read or is
// null, 1 when text is left over, and the error code on failure; fields read before a failure stay
// set.
int32_t macro_parse_difference_argument(const char* text) {
  if (text == nullptr) return 0;
  const std::string s(text);
  Cursor c{s, 0};
  while (c.peek() == ' ' || c.peek() == '\t') ++c.i;
  if (c.peek() == '+' || c.peek() == '-') {
    F.difference_area = c.peek() == '+' ? 1 : -1;
    ++c.i;
  }
  double margin = 0.0;
  if (!read_number(c, margin))
    return fail(CMDLINE_ERR_SYNTAX, "The difference argument needs a margin: \"" + s + "\".");
  F.difference_margin = margin;
  // Whatever stands between the margin and the letter is skipped. H and N are treated alike here.
  while (!c.end() && std::tolower(static_cast<unsigned char>(c.peek())) != 'h' &&
         std::tolower(static_cast<unsigned char>(c.peek())) != 'n')
    ++c.i;
  if (c.end()) return fail(CMDLINE_ERR_SYNTAX, "The difference argument needs H or N behind the margin: \"" + s + "\".");
  ++c.i;
  // Cleared because the range is optional; a value from an earlier call would otherwise stay in
  // force.
  F.difference_emphasis_range = 0.0;
  if (c.peek() == 'P' || c.peek() == 'p') {
    F.difference_colour_by_pen = 0;
    ++c.i;
  } else if (std::isdigit(static_cast<unsigned char>(c.peek()))) {
    int32_t pen = c.peek() - '0';
    ++c.i;
    // At most two digits belong to the pen: "H123" gives pen 12, and the 3 is left over, which
    // makes the result 1.
    if (std::isdigit(static_cast<unsigned char>(c.peek()))) {
      pen = pen * 10 + (c.peek() - '0');
      ++c.i;
    }
    F.difference_colour_by_pen = 1;
    F.difference_pen_number = pen;
  }
  if (c.peek() == 'K' || c.peek() == 'k') {
    F.difference_clear_colours_first = 0;
    ++c.i;
  }
  if (c.peek() == ',') {
    ++c.i;
    double range = 0.0;
    if (!read_number(c, range)) return fail(CMDLINE_ERR_SYNTAX, "The difference range is missing: \"" + s + "\".");
    F.difference_emphasis_range = range;
  }
  F.difference_argument_given = 1;
  return c.end() ? 0 : 1;
}

int32_t macro_parse_arguments(const std::vector<std::string>& args) {
  command_line_error.clear();
  // Every value starts from its start value (silent mode may already be on: it is only raised).
  command_line_flags = CommandLineFlags{};
  automation_run_mode = 0;
  keep_result_files_closed = 0;
  command_line_tool_number = 0;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg.empty()) continue;
    int32_t rc = CMDLINE_OK;
    // A leading slash may start an option or an absolute path. An existing regular file wins; a
    // path that does not exist is read as an option and usually fails as one.
    if ((arg[0] == '-' || arg[0] == '/') && !(arg[0] == '/' && file_exists(arg))) rc = parse_option(args, k);
    else rc = take_bare_file(arg);
    // The first error ends the scan. Values already taken stay set and the final rules are not
    // applied, so a caller must not act on the flags after an error.
    if (rc != CMDLINE_OK) return rc;
  }
  apply_final_rules();
  return CMDLINE_OK;
}

// Splits at blanks and tabs outside double quotes. Quotes only switch the state and are dropped,
// so "a b"c becomes the one argument a bc; a backslash has no special meaning.
int32_t macro_parse_command_line(const char* text) {
  command_line_error.clear();
  std::vector<std::string> args;
  if (text != nullptr) {
    std::string cur;
    bool in_token = false, quoted = false;
    for (const char* p = text; *p != '\0'; ++p) {
      const char ch = *p;
      if (ch == '"') {
        quoted = !quoted;
        // Marks a token even when nothing is between the quotes. The empty argument this gives is
        // skipped by macro_parse_arguments, unless an option takes it as its name.
        in_token = true;
      } else if (!quoted && (ch == ' ' || ch == '\t')) {
        if (in_token) args.push_back(cur);
        cur.clear();
        in_token = false;
      } else {
        cur += ch;
        in_token = true;
      }
      // Tested while the token grows, so an endless argument is stopped early. The limit is wider
      // than a path because lists and comma items share the argument; take_path checks the name
      // itself.
      if (cur.size() > 4 * CMDLINE_PATH_MAX) return fail(CMDLINE_ERR_TOO_LONG, "A command-line argument is too long.");
    }
    if (quoted) return fail(CMDLINE_ERR_SYNTAX, "A double quote is not closed on the command line.");
    // The last argument has no blank behind it and is added here.
    if (in_token) args.push_back(cur);
  }
  return macro_parse_arguments(args);
}
