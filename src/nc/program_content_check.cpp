// Whether a file chosen as the NC program holds anything the interpreter can run.
#include "nc/program_content_check.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool starts_word(const char* p, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(end - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
  return true;
}

// The first line of an ASCII STL file: such a file is a work, never a program.
bool stl_header(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return starts_word(p, end, "solid");
}

// Control characters that text does not hold (NUL and the others but tab, line feed, vertical tab,
// form feed, carriage return and the DOS end-of-file mark): a few are stray bytes in a program (the
// line reader drops NUL), many make the file binary data.
bool binary_text(const char* data, size_t size) {
  size_t controls = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1a) ++controls;
  }
  return controls > 16 && controls * 100 > size;
}

bool line_has_word(const char* p, const char* end) {
  bool comment = false;  // a comment ends at its first ")"
  for (; p < end; ++p) {
    const char c = *p;
    if (comment) { comment = c != ')'; continue; }
    if (c == '(') { comment = true; continue; }
    if (c == ')') continue;
    if (c == ';') return false;
    if (std::isalpha(static_cast<unsigned char>(c)) && p + 1 < end) {
      const char n = p[1];
      if (std::isdigit(static_cast<unsigned char>(n))) return true;
      // A sign or a decimal point counts only with a digit behind it ("X-1.", "Z.5", not "job.").
      if ((n == '+' || n == '-' || n == '.') && p + 2 < end && (std::isdigit(static_cast<unsigned char>(p[2])) || p[2] == '.'))
        return true;
    }
  }
  return false;
}

}  // namespace

int nc_text_has_blocks(const char* data, size_t size) {
  if (data == nullptr || size == 0) return 0;
  if (binary_text(data, size)) return 0;
  const char* end = data + size;
  const char* line = data;
  bool first = true;
  while (line < end) {
    // A line ends at a line feed or a carriage return (old Mac files end their lines with CR only).
    const char* le = line;
    while (le < end && *le != '\n' && *le != '\r') ++le;
    if (first && stl_header(line, le)) return 0;
    if (line_has_word(line, le)) return 1;
    first = false;
    line = le < end ? le + 1 : end;
  }
  return 0;
}

int nc_file_has_blocks(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::vector<char> buffer(size_t(4) << 20);
  const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
  return nc_text_has_blocks(buffer.data(), n);
}
