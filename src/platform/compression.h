// Buffer compression with the system's own container: LZMS chunks (wimlib) behind a 24-byte header.
// Any thread may call these; each call makes and frees its own compressor, so calls never share
// state. They allocate the output buffer and, per call, one wimlib compressor or decompressor sized
// by the chunk (up to 64 MiB of input, several hundred MiB of compressor memory at that size).
//
// Layout, little-endian: u32 magic 0xC0E5510A (the first byte is 0x0A), u16 header size 24, u8 CRC
// (low byte of the CRC-32 over header bytes 0-5 and 7-23), u8 algorithm 5 (LZMS), u64 total plain
// size, u32 chunk size = min(total, 64 MiB), u32 flags 0; then per chunk a u32 stored size and an
// independent raw LZMS stream, or the chunk as it is when the stored size equals its plain size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t PLAT_CONTAINER_MAGIC = 0xC0E5510Au;
constexpr uint32_t PLAT_CONTAINER_HEADER_SIZE = 24;
constexpr uint32_t PLAT_CONTAINER_ALGORITHM_LZMS = 5;
constexpr uint64_t PLAT_CONTAINER_CHUNK_MAX = uint64_t{64} << 20;
// The largest plain size the container takes (below 4 GiB).
constexpr uint64_t PLAT_CONTAINER_PLAIN_MAX = 0xFFFFFFFFull;

enum PlatCompressionResult {
    PLAT_COMPRESSION_OK = 1,
    PLAT_COMPRESSION_TOO_LARGE = -1,   // plain data of 4 GiB or more
    PLAT_COMPRESSION_NO_MEMORY = -2,   // compressor, decompressor or buffer could not be allocated
    PLAT_COMPRESSION_BAD_HEADER = -3,  // magic, header size, CRC, algorithm, sizes or flags wrong
    PLAT_COMPRESSION_TRUNCATED = -4,   // the data end before a chunk or its stream does
    PLAT_COMPRESSION_CORRUPT = -5,     // a chunk that does not decompress to its plain size
};

// CRC byte of a 24-byte header (bytes 0-5 and 7-23; byte 6 is where it is stored).
uint8_t plat_container_header_crc(const uint8_t header[24]);

// Compresses size bytes into out (replaced). level 0 takes wimlib's default; lower is faster.
// Returns PLAT_COMPRESSION_OK or a negative code (out is then empty).
int plat_compress_lzms(const uint8_t* data, size_t size, std::string& out, unsigned level = 0);

// Decompresses a whole container into out (replaced). Every size is checked against the data
// actually present; the declared total is only trusted chunk by chunk. A declared total above
// max_plain is refused (PLAT_COMPRESSION_TOO_LARGE). Returns PLAT_COMPRESSION_OK or a negative
// code (out is then empty).
int plat_decompress_lzms(const uint8_t* data, size_t size, std::string& out,
                         uint64_t max_plain = PLAT_CONTAINER_PLAIN_MAX);
