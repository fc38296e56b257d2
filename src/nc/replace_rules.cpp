// REPLACE rules of the controller applied to a line (see replace_rules.h).
#include "nc/replace_rules.h"

#include <cstring>

#include "definitions/controller.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/nc_errors.h"

namespace {

constexpr uint8_t fold(uint8_t c) { return uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c); }

bool matches_at(const char* text, const ReplaceRule& r)
{
    for (int32_t i = 0; i < r.pattern_length; ++i)
        if (fold(uint8_t(text[i])) != fold(uint8_t(r.pattern[i]))) return false;
    return true;
}

// Rules grouped by the folded first character of their pattern, in file order within a group,
// rebuilt when the rule table changes (its version, or its count for rules added in place).
struct RuleBuckets {
    int32_t start[257];
    int32_t rules[CTL_REPLACE_RULE_MAX];
    int32_t count = -1;
    uint32_t version = 0;
};
RuleBuckets buckets;

void refresh_buckets()
{
    const int32_t n = replace_rule_count < CTL_REPLACE_RULE_MAX ? replace_rule_count : CTL_REPLACE_RULE_MAX;
    if (buckets.count == n && buckets.version == replace_rules_version) return;
    int32_t sizes[256] = {};
    for (int32_t i = 0; i < n; ++i)
        if (replace_rules[i].pattern_length > 0) ++sizes[fold(uint8_t(replace_rules[i].pattern[0]))];
    buckets.start[0] = 0;
    for (int32_t c = 0; c < 256; ++c) buckets.start[c + 1] = buckets.start[c] + sizes[c];
    int32_t fill[256];
    for (int32_t c = 0; c < 256; ++c) fill[c] = buckets.start[c];
    for (int32_t i = 0; i < n; ++i)
        if (replace_rules[i].pattern_length > 0) buckets.rules[fill[fold(uint8_t(replace_rules[i].pattern[0]))]++] = i;
    buckets.count = n;
    buckets.version = replace_rules_version;
}

char scratch[NC_LINE_BUFFER_SIZE];

}  // namespace

int32_t nc_apply_replace_rules(int32_t& length, char* line)
{
    if (replace_type) return nc_apply_replace_rules_first(length, line);
    if (replace_rule_count <= 0) return NC_OK;
    refresh_buckets();
    int32_t out = 0;
    int32_t p = 0;
    bool changed = false;
    while (p < length) {
        const uint8_t c = fold(uint8_t(line[p]));
        const ReplaceRule* hit = nullptr;
        for (int32_t k = buckets.start[c]; k < buckets.start[c + 1]; ++k) {
            const ReplaceRule& r = replace_rules[buckets.rules[k]];
            if (r.pattern_length <= length - p && matches_at(line + p, r)) {
                hit = &r;
                break;
            }
        }
        if (hit) {
            if (out + hit->replacement_length > NC_LINE_TEXT_MAX) return NC_ERR_LINE_TOO_LONG;
            std::memcpy(scratch + out, hit->replacement, size_t(hit->replacement_length));
            out += hit->replacement_length;
            p += hit->pattern_length;
            changed = true;
            if (p >= length) break;
        }
        // The character after a match never starts another match.
        if (out + 1 > NC_LINE_TEXT_MAX) return NC_ERR_LINE_TOO_LONG;
        scratch[out++] = line[p++];
    }
    if (!changed) return NC_OK;
    std::memcpy(line, scratch, size_t(out));
    line[out] = 0;
    length = out;
    return NC_OK;
}

int32_t nc_apply_replace_rules_first(int32_t& length, char* line)
{
    if (replace_rule_count <= 0) return NC_OK;
    refresh_buckets();
    int32_t len = length;
    std::memcpy(scratch, line, size_t(len));
    scratch[len] = 0;
    // Candidate rules: those whose first character occurs in the text, marked in a bit set and
    // visited in file order; a replacement adds the rules of the characters it brings in. The
    // positions of each folded character are chained, so a rule is compared only where its first
    // character stands.
    uint64_t candidates[(CTL_REPLACE_RULE_MAX + 63) / 64] = {};
    bool present[256] = {};
    int32_t first_at[256];
    int32_t next_at[NC_LINE_BUFFER_SIZE];
    auto chain_positions = [&]() {
        for (int32_t& f : first_at) f = -1;
        for (int32_t p = len - 1; p >= 0; --p) {
            const uint8_t c = fold(uint8_t(scratch[p]));
            next_at[p] = first_at[c];
            first_at[c] = p;
        }
    };
    // Rules up to `after` were visited already: only later ones are added.
    auto add_character = [&](uint8_t c, int32_t after) {
        c = fold(c);
        if (present[c]) return;
        present[c] = true;
        for (int32_t k = buckets.start[c]; k < buckets.start[c + 1]; ++k)
            if (buckets.rules[k] > after) candidates[buckets.rules[k] / 64] |= uint64_t(1) << (buckets.rules[k] % 64);
    };
    for (int32_t p = 0; p < len; ++p) add_character(uint8_t(scratch[p]), -1);
    chain_positions();
    for (int32_t word = 0; word < (CTL_REPLACE_RULE_MAX + 63) / 64; ++word) {
        while (candidates[word]) {
            const int32_t bit = __builtin_ctzll(candidates[word]);
            candidates[word] &= candidates[word] - 1;
            const int32_t index = word * 64 + bit;
            const ReplaceRule& r = replace_rules[index];
            for (int32_t p = first_at[fold(uint8_t(r.pattern[0]))]; p >= 0 && p + r.pattern_length <= len;
                 p = next_at[p]) {
                if (!matches_at(scratch + p, r)) continue;
                const int32_t grown = len - r.pattern_length + r.replacement_length;
                if (grown > NC_LINE_TEXT_MAX) return NC_ERR_LINE_TOO_LONG;
                std::memmove(scratch + p + r.replacement_length, scratch + p + r.pattern_length,
                             size_t(len - p - r.pattern_length + 1));
                std::memcpy(scratch + p, r.replacement, size_t(r.replacement_length));
                len = grown;
                for (int32_t k = 0; k < r.replacement_length; ++k) add_character(uint8_t(r.replacement[k]), index);
                chain_positions();
                break;
            }
        }
    }
    std::memcpy(line, scratch, size_t(len) + 1);
    length = len;
    return NC_OK;
}
