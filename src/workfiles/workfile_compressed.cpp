// Compressed work files (DMEZ, DMFZ): the test for the compressed form by its first byte and the
// file-to-file compression and decompression. Loads and saves compress and decompress in memory
// (workfile_load.cpp, workfile_save.cpp); no temporary plain file is ever made.
// Any thread; allocates the images of both files and the codec (platform compression).
#include <cstdio>

#include "platform/platform.h"
#include "platform/platform.h"
#include "platform/compression.h"
#include "platform/shell_files.h"
#include "workfiles/workfile.h"

int32_t workfile_is_compressed(const std::string& path)
{
    FILE* f = app_open_file(path, "rb");
    if (f == nullptr) return 0;
    unsigned char head[8];
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got >= 1 && head[0] == 0x0A ? 1 : 0;
}

int32_t workfile_compression_available()
{
    return 1;
}

int32_t workfile_compress_lzms(const std::string& source, const std::string& target)
{
    std::string plain, packed;
    if (workfile_read_bytes(source, plain) != 1) return -2;
    if (plat_compress_lzms(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), packed) != 1) return -2;
    return plat_write_file_atomic(target, packed) == 1 ? 1 : -2;
}

int32_t workfile_decompress_lzms(const std::string& source, const std::string& target)
{
    std::string packed, plain;
    if (workfile_read_bytes(source, packed) != 1) return -2;
    if (plat_decompress_lzms(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), plain) != 1) {
        std::printf("Cannot decompress data: %d.\n", -2);
        return -2;
    }
    return plat_write_file_atomic(target, plain) == 1 ? 1 : -2;
}
