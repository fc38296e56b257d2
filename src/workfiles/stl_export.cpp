// The STL branch of the work save: the file layout (text, binary in either byte order), the export
// transform of the settings (table offset and inverse table rotation in work coordinates) and the
// two facet writers that the triangulation feeds.
// One save at a time, on the thread that saves (UI or unattended run). Holds one stdio stream with
// a fixed buffer while a save runs; the closed surface's facets come formatted, in large stretches
// (from the thread that hands them over), the rest one at a time.
#include "workfiles/stl_export.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/platform.h"
#include "definitions/machine_records.h"
#include "platform/shell_files.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

// Turns the facets handed over by view_triangulate_work into the bytes of an STL file.
// workfile_save_stl fills this shared state first, because the sink functions and the facet
// formatter take stream, mode and transform from it. Facets then arrive by one of two paths:
// singly through the rectangle and triangle sinks, or already formatted as blocks through
// sink_write. A failed write leaves a flag here that stops later writes and fails the save. The
// output goes to a temporary file that replaces the target only once everything, including the
// close, succeeded.
StlExportState stl_export_state;

namespace {

constexpr size_t STREAM_BUFFER_BYTES = 1 << 20;

void export_point(const StlExportState& s, const double in[3], double out[3])
{
  if (!s.transform_on) {
    std::memcpy(out, in, 3 * sizeof(double));
    return;
  }
  // The offset is taken off before the turn, so the rotation acts about the table offset point:
  // with offset x = 10, a vertex at x = 12 enters the rotation as 2.
  const double d[3] = {in[0] - s.translation[0], in[1] - s.translation[1], in[2] - s.translation[2]};
  if (s.rotation_on)
    geom_mat3_apply(s.rotation, d, out);
  else
    std::memcpy(out, d, sizeof d);
}

void export_normal(const StlExportState& s, const double in[3], double out[3])
{
  // A normal is a direction, so it is turned but never shifted by the translation.
  if (s.transform_on && s.rotation_on)
    geom_mat3_apply(s.rotation, in, out);
  else
    std::memcpy(out, in, 3 * sizeof(double));
}

// A 32-bit value in the file's byte order.
void put_u32(unsigned char* p, uint32_t bits, bool big_endian)
{
  for (int k = 0; k < 4; ++k) {
    // For the value 0x00000102 the big-endian shifts 24, 16, 8, 0 give 00 00 01 02, and the
    // little-endian shifts 0, 8, 16, 24 give 02 01 00 00.
    const int shift = big_endian ? 24 - 8 * k : 8 * k;
    p[k] = static_cast<unsigned char>((bits >> shift) & 0xffu);
  }
}

int32_t fail_write()
{
  // The flag stays set until the next save resets the state, so the save still fails if the code
  // returned here gets lost on the way back.
  stl_export_state.write_failed = 1;
  return STL_EXPORT_WRITE_FAILED;
}

// One facet of transformed doubles (vertices v, normal n) in the state's form; returns its length.
size_t format_facet(const StlExportState& s, const double n[3], const double v[3][3], unsigned char* out)
{
  if (s.mode == STL_SAVE_TEXT) {
    char* text = reinterpret_cast<char*>(out);
    const int length = std::snprintf(text, STL_FACET_BYTES_MAX,
                                     "  facet normal %f %f %f\n    outer loop\n"
                                     "      vertex %f %f %f\n      vertex %f %f %f\n      vertex %f %f %f\n"
                                     "    endloop\n  endfacet\n",
                                     n[0], n[1], n[2], v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2],
                                     v[2][0], v[2][1], v[2][2]);
    if (length < 0) return 0;
    // A double printed with %f takes at most 317 characters, so twelve of them plus about 100
    // fixed characters stay under 4096; the clamp keeps the returned length inside the record in
    // any case.
    return static_cast<size_t>(length) < STL_FACET_BYTES_MAX ? static_cast<size_t>(length) : STL_FACET_BYTES_MAX - 1;
  }
  // Twelve floats: the normal, then the vertices; swapped whole when the file's order is not the
  // machine's.
  float f[12];
  for (int k = 0; k < 3; ++k) f[k] = static_cast<float>(n[k]);
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 3; ++k) f[3 + 3 * m + k] = static_cast<float>(v[m][k]);
  const bool file_big_endian = s.mode == STL_SAVE_BINARY_BE;
  // Equal orders mean the floats can be copied as they lie in memory; otherwise each one goes
  // through put_u32.
  if (file_big_endian == (std::endian::native == std::endian::big)) {
    std::memcpy(out, f, sizeof f);
  } else {
    for (int k = 0; k < 12; ++k) {
      uint32_t bits;
      std::memcpy(&bits, &f[k], sizeof bits);
      put_u32(out + 4 * k, bits, file_big_endian);
    }
  }
  // Twelve floats fill bytes 0 to 47, and these two complete the fixed 50-byte record. A save
  // resets the word to 0.
  out[48] = static_cast<unsigned char>(s.attribute_word & 0xff);
  out[49] = static_cast<unsigned char>(s.attribute_word >> 8);
  return 50;
}

// Writes one facet of transformed doubles: vertices v (9 values), normal n.
int32_t emit(const double n[3], const double v[3][3])
{
  StlExportState& s = stl_export_state;
  if (s.write_failed || s.stream == nullptr) return fail_write();
  unsigned char record[STL_FACET_BYTES_MAX];
  const size_t length = format_facet(s, n, v, record);
  if (length == 0 || std::fwrite(record, length, 1, s.stream) != 1) return fail_write();
  return 1;
}

int32_t sink_rectangle(void*, const double normal[3], const double v1[3], const double v2[3], const double v3[3])
{
  return stl_write_facet(normal, v1, v2, v3);
}

int32_t sink_triangle(void*, int64_t& facet_count, const double v1[3], const double v2[3], const double v3[3])
{
  // A skipped triangle comes back as 0, which the sink contract takes as success, so the
  // triangulation goes on.
  return stl_write_triangle_facet(facet_count, v1, v2, v3);
}

// A stretch of formatted facets: one large write.
int32_t sink_write(void*, const unsigned char* bytes, size_t size)
{
  StlExportState& s = stl_export_state;
  if (s.write_failed || s.stream == nullptr) return fail_write();
  // fwrite returns 0 for a size of 0, which would look like a failure, so an empty stretch is
  // passed over.
  if (size > 0 && std::fwrite(bytes, size, 1, s.stream) != 1) return fail_write();
  return 1;
}

}  // namespace

int32_t stl_write_facet(const double normal[3], const double v1[3], const double v2[3], const double v3[3])
{
  const StlExportState& s = stl_export_state;
  double v[3][3];
  double n[3];
  export_point(s, v1, v[0]);
  export_point(s, v2, v[1]);
  export_point(s, v3, v[2]);
  export_normal(s, normal, n);
  return emit(n, v);
}

size_t stl_format_triangle_facet(const StlExportState& format, const double v1[3], const double v2[3],
                                 const double v3[3], unsigned char* out)
{
  double v[3][3];
  export_point(format, v1, v[0]);
  export_point(format, v2, v[1]);
  export_point(format, v3, v[2]);
  // Compared as floats because a binary file stores floats: 100.000001 and 100.000002 differ as
  // doubles but both become 100.0. The test applies to text files too, so every mode drops the
  // same triangles.
  float f[3][3];
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 3; ++k) f[m][k] = static_cast<float>(v[m][k]);
  auto same = [&](int a, int b) { return f[a][0] == f[b][0] && f[a][1] == f[b][1] && f[a][2] == f[b][2]; };
  if (same(0, 1) || same(1, 2) || same(0, 2)) return 0;
  double e1[3], e2[3], n[3];
  geom_vec3_sub(v[1], v[0], e1);
  geom_vec3_sub(v[2], v[0], e2);
  geom_vec3_cross(e1, e2, n);
  const double length = geom_vec3_length(n);
  // Written as a negated comparison so that a NaN length is rejected along with zero, before the
  // division.
  if (!(length > 0.0)) return 0;
  for (double& c : n) c /= length;
  return format_facet(format, n, v, out);
}

int32_t stl_write_triangle_facet(int64_t& facet_count, const double v1[3], const double v2[3], const double v3[3])
{
  StlExportState& s = stl_export_state;
  unsigned char record[STL_FACET_BYTES_MAX];
  const size_t length = stl_format_triangle_facet(s, v1, v2, v3, record);
  if (length == 0) return 0;
  if (s.write_failed || s.stream == nullptr) return fail_write();
  if (std::fwrite(record, length, 1, s.stream) != 1) return fail_write();
  // Counted only after the write succeeded, since the total ends up in the binary header.
  ++facet_count;
  return 1;
}

ExportFacetSink stl_export_sink(bool formatted)
{
  ExportFacetSink s;
  s.rectangle = sink_rectangle;
  s.triangle = sink_triangle;
  if (formatted) {
    // Points at the live state, not a copy, so the state must not change while the triangulation
    // runs.
    s.format = &stl_export_state;
    s.write = sink_write;
  }
  return s;
}

int32_t workfile_save_stl(const WorkModel& work, const std::string& path, int32_t mode, int32_t export_in_work,
                          int32_t table_rotated, const double inverse_table_rotation[9], const double table_offset[3],
                          int64_t* facets_written)
{
  if (facets_written != nullptr) *facets_written = 0;
  if (mode != STL_SAVE_TEXT && mode != STL_SAVE_BINARY_LE && mode != STL_SAVE_BINARY_BE) return STL_EXPORT_BAD_MODE;
  if (work.nx < 2 || work.ny < 2 || work.nz < 2 || work.z_counts == nullptr) return STL_EXPORT_NO_WORK;

  const std::string target = plat_normalize_path(path);
  // Kept beside the target so that the final rename stays within one folder; the process id keeps
  // two processes saving the same path apart.
  const std::string temporary = target + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::FILE* out = app_open_file(temporary, "wb");
  if (out == nullptr) return STL_EXPORT_CANNOT_CREATE;
  std::setvbuf(out, nullptr, _IOFBF, STREAM_BUFFER_BYTES);

  StlExportState& s = stl_export_state;
  // Clears the failure flag and the transform left by an earlier save.
  s = StlExportState{};
  s.stream = out;
  s.mode = mode;
  s.transform_on = export_in_work ? 1 : 0;
  const bool no_offset = table_offset == nullptr ||
                         (table_offset[0] == 0.0 && table_offset[1] == 0.0 && table_offset[2] == 0.0);
  // With a zero offset and no table rotation the transform would change nothing, so it is switched
  // off and points are copied. A rotated table without an offset keeps it on with a zero
  // translation; a missing matrix leaves only the subtraction.
  if (no_offset && !table_rotated) {
    s.transform_on = 0;
  } else if (export_in_work) {
    s.rotation_on = table_rotated && inverse_table_rotation != nullptr ? 1 : 0;
    if (table_offset != nullptr) std::memcpy(s.translation, table_offset, sizeof s.translation);
    if (s.rotation_on) std::memcpy(s.rotation, inverse_table_rotation, sizeof s.rotation);
  }

  int32_t result = STL_EXPORT_OK;
  if (mode == STL_SAVE_TEXT) {
    if (std::fputs("solid\n", out) < 0) result = STL_EXPORT_WRITE_FAILED;
  } else {
    unsigned char header[84];
    // Eighty blanks and a zero count hold the place of the header; the count is known only after
    // the triangulation.
    std::memset(header, 0x20, 80);
    std::memset(header + 80, 0, 4);
    if (std::fwrite(header, sizeof header, 1, out) != 1) result = STL_EXPORT_WRITE_FAILED;
  }

  int64_t facets = 0;
  if (result == STL_EXPORT_OK) result = view_triangulate_work(work, stl_export_sink(true), facets);
  if (result == STL_EXPORT_OK && s.write_failed) result = STL_EXPORT_WRITE_FAILED;

  if (result == STL_EXPORT_OK) {
    if (mode == STL_SAVE_TEXT) {
      if (std::fputs("endsolid\n", out) < 0) result = STL_EXPORT_WRITE_FAILED;
    } else if (facets > 0xFFFFFFFFll) {
      result = STL_EXPORT_TOO_MANY_FACETS;
    } else {
      unsigned char bytes[4];
      put_u32(bytes, static_cast<uint32_t>(facets), mode == STL_SAVE_BINARY_BE);
      // Bytes 80 to 83 hold the count. An untouched box gives 12 facets, so its file is 84 + 12 *
      // 50 = 684 bytes long.
      if (std::fseek(out, 80, SEEK_SET) != 0 || std::fwrite(bytes, sizeof bytes, 1, out) != 1)
        result = STL_EXPORT_WRITE_FAILED;
    }
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    if (result == STL_EXPORT_OK) result = STL_EXPORT_WRITE_FAILED;
  }
  // The close stands first in the condition so that it runs even when the save has already failed.
  // It must precede the rename, as buffered data can still fail to reach the disk here.
  if (std::fclose(out) != 0 && result == STL_EXPORT_OK) result = STL_EXPORT_WRITE_FAILED;
  // A facet writer called after the save now fails instead of using a closed stream.
  s.stream = nullptr;

  if (result == STL_EXPORT_OK && std::rename(temporary.c_str(), target.c_str()) != 0)
    result = STL_EXPORT_WRITE_FAILED;
  if (result != STL_EXPORT_OK) {
    std::remove(temporary.c_str());
    return result;
  }
  if (facets_written != nullptr) *facets_written = facets;
  return STL_EXPORT_OK;
}
