// Part model lines of the machine file: model file names and offsets of the machine's parts.
#include <cstring>

#include "definitions/machine_file.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "platform/shell_files.h"

std::string basic_model_names[PART_MODEL_LIST_MAX];
int32_t basic_model_count = 0;
double basic_model_offset[3] = {0, 0, 0};
std::string vice_model_names[PART_MODEL_LIST_MAX];
int32_t vice_model_count = 0;
double vice_model_offsets[PART_MODEL_LIST_MAX][3] = {};
int32_t vice_offset_count = 0;
int32_t vice_chosen_by_user = 0;

std::string table_model_name, table1_model_name, table2_model_name;
std::string table_x_model_name, table_y_model_name, table_z_model_name;
std::string head_model_name, head1_model_name, head2_model_name;
std::string head_x_model_name, head_y_model_name, head_z_model_name;
std::string head_xy_model_name, head_yz_model_name, head_zx_model_name;

double table_model_offset[3], table1_model_offset[3], table2_model_offset[3];
double table_x_model_offset[3], table_y_model_offset[3], table_z_model_offset[3];
double head_model_offset[3], head1_model_offset[3], head2_model_offset[3];
double head_x_model_offset[3], head_y_model_offset[3], head_z_model_offset[3];
double head_xy_model_offset[3], head_yz_model_offset[3], head_zx_model_offset[3];

namespace {

struct OffsetKey {
    const char* key;
    double* offset;
};
struct NameKey {
    const char* key;
    std::string* name;
};

// Offset keys are tested before name keys, so that an offset line is never taken for a name line.
const OffsetKey kOffsetKeys[] = {
    {"BASIC MODEL OFFSET", basic_model_offset},
    {"VICE MODEL OFFSET", nullptr},
    {"TABLE MODEL OFFSET", table_model_offset},
    {"TABLE(X) MODEL OFFSET", table_x_model_offset},
    {"TABLE(Y) MODEL OFFSET", table_y_model_offset},
    {"TABLE(Z) MODEL OFFSET", table_z_model_offset},
    {"TABLE1 MODEL OFFSET", table1_model_offset},
    {"TABLE2 MODEL OFFSET", table2_model_offset},
    {"HEAD MODEL OFFSET", head_model_offset},
    {"HEAD(XYZ) MODEL OFFSET", head_model_offset},
    {"HEAD(X) MODEL OFFSET", head_x_model_offset},
    {"HEAD(Y) MODEL OFFSET", head_y_model_offset},
    {"HEAD(Z) MODEL OFFSET", head_z_model_offset},
    {"HEAD(XY) MODEL OFFSET", head_xy_model_offset},
    {"HEAD(YX) MODEL OFFSET", head_xy_model_offset},
    {"HEAD(YZ) MODEL OFFSET", head_yz_model_offset},
    {"HEAD(ZY) MODEL OFFSET", head_yz_model_offset},
    {"HEAD(ZX) MODEL OFFSET", head_zx_model_offset},
    {"HEAD(XZ) MODEL OFFSET", head_zx_model_offset},
    {"HEAD1 MODEL OFFSET", head1_model_offset},
    {"HEAD2 MODEL OFFSET", head2_model_offset},
};

const NameKey kNameKeys[] = {
    {"BASIC MODEL", nullptr},
    {"VICE MODEL", nullptr},
    {"TABLE MODEL", &table_model_name},
    {"TABLE(X) MODEL", &table_x_model_name},
    {"TABLE(Y) MODEL", &table_y_model_name},
    {"TABLE(Z) MODEL", &table_z_model_name},
    {"TABLE1 MODEL", &table1_model_name},
    {"TABLE2 MODEL", &table2_model_name},
    {"HEAD MODEL", &head_model_name},
    {"HEAD(XYZ) MODEL", &head_model_name},
    {"HEAD(X) MODEL", &head_x_model_name},
    {"HEAD(Y) MODEL", &head_y_model_name},
    {"HEAD(Z) MODEL", &head_z_model_name},
    {"HEAD(XY) MODEL", &head_xy_model_name},
    {"HEAD(YX) MODEL", &head_xy_model_name},
    {"HEAD(YZ) MODEL", &head_yz_model_name},
    {"HEAD(ZY) MODEL", &head_yz_model_name},
    {"HEAD(ZX) MODEL", &head_zx_model_name},
    {"HEAD(XZ) MODEL", &head_zx_model_name},
    {"HEAD1 MODEL", &head1_model_name},
    {"HEAD2 MODEL", &head2_model_name},
};

bool starts_with_key(const char* line, const char* key) {
    return mtl_prefix_matches(line, key);
}

// Position after the key with the one character that follows it passed over (never the terminator).
int32_t position_after_key(const char* line, const char* key) {
    int32_t pos = static_cast<int32_t>(std::strlen(key));
    if (line[pos] != '\0') ++pos;
    return pos;
}

void read_offset(const char* line, int32_t pos, double out[3]) {
    cfg_scan_double(pos, line, out[0]);
    cfg_scan_double_after_comma(pos, line, out[1]);
    cfg_scan_double_after_comma(pos, line, out[2]);
}

void report_table_full(const char* what_en, const char* what_ja, const char* line) {
    std::string en = std::string("Machine file: more than 5 ") + what_en + " lines; this one is ignored:\n" + line;
    std::string ja = std::string("マシンファイル: ") + what_ja + "の行が5つを超えています。この行は無視します:\n" + line;
    plat_show_message(PLAT_MESSAGE_WARNING, "Machine file", "マシンファイル", en.c_str(), ja.c_str());
}

// The model name of a name line: the rest of the line without its line end. Returns false (after
// telling the user) for a name too long to keep.
bool read_model_name(const char* line, const char* key, std::string& name) {
    int32_t pos = position_after_key(line, key);
    cfg_skip_blanks_and_equals(pos, line);
    size_t end = std::strcspn(line + pos, "\n");
    if (end > 0 && line[pos + end - 1] == '\r') --end;  // files written with CR LF line ends
    name.assign(line + pos, end);
    if (name.size() > PART_MODEL_NAME_MAX) {
        std::string en = "Machine file: the model file name is longer than 255 characters and is ignored:\n" + name;
        std::string ja = "マシンファイル: モデルファイル名が255文字を超えているため無視します:\n" + name;
        plat_show_message(PLAT_MESSAGE_WARNING, "Machine file", "マシンファイル", en.c_str(), ja.c_str());
        name.clear();
        return false;
    }
    return true;
}

bool is_absolute(const std::string& name) {
    return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

// The model file as written when it opens; otherwise, for a relative name, the same name in the
// machine file's folder when that opens. Reports a file that opens nowhere and returns false.
bool locate_model_file(std::string& name, const std::string& machine_folder) {
    if (!is_absolute(name) && !machine_folder.empty()) {
        if (FILE* f = app_open_file(name, "r")) {
            std::fclose(f);
            return true;
        }
        std::string in_folder = machine_folder + name;
        if (FILE* f = app_open_file(in_folder, "r")) {
            std::fclose(f);
            name = in_folder;
            return true;
        }
    }
    return part_check_model_file(name) == 1;
}

}  // namespace

int32_t mtl_read_part_model_line(const char* line, const std::string& machine_folder) {
    for (const OffsetKey& k : kOffsetKeys) {
        if (!starts_with_key(line, k.key)) continue;
        int32_t pos = position_after_key(line, k.key);
        if (k.offset != nullptr) {
            read_offset(line, pos, k.offset);
        } else if (vice_offset_count < PART_MODEL_LIST_MAX) {
            read_offset(line, pos, vice_model_offsets[vice_offset_count]);
            ++vice_offset_count;
        } else {
            report_table_full("VICE MODEL OFFSET", "VICE MODEL OFFSET", line);
        }
        return 1;
    }
    for (const NameKey& k : kNameKeys) {
        if (!starts_with_key(line, k.key)) continue;
        std::string name;
        if (k.name == nullptr) {
            // A list entry: basic models or vices, five at most.
            bool basic = (std::strcmp(k.key, "BASIC MODEL") == 0);
            int32_t& count = basic ? basic_model_count : vice_model_count;
            std::string* names = basic ? basic_model_names : vice_model_names;
            if (count >= PART_MODEL_LIST_MAX) {
                report_table_full(k.key, k.key, line);
                return 1;
            }
            if (!read_model_name(line, k.key, name) || name.empty()) return 1;
            if (locate_model_file(name, machine_folder)) {
                names[count] = name;
                ++count;
            }
            return 1;
        }
        k.name->clear();
        if (!read_model_name(line, k.key, name) || name.empty()) return 1;
        if (locate_model_file(name, machine_folder)) *k.name = name;
        return 1;
    }
    return 0;
}

void mtl_finish_vice_offsets() {
    if (vice_offset_count <= 0 || vice_model_count <= vice_offset_count) return;
    const double* last = vice_model_offsets[vice_offset_count - 1];
    for (int32_t i = vice_offset_count; i < vice_model_count && i < PART_MODEL_LIST_MAX; ++i)
        for (int k = 0; k < 3; ++k) vice_model_offsets[i][k] = last[k];
}
