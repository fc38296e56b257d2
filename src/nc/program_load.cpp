// Program loading and the sub-program index (see program_load.h).
#include "nc/program_load.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/nc_errors.h"
#include "nc/replace_rules.h"
#include "nc/text_line_reader.h"
#include "platform/platform.h"
#include "run/plugin_exports.h"

namespace {

// The scan starts in MAIN, where an O word opens no entry. M30 or M02 leads to AFTER, an O from
// there to INSIDE, and the closing M99 or RTS back to AFTER.
enum ScanState { MAIN, INSIDE, AFTER };

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_alnum(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

// Stops at the first character that is not a digit, so "0012(A)" gives 12 and a text without
// digits gives 0. The test inside the loop caps the value at INT32_MAX before the 64-bit sum can
// overflow.
int32_t digits_value(const char* s)
{
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > INT32_MAX) return INT32_MAX;
    }
    return int32_t(v);
}

void tell(const char* en, const char* ja)
{
    plat_show_message(0, "NC program", "NCプログラム", en, ja);
}

}  // namespace

// Adds no terminator when all n characters are letters or digits, so the byte behind them must
// already be 0; the index build clears five bytes and passes 4.
void nc_truncate_name(char* name, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (!is_alnum(name[i])) {
            name[i] = 0;
            return;
        }
    }
}

int32_t nc_lookup_subprogram_number(int32_t key)
{
    if (!subprogram_index.numbers) return -1;
    for (int32_t i = 0; i < subprogram_index.count && i < NC_SUBPROGRAM_MAX; ++i)
        if (subprogram_index.numbers[i] == key) return i;
    return -1;
}

// Entries are tried in file order, so a short name wins over a longer one behind it: with "AB"
// stored before "ABCD", the text "ABCD" finds "AB".
int32_t nc_lookup_subprogram_name(const char* text)
{
    if (!subprogram_index.osp_names) return -1;
    for (int32_t i = 0; i < subprogram_index.count && i < NC_SUBPROGRAM_MAX; ++i) {
        const char* name = subprogram_index.osp_names + i * 5;
        const int32_t n = int32_t(strnlen(name, 4));
        if (nc_text_equals_nocase(text, name, n)) return i;
    }
    return -1;
}

int32_t nc_load_and_index_program()
{
    if (reader_plugin_index >= 0) return NC_OK;
    const int64_t time = plat_file_time(nc_file_path);
    // A time of 0 never counts as a match. The failure exits further down store 0, so the next
    // call reads the file again.
    if (time != 0 && time == nc_program_file_time) return NC_OK;
    FILE* f = app_open_file(nc_file_path, "rb");
    // This exit comes before anything is changed: the text and index of the earlier load stay in
    // place.
    if (!f) return NC_ERR_NO_FILE;
    std::string folder;
    app_get_drive_and_directory(nc_file_path, folder);
    std::snprintf(nc_program_folder, sizeof nc_program_folder, "%s", folder.c_str());

    const int64_t file_size = plat_file_size(nc_file_path);
    std::vector<char> text;
    text.reserve(size_t(file_size > 0 ? file_size : 0) + 1);

    SubprogramIndex& ix = subprogram_index;
    // Without all four columns the text is still loaded, but no entry is stored and index_full
    // stays false.
    const bool indexed = ix.numbers && ix.offsets && ix.lines && ix.sizes;
    // One load fills one key column: the names with the OSP dialect and a name column, otherwise
    // the numbers.
    const bool osp_names = dialect_osp && ix.osp_names;
    ix.count = 0;
    main_program_size = 0;
    ScanState state = MAIN;
    int32_t line_counter = 1;
    int32_t entry_start = 0, entry_line = 0;
    bool index_full = false, too_long = false;
    int32_t current_size = 0;  // size of the entry at position count
    char line[NC_LINE_BUFFER_SIZE];
    const NcCommentForms forms = nc_dialect_comment_forms();

    for (;;) {
        // A long comment is stored shortened, as the line fetch reads it from a file.
        int32_t taken = 0, words_too_long = 0;
        int32_t L = nc_read_text_line_fitted(f, line, NC_LINE_TEXT_MAX, forms, taken, words_too_long);
        if (L < 0) break;
        // A line whose words do not fit is stored longer than a line may be, so that the line
        // fetch refuses it when it runs from memory.
        if (words_too_long && L < NC_LINE_BUFFER_SIZE - 1) {
            line[L++] = '\n';
            line[L] = 0;
        }
        // Adds the line's length ahead of the replacement and the line-end cut. The line with M30
        // still counts, because the state changes further down.
        if (ix.count == 0 && state == MAIN) main_program_size += L;
        if (!words_too_long && replace_rule_count > 0 && nc_apply_replace_rules(L, line) != NC_OK) {
            too_long = true;
            break;
        }
        // Drops the LF of a CR LF pair, so that the line end becomes one NUL and not two, which
        // would read as an extra empty line: "M99" with CR LF goes from 5 characters to 4.
        if (L >= 2 && line[L - 2] == '\r' && line[L - 1] == '\n') --L;
        const int32_t line_start = int32_t(text.size());
        text.insert(text.end(), line, line + L);

        // The first word of the line.
        int32_t w = 0;
        while (w < L && !(is_letter(line[w]) || line[w] == '(' || line[w] == ';' || line[w] == '\n')) ++w;
        if (w < L) {
            // A sequence number is stepped over to reach the word behind it: "N10 O100" is judged
            // by its O. An opening parenthesis stops the search, so "(M30)" does not end the main
            // program.
            if (line[w] == 'N' || line[w] == 'n') {
                ++w;
                while (w < L && !(is_letter(line[w]) || line[w] == '(' || line[w] == '\n')) ++w;
            }
            const char c = w < L ? line[w] : 0;
            const char c1 = w + 1 < L ? line[w + 1] : 0;
            const char c2 = w + 2 < L ? line[w + 2] : 0;
            if (c == 'O' && state != MAIN) {
                // The key is written at position count, but count rises only at the closing M99 or
                // RTS. An O that is never closed is therefore overwritten by the next one.
                if (indexed && ix.count < NC_SUBPROGRAM_MAX) {
                    if (osp_names) {
                        char* name = ix.osp_names + ix.count * 5;
                        std::memset(name, 0, 5);
                        // Takes up to four characters whatever they are, then cuts at the first
                        // that is no letter or digit: "OAB1 (X)" copies "AB1 " and keeps "AB1".
                        for (int32_t k = 0; k < 4 && w + 1 + k < L; ++k) name[k] = line[w + 1 + k];
                        nc_truncate_name(name, 4);
                    } else {
                        ix.numbers[ix.count] = digits_value(line + w + 1);
                    }
                }
                current_size = L;
                entry_start = line_start;
                entry_line = line_counter;
                state = INSIDE;
            } else if (c == 'M' && ((c1 == '3' && c2 == '0') || (c1 == '0' && c2 == '2'))) {
                current_size += L;
                state = AFTER;
            } else if (state == INSIDE && ((c == 'M' && c1 == '9' && c2 == '9') ||
                                           (dialect_osp && c == 'R' && c1 == 'T' && c2 == 'S'))) {
                current_size += L;
                if (indexed && ix.count < NC_SUBPROGRAM_MAX) {
                    ix.offsets[ix.count] = entry_start;
                    ix.lines[ix.count] = entry_line - 1;
                    ix.sizes[ix.count] = current_size;
                    ++ix.count;
                } else if (indexed) {
                    index_full = true;
                }
                current_size = 0;
                state = AFTER;
            } else {
                current_size += L;
            }
        }
        ++line_counter;
    }
    std::fclose(f);

    if (too_long) {
        // The scan has already overwritten index rows, so the count goes to 0 to keep the lookups
        // away from them. The earlier program text is not freed here.
        ix.count = 0;
        nc_program_file_time = 0;
        tell("A line of the NC program is too long after the REPLACE rules; the program was not loaded.",
             "REPLACE の置換後に長すぎる行があるため、NCプログラムを読み込みませんでした。");
        return NC_ERR_LINE_TOO_LONG;
    }
    // The new buffer is obtained before the old one is deleted, so a failed allocation leaves
    // nc_program_text pointing at valid memory, with an empty index.
    char* stored = new (std::nothrow) char[text.size() + 1];
    if (!stored) {
        ix.count = 0;
        nc_program_file_time = 0;
        return NC_ERR_NO_MEMORY;
    }
    // Line ends are replaced one for one, so the offsets recorded during the scan also hold in the
    // stored text.
    for (size_t i = 0; i < text.size(); ++i) stored[i] = (text[i] == '\r' || text[i] == '\n') ? 0 : text[i];
    stored[text.size()] = 0;
    delete[] nc_program_text;
    nc_program_text = stored;
    nc_program_text_size = int64_t(text.size()) + 1;
    nc_program_file_time = time;
    // The text, the first entries and the file time are already in place here. A second call for
    // the unchanged file therefore returns NC_OK and shows no message.
    if (index_full) {
        tell("The NC program holds more than 1000 sub-programs; only the first 1000 are used from memory.",
             "NCプログラムのサブプログラムが1000を超えています。先頭の1000個だけをメモリから使います。");
        return NC_ERR_INDEX_FULL;
    }
    return NC_OK;
}
