// The LZMS container and the compressed work files: header CRC vectors, byte-identical round
// trips, refusal of damaged containers, DMEZ save and load, DMFZ load, no temporary files.
#include <random>

#include "workfile_test_support.h"
#include "platform/compression.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace workfile_compressed_test {

namespace {

// Tests compression at two levels: the container functions on strings in memory, then the saving
// and loading of whole work files. The container tests go through pack and unpack; pack checks its
// own success, while unpack hands back the result code so that refusals can be compared with it.
// The work file tests act on the shared work_models[0] and work_defined, which a load may replace,
// so expected contents are built separately or read back from a plain file.
std::string pack(const std::string& plain)
{
    std::string out;
    EXPECT_EQ(plat_compress_lzms(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out), 1);
    return out;
}

int unpack(const std::string& packed, std::string& out)
{
    return plat_decompress_lzms(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out);
}

TEST(LzmsContainer, HeaderCrcVectors)
{
    struct Row {
        uint32_t size;
        uint8_t crc;
    } rows[] = {{0x800, 0xBB}, {0x40, 0x4C}, {0x1000, 0xDA}, {0x400, 0x2B}};
    for (const Row& r : rows) {
        Bytes h;
        // The 24 bytes are 4 of magic, 2 for the header length, the CRC at offset 6, the algorithm
        // at 7, 8 for the total, 4 for the chunk size and 4 zero bytes.
        h.put(uint32_t(0xC0E5510A)).put(uint16_t(24)).u8(0).u8(5).put(uint64_t(r.size)).put(r.size).put(uint32_t(0));
        ASSERT_EQ(h.s.size(), 24u);
        EXPECT_EQ(plat_container_header_crc(reinterpret_cast<const uint8_t*>(h.s.data())), r.crc) << r.size;
        // The compressor writes the same header for data of that size.
        const std::string packed = pack(std::string(r.size, 'a'));
        // The hand-built header still has 0 at offset 6, so the comparison goes around it: bytes 0
        // to 5, the CRC against the row, then bytes 7 to 23.
        EXPECT_EQ(packed.substr(0, 6), h.s.substr(0, 6));
        EXPECT_EQ(uint8_t(packed[6]), r.crc);
        EXPECT_EQ(packed.substr(7, 17), h.s.substr(7, 17));
    }
}

TEST(LzmsContainer, RoundTripIsByteIdentical)
{
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = char(rng());
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "G01 X" + std::to_string(i % 97) + " Y" + std::to_string(i % 13) + "\n";
    for (const std::string& plain : {std::string(), std::string("V"), noise, text}) {
        const std::string packed = pack(plain);
        ASSERT_GE(packed.size(), 24u);
        EXPECT_EQ(uint8_t(packed[0]), 0x0A);
        std::string back;
        ASSERT_EQ(unpack(packed, back), 1) << plain.size();
        EXPECT_EQ(back, plain);
    }
    // Text shrinks; noise is stored as it is (stored size = plain size).
    EXPECT_LT(pack(text).size(), text.size() / 4);
    // One chunk: 24 header bytes, a 4-byte stored size and the 5000 bytes themselves, 5028 in all.
    EXPECT_EQ(pack(noise).size(), 24u + 4u + noise.size());
}

TEST(LzmsContainer, DamagedContainersAreRefused)
{
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\n";
    const std::string good = pack(text);
    auto changed = [&](size_t at, uint8_t v) {
        std::string s = good;
        s[at] = char(v);
        return s;
    };
    // Total and chunk size are changed together and the CRC is renewed, so that a refusal comes
    // from the total and not from a mismatch. The old CRC is still at offset 6 during the
    // calculation, so the result must not depend on that byte.
    auto with_total = [&](uint64_t total) {
        std::string s = good;
        std::memcpy(s.data() + 8, &total, 8);
        const uint32_t chunk = uint32_t(std::min<uint64_t>(total, PLAT_CONTAINER_CHUNK_MAX));
        std::memcpy(s.data() + 16, &chunk, 4);
        s[6] = char(plat_container_header_crc(reinterpret_cast<const uint8_t*>(s.data())));
        return s;
    };
    // The first chunk's stored size is at offsets 24 to 27, low byte first: 0x7f at 27 makes it at
    // least 0x7f000000, far above the chunk. Offset 40 lies in the compressed bytes behind it.
    struct Row {
        const char* what;
        std::string image;
        int code;
    } rows[] = {
        {"wrong magic", changed(1, 0x52), PLAT_COMPRESSION_BAD_HEADER},
        {"wrong CRC", changed(6, uint8_t(good[6] ^ 1)), PLAT_COMPRESSION_BAD_HEADER},
        {"wrong algorithm", changed(7, 4), PLAT_COMPRESSION_BAD_HEADER},
        {"chunk size unlike the total", changed(16, uint8_t(good[16] + 1)), PLAT_COMPRESSION_BAD_HEADER},
        {"total of 4 GiB or more", with_total(uint64_t(1) << 32), PLAT_COMPRESSION_BAD_HEADER},
        {"stored size above the chunk", changed(24 + 3, 0x7f), PLAT_COMPRESSION_CORRUPT},
        {"damaged stream", changed(40, uint8_t(good[40] ^ 0x5a)), PLAT_COMPRESSION_CORRUPT},
        {"cut short", good.substr(0, good.size() - 1), PLAT_COMPRESSION_TRUNCATED},
        {"header cut", good.substr(0, 20), PLAT_COMPRESSION_TRUNCATED},
        {"trailing bytes", good + "x", PLAT_COMPRESSION_CORRUPT},
    };
    for (const Row& r : rows) {
        // Starts non-empty, so the check below shows that a refusal clears the output instead of
        // leaving it alone.
        std::string out = "stale";
        const int code = unpack(r.image, out);
        EXPECT_EQ(code, r.code) << r.what;
        EXPECT_TRUE(out.empty()) << r.what;
    }
    // A plain size above the caller's bound is refused before anything is decompressed.
    std::string bounded;
    // The text has 10 lines of 7 bytes, 90 of 8 and 400 of 9, so 4390 bytes against a bound of
    // 100.
    EXPECT_EQ(plat_decompress_lzms(reinterpret_cast<const uint8_t*>(good.data()), good.size(), bounded, 100),
              PLAT_COMPRESSION_TOO_LARGE);
    // A declared total of more chunks than the data could hold is refused before any output.
    std::string out;
    // A chunk needs a 4-byte size and at least one byte of data. The cut leaves room for at most
    // 59 such chunks while the header declares 60.
    EXPECT_EQ(unpack(with_total(PLAT_CONTAINER_CHUNK_MAX * 60).substr(0, 24 + 5 * 59), out),
              PLAT_COMPRESSION_TRUNCATED);
}

class CompressedWork : public WorkfileTest {};

TEST_F(CompressedWork, DmezSavesAndLoadsLikeDme)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 6);
    put_cell(w, GRID_Z, 2, 3, 12, 5.0, 4);
    put_cell(w, GRID_X, 1, 1, 6, 5.0, 5);
    ASSERT_EQ(workfile_save_current_work(path("w.dmez"), 0), 1);
    ASSERT_EQ(workfile_save_current_work(path("w.dme"), 0), 1);
    const std::string packed = read("w.dmez");
    EXPECT_EQ(workfile_is_compressed(path("w.dmez")), 1);
    EXPECT_EQ(workfile_is_compressed(path("w.dme")), 0);
    std::string plain;
    ASSERT_EQ(unpack(packed, plain), 1);
    EXPECT_EQ(plain, read("w.dme"));

    // The load below writes into work_models[0], so the same edits are repeated on a separate
    // model to compare with.
    WorkModel saved;
    make_box_work(saved, 6);
    put_cell(saved, GRID_Z, 2, 3, 12, 5.0, 4);
    put_cell(saved, GRID_X, 1, 1, 6, 5.0, 5);
    ASSERT_EQ(workfile_load_work(path("w.dmez")), 1);
    EXPECT_EQ(work_defined, 1);
    expect_same_work(saved, work_models[0]);
    work_free(saved);

    // The content decides: a compressed file named .DME loads too.
    fs::copy_file(path("w.dmez"), path("z.dme"));
    ASSERT_EQ(workfile_load_work(path("z.dme")), 1);
    // File-to-file transfer is byte-identical.
    ASSERT_EQ(workfile_decompress_lzms(path("w.dmez"), path("x.dme")), 1);
    EXPECT_EQ(read("x.dme"), read("w.dme"));
    // The new container is judged by what it unpacks to; its bytes are not compared with w.dmez.
    ASSERT_EQ(workfile_compress_lzms(path("x.dme"), path("y.dmez")), 1);
    ASSERT_EQ(workfile_decompress_lzms(path("y.dmez"), path("y.dme")), 1);
    EXPECT_EQ(read("y.dme"), read("w.dme"));
    EXPECT_FALSE(fs::exists(dir / "tmp.dme"));
}

TEST_F(CompressedWork, DmfzLoadsWithoutTemporaryFiles)
{
    Bytes b;
    b.text(std::string(16, ' '));
    const double frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (double v : frame) b.f64(v);
    // A 2 by 2 map with pitch 1.0; scale 0 selects float32 heights, and one follows for each cell.
    b.i32(2).i32(2).i32(0).f64(1.0).f64(0).f64(0).i32(0).i32(0);
    for (int k = 0; k < 4; ++k) b.f32(3.0f);
    b.i32(0).i32(0).f32(0.0f);
    write("h.dmfz", pack(b.s));
    ASSERT_EQ(workfile_load_work(path("h.dmfz")), 1);
    // Height 3 above bottom 0 at pitch 1 needs the levels 0, 1, 2 and 3.
    EXPECT_EQ(work_models[0].nz, 4);
    EXPECT_EQ(cell_of(work_models[0], GRID_Z, 3).p, (std::vector<double>{0, 3}));
    EXPECT_FALSE(fs::exists(dir / "tmp.dmf"));
    EXPECT_FALSE(fs::exists(dir / "tmp.dme"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().find("h.dmfz"), std::string::npos) << entry.path();
}

TEST_F(CompressedWork, BrokenCompressedFilesKeepTheCurrentWork)
{
    WorkModel& w = work_models[0];
    make_box_work(w, 4);
    work_defined = 1;
    ASSERT_EQ(workfile_save_current_work(path("w.dme"), 0), 1);
    fs::copy_file(path("w.dme"), path("plain.dmez"));
    // A stale plain file of the old temporary name must never be what is loaded.
    fs::copy_file(path("w.dme"), path("tmp.dme"));
    std::string packed = read("w.dme");
    packed = pack(packed);
    // Changes one byte in the middle and not in the header, so that the failure arises while
    // decompressing.
    packed[packed.size() / 2] ^= 0x33;
    write("damaged.dmez", packed);

    const struct {
        const char* name;
        const char* message;
    } rows[] = {{"plain.dmez", "Broken Data?"}, {"damaged.dmez", "decompress"}, {"missing.dmez", "cannot be read"}};
    for (const auto& r : rows) {
        // Nothing restores the work between rows, so it must survive each refusal in turn, and
        // each refusal must give exactly one message.
        const int before = plat_message_count();
        EXPECT_EQ(workfile_load_work(path(r.name)), WORKFILE_REFUSED) << r.name;
        EXPECT_EQ(plat_message_count(), before + 1) << r.name;
        EXPECT_NE(plat_last_message().find(r.message), std::string::npos) << plat_last_message();
        EXPECT_EQ(work_defined, 1) << r.name;
        EXPECT_EQ(w.nx, 4) << r.name;
    }
}

}  // namespace

}  // namespace workfile_compressed_test
