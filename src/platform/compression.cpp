// The LZMS container: header, CRC and chunked compression and decompression through wimlib.
#include "platform/compression.h"

#include <wimlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The put and get helpers move one byte at a time by shifts, so the layout is little-endian on any
// host and p needs no alignment; size words land on odd offsets after a stream of odd length.
void put_u16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t* p, uint32_t v)
{
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

void put_u64(uint8_t* p, uint64_t v)
{
    for (int k = 0; k < 8; ++k) p[k] = uint8_t(v >> (8 * k));
}

uint32_t get_u32(const uint8_t* p)
{
    // Each byte is widened before its shift: p[3] << 24 on a plain int could run into the sign
    // bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t get_u64(const uint8_t* p)
{
    uint64_t v = 0;
    // Goes from the top byte down, so p[0] is added last and ends as the lowest byte.
    for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

}  // namespace

// Byte 6 is left out, so the result is the same before and after the CRC is stored there: the
// writer calls this with byte 6 still 0, the reader with it filled in.
uint8_t plat_container_header_crc(const uint8_t header[24])
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, header, 6);
    crc = crc32(crc, header + 7, 17);
    return uint8_t(crc & 0xFF);
}

int plat_compress_lzms(const uint8_t* data, size_t size, std::string& out, unsigned level)
{
    out.clear();
    if (uint64_t(size) > PLAT_CONTAINER_PLAIN_MAX) return PLAT_COMPRESSION_TOO_LARGE;
    const uint64_t total = size;
    // Empty input gives chunk 0, and then no compressor is made, the loop does not run and the
    // result is the bare header.
    const uint32_t chunk = uint32_t(std::min<uint64_t>(total, PLAT_CONTAINER_CHUNK_MAX));
    // Rounds up: 150 MiB gives three chunks of 64, 64 and 22 MiB.
    const uint64_t chunks = chunk == 0 ? 0 : (total + chunk - 1) / chunk;

    wimlib_compressor* compressor = nullptr;
    if (chunk > 0 && wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, chunk, level, &compressor) != 0)
        return PLAT_COMPRESSION_NO_MEMORY;
    try {
        // Header, then at worst every chunk stored as it is behind its size word.
        out.resize(PLAT_CONTAINER_HEADER_SIZE + chunks * 4 + total);
    } catch (const std::bad_alloc&) {
        wimlib_free_compressor(compressor);
        out.clear();
        return PLAT_COMPRESSION_NO_MEMORY;
    }
    // This pointer holds through the loop because out is not resized again until every chunk is
    // written.
    uint8_t* base = reinterpret_cast<uint8_t*>(out.data());
    put_u32(base, PLAT_CONTAINER_MAGIC);
    put_u16(base + 4, uint16_t(PLAT_CONTAINER_HEADER_SIZE));
    base[6] = 0;
    base[7] = uint8_t(PLAT_CONTAINER_ALGORITHM_LZMS);
    put_u64(base + 8, total);
    put_u32(base + 16, chunk);
    put_u32(base + 20, 0);
    // Comes last of the header fields, since the CRC covers all the others.
    base[6] = plat_container_header_crc(base);

    size_t at = PLAT_CONTAINER_HEADER_SIZE;
    for (uint64_t c = 0; c < chunks; ++c) {
        const uint64_t offset = c * chunk;
        const size_t plain = size_t(std::min<uint64_t>(chunk, total - offset));
        // A stream no shorter than the chunk is pointless: the chunk is then stored as it is.
        size_t stored = plain > 1 ? wimlib_compress(data + offset, plain, base + at + 4, plain - 1, compressor) : 0;
        // wimlib_compress gives 0 when the stream does not fit in plain - 1 bytes. A real stream
        // is therefore always shorter than its chunk, and stored == plain can only mean a raw
        // copy, which is how the reader tells them apart.
        if (stored == 0) {
            std::memcpy(base + at + 4, data + offset, plain);
            stored = plain;
        }
        put_u32(base + at, uint32_t(stored));
        at += 4 + stored;
    }
    wimlib_free_compressor(compressor);
    // Cuts the worst-case buffer down to the bytes really used.
    out.resize(at);
    return PLAT_COMPRESSION_OK;
}

int plat_decompress_lzms(const uint8_t* data, size_t size, std::string& out, uint64_t max_plain)
{
    out.clear();
    if (data == nullptr || size < PLAT_CONTAINER_HEADER_SIZE) return PLAT_COMPRESSION_TRUNCATED;
    // Bytes 4 and 5 are the two halves of the 16-bit header size, 24 and 0.
    if (get_u32(data) != PLAT_CONTAINER_MAGIC || data[4] != PLAT_CONTAINER_HEADER_SIZE || data[5] != 0 ||
        data[7] != PLAT_CONTAINER_ALGORITHM_LZMS || get_u32(data + 20) != 0 ||
        data[6] != plat_container_header_crc(data))
        return PLAT_COMPRESSION_BAD_HEADER;
    const uint64_t total = get_u64(data + 8);
    // Held in 64 bits so that total + chunk - 1 below cannot wrap when total is near 4 GiB.
    const uint64_t chunk = get_u32(data + 16);
    // The chunk size follows from the total, so just one value is accepted. This also means chunk
    // is 0 only when total is 0.
    if (total > PLAT_CONTAINER_PLAIN_MAX || chunk != std::min<uint64_t>(total, PLAT_CONTAINER_CHUNK_MAX))
        return PLAT_COMPRESSION_BAD_HEADER;
    if (total > max_plain) return PLAT_COMPRESSION_TOO_LARGE;
    const uint64_t chunks = chunk == 0 ? 0 : (total + chunk - 1) / chunk;
    // Every chunk needs at least its size word and one byte: a short file cannot claim more chunks.
    if (chunks > (size - PLAT_CONTAINER_HEADER_SIZE) / 5) return PLAT_COMPRESSION_TRUNCATED;

    wimlib_decompressor* decompressor = nullptr;
    if (chunk > 0 && wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, size_t(chunk), &decompressor) != 0)
        return PLAT_COMPRESSION_NO_MEMORY;
    int result = PLAT_COMPRESSION_OK;
    size_t at = PLAT_CONTAINER_HEADER_SIZE;
    try {
        for (uint64_t c = 0; c < chunks && result == PLAT_COMPRESSION_OK; ++c) {
            const size_t plain = size_t(std::min<uint64_t>(chunk, total - c * chunk));
            // Written as a subtraction because at never passes size, so the difference cannot
            // wrap.
            if (size - at < 4) {
                result = PLAT_COMPRESSION_TRUNCATED;
                break;
            }
            const size_t stored = get_u32(data + at);
            at += 4;
            // Must come before the copy below: target has room for plain bytes only.
            if (stored == 0 || stored > plain) {
                result = PLAT_COMPRESSION_CORRUPT;
                break;
            }
            if (size - at < stored) {
                result = PLAT_COMPRESSION_TRUNCATED;
                break;
            }
            // The output grows by what the data has shown so far, never by the declared total.
            const size_t done = out.size();
            // Growing out may move its buffer, so target is worked out afresh for each chunk.
            out.resize(done + plain);
            uint8_t* target = reinterpret_cast<uint8_t*>(out.data()) + done;
            if (stored == plain)
                std::memcpy(target, data + at, plain);
            else if (wimlib_decompress(data + at, stored, target, plain, decompressor) != 0)
                result = PLAT_COMPRESSION_CORRUPT;
            at += stored;
        }
    } catch (const std::bad_alloc&) {
        // Falls through to the common end, so the decompressor is freed on this path too.
        result = PLAT_COMPRESSION_NO_MEMORY;
    }
    wimlib_free_decompressor(decompressor);
    if (result == PLAT_COMPRESSION_OK && at != size) result = PLAT_COMPRESSION_CORRUPT;  // trailing bytes
    // Drops the chunks already unpacked, so a caller never sees part of the data.
    if (result != PLAT_COMPRESSION_OK) out.clear();
    return result;
}
