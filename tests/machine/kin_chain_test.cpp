// The forward kinematics against an independent model of the machine: the rotary chain built as
// explicit 4x4 homogeneous transforms from the pivots and the axis directions written in a machine
// file. The machines are read by the machine file reader, so that the derivation of inclined and
// tilted axes and of the pivots is checked together with the formulas that use them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "../definitions/machine_file_test_support.h"
#include "kin_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"

namespace kin_chain_test {

namespace {

using kintest::kDeg;

struct M4 {
    double m[4][4];
};

M4 identity4() {
    M4 r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0;
    return r;
}

M4 translation(double x, double y, double z) {
    M4 r = identity4();
    r.m[0][3] = x;
    r.m[1][3] = y;
    r.m[2][3] = z;
    return r;
}

M4 translation(const double v[3], double scale = 1.0) {
    return translation(scale * v[0], scale * v[1], scale * v[2]);
}

// Right-handed turn by theta (radians) about the unit axis u through the origin.
M4 rotation(const double u[3], double theta) {
    const double c = std::cos(theta), s = std::sin(theta), t = 1.0 - c;
    const double x = u[0], y = u[1], z = u[2];
    M4 r = identity4();
    r.m[0][0] = t * x * x + c;
    r.m[0][1] = t * x * y - s * z;
    r.m[0][2] = t * x * z + s * y;
    r.m[1][0] = t * x * y + s * z;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z - s * x;
    r.m[2][0] = t * x * z - s * y;
    r.m[2][1] = t * y * z + s * x;
    r.m[2][2] = t * z * z + c;
    return r;
}

M4 operator*(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Turn about the line through the pivot with direction u.
M4 turn_about(const double pivot[3], const double u[3], double theta) {
    return translation(pivot) * rotation(u, theta) * translation(pivot, -1.0);
}

void apply_point(const M4& a, const double p[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a.m[i][0] * p[0] + a.m[i][1] * p[1] + a.m[i][2] * p[2] + a.m[i][3];
}

void apply_vector(const M4& a, const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a.m[i][0] * v[0] + a.m[i][1] * v[1] + a.m[i][2] * v[2];
}

void unit(int index, double u[3]) {
    u[0] = u[1] = u[2] = 0.0;
    u[index] = 1.0;
}

// One machine: the file text and, written out independently, what the text means.
struct ChainCase {
    const char* name;
    const char* text;
    int type;
    int index[2];          // 0 A, 1 B, 2 C
    double direction[2][3];  // axis direction as meant by the file (need not be unit)
    int sign[2];
    double hp[3], ho[3], tp[3], to[3];
    double tool_direction[3];  // the tool direction at zero angles (angle head on TABLE only)
};

const double kS30 = 0.5, kC30 = 0.86602540378443865;
const double kS45 = 0.70710678118654752;

const ChainCase kCases[] = {
    {"head C-B", "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = B\n"
                 "HEAD POSITION = 5, -3, 200\nHEAD OFFSET = 10, 4, 150\n",
     ROTARY_HEAD, {2, 1}, {{0, 0, 1}, {0, 1, 0}}, {1, 1},
     {5, -3, 200}, {10, 4, 150}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    {"head C-A reversed A", "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = A\n"
                            "HEAD POSITION = 0, 20, 180\nHEAD OFFSET = -7, 0, 90\n",
     ROTARY_HEAD, {2, 0}, {{0, 0, 1}, {1, 0, 0}}, {1, -1},
     {0, 20, 180}, {-7, 0, 90}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    // A 30 degree inclined A axis leans toward +Y.
    {"head C, inclined A", "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = A\nAXIS2 ANGLE = 30\n"
                           "HEAD POSITION = 2, 3, 160\nHEAD OFFSET = 0, 0, 40\n",
     ROTARY_HEAD, {2, 0}, {{0, 0, 1}, {kC30, kS30, 0}}, {1, 1},
     {2, 3, 160}, {0, 0, 40}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    // A nutating head: the outer C axis inclined 45 degrees toward +X, the inner B axis plain.
    {"head inclined C, B", "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = B\nAXIS1 ANGLE = 45\n"
                           "HEAD POSITION = 0, 0, 120\nHEAD OFFSET = 30, 0, 60\n",
     ROTARY_HEAD, {2, 1}, {{kS45, 0, kS45}, {0, 1, 0}}, {1, 1},
     {0, 0, 120}, {30, 0, 60}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    {"head C, tilted B", "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = B\n"
                         "AXIS2 VECTOR = 0.3, 1, 0.6\nHEAD POSITION = 1, 2, 150\nHEAD OFFSET = 0, -5, 70\n",
     ROTARY_HEAD, {2, 1}, {{0, 0, 1}, {0.3, 1, 0.6}}, {-1, 1},
     {1, 2, 150}, {0, -5, 70}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    {"head tilted A, C", "ROTARY TYPE = HEAD\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n"
                         "AXIS1 VECTOR = -0.8, 0.5, 0.4\nHEAD POSITION = 0, 0, 100\nHEAD OFFSET = 0, 25, 0\n",
     ROTARY_HEAD, {0, 2}, {{-0.8, 0.5, 0.4}, {0, 0, 1}}, {1, 1},
     {0, 0, 100}, {0, 25, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    {"table A-C", "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n"
                  "TABLE POSITION = 10, 20, -30\nTABLE OFFSET = 4, 5, -15\n",
     ROTARY_TABLE, {0, 2}, {{1, 0, 0}, {0, 0, 1}}, {1, 1},
     {0, 0, 0}, {0, 0, 0}, {10, 20, -30}, {4, 5, -15}, {0, 0, 1}},
    {"table B-C reversed", "ROTARY TYPE = TABLE\nROTARY AXIS1 = B\nROTARY AXIS2 = C\n"
                           "TABLE POSITION = -5, 7, -40\nTABLE OFFSET = 3, 0, 2\n",
     ROTARY_TABLE, {1, 2}, {{0, 1, 0}, {0, 0, 1}}, {-1, -1},
     {0, 0, 0}, {0, 0, 0}, {-5, 7, -40}, {3, 0, 2}, {0, 0, 1}},
    // A 45 degree inclined B axis leans toward +Z.
    {"table inclined B, C", "ROTARY TYPE = TABLE\nROTARY AXIS1 = B\nROTARY AXIS2 = C\nAXIS1 ANGLE = 45\n"
                            "TABLE POSITION = 5, 5, -20\nTABLE OFFSET = 1, 2, 3\n",
     ROTARY_TABLE, {1, 2}, {{0, kS45, kS45}, {0, 0, 1}}, {1, 1},
     {0, 0, 0}, {0, 0, 0}, {5, 5, -20}, {1, 2, 3}, {0, 0, 1}},
    {"table tilted A, C", "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n"
                          "AXIS1 VECTOR = 0.6, -0.7, 0.3\nTABLE POSITION = 0, 30, -60\nTABLE OFFSET = 0, -4, 9\n",
     ROTARY_TABLE, {0, 2}, {{0.6, -0.7, 0.3}, {0, 0, 1}}, {1, -1},
     {0, 0, 0}, {0, 0, 0}, {0, 30, -60}, {0, -4, 9}, {0, 0, 1}},
    {"table tilted B, A", "ROTARY TYPE = TABLE\nROTARY AXIS1 = B\nROTARY AXIS2 = A\n"
                          "AXIS1 VECTOR = -0.4, -1, -0.2\nTABLE POSITION = 8, 0, -25\nTABLE OFFSET = 0, 6, 11\n",
     ROTARY_TABLE, {1, 0}, {{-0.4, -1, -0.2}, {1, 0, 0}}, {1, 1},
     {0, 0, 0}, {0, 0, 0}, {8, 0, -25}, {0, 6, 11}, {0, 0, 1}},
    // An angle head of B 90: the tool points along +X.
    {"table A-C with angle head", "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\nANGLE HEAD(B) 90\n"
                                  "TABLE POSITION = 10, 0, -30\nTABLE OFFSET = 0, 5, 0\n",
     ROTARY_TABLE, {0, 2}, {{1, 0, 0}, {0, 0, 1}}, {1, 1},
     {0, 0, 0}, {0, 0, 0}, {10, 0, -30}, {0, 5, 0}, {1, 0, 0}},
    {"mix B head, C table", "ROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\n"
                            "HEAD POSITION = 0, 4, 160\nTABLE POSITION = 25, -10, 0\n",
     ROTARY_MIX, {1, 2}, {{0, 1, 0}, {0, 0, 1}}, {1, 1},
     {0, 4, 160}, {0, 0, 0}, {25, -10, 0}, {0, 0, 0}, {0, 0, 1}},
    {"mix inclined A head, B table", "ROTARY TYPE = MIX\nROTARY AXIS1 = A\nROTARY AXIS2 = B\nAXIS1 ANGLE = 30\n"
                                     "HEAD POSITION = 5, 0, 140\nTABLE POSITION = 0, 12, -8\n",
     ROTARY_MIX, {0, 1}, {{kC30, kS30, 0}, {0, 1, 0}}, {-1, 1},
     {5, 0, 140}, {0, 0, 0}, {0, 12, -8}, {0, 0, 0}, {0, 0, 1}},
    {"mix tilted B head, C table", "ROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\n"
                                   "AXIS1 VECTOR = 0.5, 2, 1\nHEAD POSITION = 0, 3, 130\nTABLE POSITION = -20, 4, 0\n",
     ROTARY_MIX, {1, 2}, {{0.5, 2, 1}, {0, 0, 1}}, {1, -1},
     {0, 3, 130}, {0, 0, 0}, {-20, 4, 0}, {0, 0, 0}, {0, 0, 1}},
};

class KinChain : public mtltest::MachineFileTest {
protected:
    void SetUp() override {
        kintest::reset_all();
        mtltest::MachineFileTest::SetUp();
    }
    void TearDown() override {
        mtltest::MachineFileTest::TearDown();
        kintest::reset_all();
    }

    void load(const ChainCase& c) {
        read(c.text);
        ASSERT_EQ(machine_file_loaded, 1) << c.name;
        rotary_axis_signs[0] = static_cast<int8_t>(c.sign[0]);
        rotary_axis_signs[1] = static_cast<int8_t>(c.sign[1]);
        machine_axis_count = 5;
    }
};

// Tip and axis of the independent model for the machine position m and tool length L.
void model_tip(const ChainCase& c, const AxisPosition& m, double L, double tip[3], double axis[3]) {
    double u1[3], u2[3];
    for (int k = 0; k < 2; ++k) {
        const double* d = c.direction[k];
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double* u = k == 0 ? u1 : u2;
        for (int i = 0; i < 3; ++i) u[i] = d[i] / len;
    }
    const double t1 = c.sign[0] * m[3] * kDeg, t2 = c.sign[1] * m[4] * kDeg;
    const double gauge[3] = {m[0], m[1], m[2]};
    M4 chain;
    double tool_point[3];  // where the tip lies in the frame the chain starts from
    if (c.type == ROTARY_HEAD) {
        // The tool hangs on the second (inner) axis, which is carried by the first (outer) axis;
        // the head moves with the linear axes. Pivots are given from the gauge point.
        double pivot1[3], pivot2[3];
        for (int i = 0; i < 3; ++i) {
            pivot2[i] = c.hp[i];
            pivot1[i] = c.hp[i] + c.ho[i];
        }
        chain = translation(gauge) * turn_about(pivot1, u1, t1) * turn_about(pivot2, u2, t2);
        tool_point[0] = tool_point[1] = 0.0;
        tool_point[2] = -L;
    } else if (c.type == ROTARY_TABLE) {
        // The work frame is the machine frame turned by the first table axis about its pivot and
        // then by the second (plain) axis about its centre, which sits at the table offset from
        // the first pivot.
        double centre2[3], plain2[3];
        for (int i = 0; i < 3; ++i) centre2[i] = c.tp[i] + c.to[i];
        unit(c.index[1], plain2);
        chain = turn_about(centre2, plain2, t2) * turn_about(c.tp, u1, t1);
        for (int i = 0; i < 3; ++i) tool_point[i] = gauge[i] - L * c.tool_direction[i];
    } else {
        // The head axis turns the tool about its pivot (given from the gauge point); the work
        // frame is the machine frame turned by the plain table axis about the table pivot.
        double plain2[3];
        unit(c.index[1], plain2);
        chain = turn_about(c.tp, plain2, t2) * translation(gauge) * turn_about(c.hp, u1, t1);
        tool_point[0] = tool_point[1] = 0.0;
        tool_point[2] = -L;
    }
    apply_point(chain, tool_point, tip);
    apply_vector(chain, c.tool_direction, axis);
}

}  // namespace

TEST_F(KinChain, ForwardKinematicsMatchesTheTransformChainOfTheMachineFile) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> lin(-400, 400), rot(-370, 370);
    for (const ChainCase& c : kCases) {
        load(c);
        // The reader derives the unit axis direction that the file means.
        for (int k = 0; k < 2; ++k) {
            const double* d = c.direction[k];
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const double* got = k == 0 ? rotary_axis1_direction : rotary_axis2_direction;
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], d[i] / len, 1e-12) << c.name << " axis " << k;
        }
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(base_tool_direction[i], c.tool_direction[i], 1e-15) << c.name;
        const double L = 87.5;
        tool_gauge_length = L;
        for (int trial = 0; trial < 200; ++trial) {
            AxisPosition m{{lin(rng), lin(rng), lin(rng), rot(rng), rot(rng)}};
            if (trial < 9) {  // right angles through the exact table
                m[3] = 90.0 * (trial % 3 - 1);
                m[4] = 90.0 * (trial / 3 - 1);
            }
            double tip[3], axis[3], want_tip[3], want_axis[3];
            kin_tool_tip_from_machine_axes(m, tip, axis);
            model_tip(c, m, L, want_tip, want_axis);
            for (int i = 0; i < 3; ++i) {
                ASSERT_NEAR(tip[i], want_tip[i], 1e-9) << c.name << " trial " << trial << " component " << i;
                ASSERT_NEAR(axis[i], want_axis[i], 1e-9) << c.name << " trial " << trial << " component " << i;
            }
            double back[3];
            kin_machine_axes_from_tool_tip(want_tip, m[3], m[4], back);
            for (int i = 0; i < 3; ++i) ASSERT_NEAR(back[i], m[i], 1e-9) << c.name << " trial " << trial;
        }
    }
}

// The five-axis sample machines put the tool where their pivots say, worked out by hand.
TEST_F(KinChain, SampleMachinesPlaceTheToolWhereTheirPivotsSay) {
    struct SampleCase {
        const char* file;
        AxisPosition m;
        double tip[3], axis[3];
    };
    const SampleCase samples[] = {
        // C/B head, B pivot 200 above the gauge point, C pivot 150 above that; tool 100. B 90 swings
        // the tool to -X at the B pivot's height, C 90 then turns it to -Y.
        {"head_5axis.mtl", {{0, 0, 0, 0, 90}}, {-300, 0, 200}, {1, 0, 0}},
        {"head_5axis.mtl", {{10, 20, 30, 90, 90}}, {10, -280, 230}, {0, 1, 0}},
        {"head_5axis.mtl", {{10, 20, 30, 0, -90}}, {310, 20, 230}, {-1, 0, 0}},
        // B head pivot 180 above the gauge point, C table about the origin; tool 100.
        {"mix_5axis.mtl", {{0, 0, 0, 90, 0}}, {-280, 0, 180}, {1, 0, 0}},
        {"mix_5axis.mtl", {{0, 0, 0, 90, 90}}, {0, -280, 180}, {0, 1, 0}},
        {"mix_5axis.mtl", {{50, 0, 0, 0, 90}}, {0, 50, -100}, {0, 0, 1}},
        // A/C trunnion: A pivot at Z -340, C centre 40 above it on the round table's top at machine
        // Z -300 (machine Z0 is the home); tool 100. The tip at the C centre seen from a table turned
        // A 90 lies 40 toward -Y of the A pivot.
        {"table_5axis.mtl", {{0, 0, -200, 90, 0}}, {0, -40, -340}, {0, -1, 0}},
        {"table_5axis.mtl", {{30, 0, -200, 0, 90}}, {0, 30, -300}, {0, 0, 1}},
        {"table_5axis.mtl", {{0, 0, -200, 90, 90}}, {40, 0, -340}, {1, 0, 0}},
    };
    for (const SampleCase& s : samples) {
        mtltest::reset_all();
        kintest::reset_all();
        mtltest::reset_all();
        machine_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/" + s.file;
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1) << s.file;
        machine_axis_count = 5;
        tool_gauge_length = 100.0;
        double tip[3], axis[3];
        kin_tool_tip_from_machine_axes(s.m, tip, axis);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(tip[i], s.tip[i], 1e-9) << s.file << " A/B " << s.m[3] << ", " << s.m[4] << " component " << i;
            EXPECT_NEAR(axis[i], s.axis[i], 1e-12) << s.file << " component " << i;
        }
    }
}

// The tool direction of the machine file is a direction: its length does not scale the tool, and a
// zero vector leaves the spindle direction.
TEST_F(KinChain, ToolDirectionOfAnyLengthPutsTheTipOneToolLengthAway) {
    read("ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\nTOOL DIRECTION = 0, -3, 3\n");
    machine_axis_count = 5;
    tool_gauge_length = 100.0;
    const double h = std::sqrt(0.5);
    EXPECT_EQ(angle_head_active, 1);
    EXPECT_NEAR(base_tool_direction[0], 0.0, 1e-15);
    EXPECT_NEAR(base_tool_direction[1], -h, 1e-15);
    EXPECT_NEAR(base_tool_direction[2], h, 1e-15);
    double tip[3], axis[3];
    kin_tool_tip_from_machine_axes(AxisPosition{{10, 20, 30, 0, 0}}, tip, axis);
    EXPECT_NEAR(tip[0], 10.0, 1e-12);
    EXPECT_NEAR(tip[1], 20.0 + 100.0 * h, 1e-12);
    EXPECT_NEAR(tip[2], 30.0 - 100.0 * h, 1e-12);
    EXPECT_NEAR(std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]), 1.0, 1e-15);
    // The angle head angles describe the same direction: A 45 tilts the tool toward -Y.
    EXPECT_NEAR(angle_head_angles[0], 45.0, 1e-12);

    read("ROTARY TYPE = TABLE\nTOOL DIRECTION = 0, 0, 2.5\n");
    EXPECT_EQ(angle_head_active, 0);
    EXPECT_EQ(base_tool_direction[2], 1.0);

    read("ROTARY TYPE = TABLE\nTOOL DIRECTION = 0, 0, 0\n");
    EXPECT_EQ(angle_head_active, 0);
    EXPECT_EQ(base_tool_direction[0], 0.0);
    EXPECT_EQ(base_tool_direction[1], 0.0);
    EXPECT_EQ(base_tool_direction[2], 1.0);
}

}  // namespace kin_chain_test
