// Hostile variants of a seed input, drawn from a seed: each number token replaced by a number of
// 400 digits, 1e400, -1e400, nan, inf, a hexadecimal, a value far outside any range or one a
// reader takes whole but whose arithmetic leaves every range (1e308, a denormal, 999999999), the
// edges of the integer types and of the tables a number indexes (2147483647, -1, 1000, 65536) or a
// form no reader writes (1.2.3, a decimal comma, an exponent, a sign run +-+-5, 400 leading zeros,
// NaN and Infinity spelt in other cases); each word replaced by one of 5,000 characters; and
// whole-input forms (no final new line, CR-only line ends, a NUL byte inside a line, a line of
// 100,000 characters, every number at once the largest or the smallest a reader takes, the input
// repeated, a number moved across the edge of a line reader's buffer). The replay program feeds them to its
// harness (`--hostile`), or writes them out for a libFuzzer program to run (`--write-hostile`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostileVariant {
  std::string what;   // which token became what, for the log
  std::string bytes;  // the whole input
};

// Up to `per_input` variants of `seed_input` (every token in turn when `per_input` is 0), chosen
// and ordered by `seed`. The same seed and input always give the same variants.
std::vector<HostileVariant> hostile_variants(const std::string& seed_input, uint64_t seed, size_t per_input);
