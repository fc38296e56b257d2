// libFuzzer harness of the compressed work-file reader: any bytes as an LZMS container,
// decompressed in memory and loaded through the load command as a DMEZ and as a DMFZ file.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/compressed/.
#include <string>

#include "workfile_fuzz_support.h"
#include "platform/compression.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    workfile_fuzz_reset();
    std::string plain;
    plat_decompress_lzms(data, size, plain, uint64_t(1) << 24);
    workfile_load_work(workfile_fuzz_file(".dmez", data, size));
    workfile_load_work(workfile_fuzz_file(".dmfz", data, size));
    work_model_reset();
    return 0;
}
