// Private helpers of the work model's source files: the heap allocator with its failure hook.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocates bytes (never zero-length), or returns nullptr on failure or when the failure hook fires.
void* work_raw_alloc(size_t bytes);
void work_raw_free(void* pointer);

// Allocates count elements of T; nullptr on failure or for a count that does not fit in size_t.
template <typename T>
T* work_alloc_array(int64_t count) {
  if (count < 0) return nullptr;
  uint64_t n = static_cast<uint64_t>(count);
  if (n > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(work_raw_alloc(static_cast<size_t>(n) * sizeof(T)));
}

template <typename T>
void work_free_array(T*& pointer) {
  work_raw_free(pointer);
  pointer = nullptr;
}

// Allocates the heap block of a long cell of count entries (see work_heap_block_bytes); nullptr
// on failure. The values and attribute bytes follow the positions (work_heap_values/_attributes).
double* work_alloc_heap_cell(int32_t count);
// Writes the reference of a cell's heap block into its inline positions.
void work_set_heap_ref(int64_t cell, int32_t capacity, double* positions, double* heap_positions);
