// Shared helpers of the machine file and part model tests: a clean state, a scratch folder and
// small files written into it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "run/plugin_exports.h"

namespace mtltest {

inline void reset_all() {
    plat_reset();
    def_reset_state();
    for (int32_t& m : pair_check_modes) m = 0;
    tool_base_point = 0;
    tool_base_point_given = 0;
    machine_axis_letters[0] = 'X';
    machine_axis_letters[1] = 'Y';
    machine_axis_letters[2] = 'Z';
    rotary_axis_letters[0] = rotary_axis_letters[1] = ' ';
    for (int32_t& f : rotary_code_negated) f = 0;
    rotary_axis_negated[0] = rotary_axis_negated[1] = 0;
    dialect_heidenhain = 0;
    sync_get_name_export = nullptr;
    sync_plugin_index = -1;
    machine_file_path.clear();
}

// A folder of its own under the system's temporary folder, removed at the end of the test.
class ScratchFolder {
public:
    ScratchFolder() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("zorvek_mtl_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::string p = file(name);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream out(p, std::ios::binary);
        out << text;
        return p;
    }
    std::string folder() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

struct Tri {
    double a[3], b[3], c[3];
};

// Text STL of the triangles.
inline std::string stl_text(const std::vector<Tri>& tris) {
    std::string s = "solid test\n";
    char buf[256];
    for (const Tri& t : tris) {
        s += "facet normal 0 0 1\n outer loop\n";
        for (const double* v : {t.a, t.b, t.c}) {
            std::snprintf(buf, sizeof buf, "  vertex %.6f %.6f %.6f\n", v[0], v[1], v[2]);
            s += buf;
        }
        s += " endloop\nendfacet\n";
    }
    s += "endsolid test\n";
    return s;
}

// The twelve triangles of an axis-parallel box.
inline std::vector<Tri> box(double x0, double y0, double z0, double x1, double y1, double z1) {
    double p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                      {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    std::vector<Tri> out;
    for (auto& q : quads) {
        int tri[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (auto& t : tri) {
            Tri r;
            for (int k = 0; k < 3; ++k) {
                r.a[k] = p[t[0]][k];
                r.b[k] = p[t[1]][k];
                r.c[k] = p[t[2]][k];
            }
            out.push_back(r);
        }
    }
    return out;
}

inline StlTriangle make_triangle(const Tri& t) {
    StlTriangle s{};
    for (int k = 0; k < 3; ++k) {
        s.v[3 + k] = t.a[k];
        s.v[6 + k] = t.b[k];
        s.v[9 + k] = t.c[k];
    }
    return s;
}

inline int32_t total_count(const PartMesh* meshes, int n) {
    int32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += meshes[i].count;
    return sum;
}

class MachineFileTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }

    // Writes the machine file text and reads it with argument 1.
    void read(const std::string& text, const std::string& name = "machine.mtl") {
        machine_file_path = scratch.write(name, text);
        mtl_read_machine_file(1);
    }

    ScratchFolder scratch;
};

}  // namespace mtltest
