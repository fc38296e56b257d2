// Helpers shared by the work-file readers and writers of this folder: bounded little-endian reads
// from an in-memory image, appends to an output image, path endings, and the common end of a read.
// Pure functions on the caller's buffers; nothing here allocates beyond the output string.
#pragma once

#include "workmodel/work_model.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>


namespace workfile_detail {

// Reads values from an image; every read checks the bytes left and fails without moving on.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    size_t left() const { return size - at; }
    bool skip(size_t n)
    {
        if (n > left()) return false;
        at += n;
        return true;
    }
    bool bytes(void* out, size_t n)
    {
        if (n > left()) return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    bool i32(int32_t& v) { return scalar(v); }
    bool f32(float& v) { return scalar(v); }
    bool f64(double& v) { return scalar(v); }

    template <typename T>
    bool scalar(T& v)
    {
        if (sizeof(T) > left()) return false;
        decode(data + at, &v, 1);
        at += sizeof(T);
        return true;
    }
    // n little-endian values of T into out.
    template <typename T>
    bool array(T* out, size_t n)
    {
        if (n > left() / sizeof(T)) return false;
        decode(data + at, out, n);
        at += n * sizeof(T);
        return true;
    }

    template <typename T>
    static void decode(const uint8_t* src, T* out, size_t n)
    {
        std::memcpy(out, src, n * sizeof(T));
        if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
            for (size_t i = 0; i < n; ++i) {
                uint8_t* b = reinterpret_cast<uint8_t*>(out + i);
                for (size_t k = 0; k < sizeof(T) / 2; ++k) std::swap(b[k], b[sizeof(T) - 1 - k]);
            }
        }
    }
};

// Appends n values of T little-endian at out[at...] (the room must be there).
template <typename T>
inline size_t encode(uint8_t* out, size_t at, const T* values, size_t n)
{
    std::memcpy(out + at, values, n * sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        for (size_t i = 0; i < n; ++i) {
            uint8_t* b = out + at + i * sizeof(T);
            for (size_t k = 0; k < sizeof(T) / 2; ++k) std::swap(b[k], b[sizeof(T) - 1 - k]);
        }
    }
    return at + n * sizeof(T);
}

// 1 when path ends in ending (upper case given) without regard to case.
bool ends_with_ci(const std::string& path, const char* ending);

// Common end of every successful read: inverse placement and negated translation, rotated flag.
// Returns 1, or WORK_PLACEMENT_SINGULAR for a placement without an inverse.
int32_t finish_work(WorkModel& work);

// Releases what the record holds and marks it empty.
void clear_work(WorkModel& work);

// The undo levels a newly read work gets.
int32_t new_work_levels();

// The arrays of one grid of the current level: its line axis (GRID_X, GRID_Y, GRID_Z), cell
// iu + iv * nu with u = (axis + 1) % 3 and v = (axis + 2) % 3.
struct GridArrays {
    int32_t axis;
    int32_t capacity;
    int64_t cells;
    int32_t* counts;
    double* positions;
    uint8_t* attributes;
    int32_t* values;
};

inline GridArrays grid_arrays(WorkModel& w, int32_t axis)
{
    switch (axis) {
    case GRID_X: return {GRID_X, w.capacity_x, w.cells_x, w.x_counts, w.x_positions, w.x_attributes, w.x_values};
    case GRID_Y: return {GRID_Y, w.capacity_y, w.cells_y, w.y_counts, w.y_positions, w.y_attributes, w.y_values};
    default: return {GRID_Z, w.capacity_z, w.cells_z, w.z_counts, w.z_positions, w.z_attributes, w.z_values};
    }
}

}  // namespace workfile_detail
