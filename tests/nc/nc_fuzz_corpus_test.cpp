// Replays the seed corpus of the NC program fuzz harness: every input must run through loading,
// fetch and parse without a fault (the sanitizer build checks the memory accesses).
#include "../fuzz/fuzz_nc_program.cpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

TEST(NcFuzzCorpus, EverySeedRunsThrough)
{
    const std::filesystem::path corpus =
        std::filesystem::path(ZORVEK_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "nc_program";
    int32_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++inputs;
    }
    EXPECT_GE(inputs, 5);
    ctl_reset();
    nc_reset_state();
}
