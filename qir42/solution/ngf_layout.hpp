// The records of the numerical Green's function file shared by its writer and reader:
// the header record, the storage-plan record and the sizes every record must have.
#pragma once

#include <cstdint>
#include <string>

#include "qir42/common/fixed_text.hpp"

namespace qir42::ngf {

constexpr std::int64_t kRecordLimit = 2147483647;  // the 4-byte length of a record
constexpr std::int64_t kComplexBytes = 16;
constexpr int kCommentBytes = 5 * 78;

#pragma pack(push, 1)
struct header_record {
    std::int32_t n, np, m, mp;
    double frequency;
    std::int32_t ipsym, ground_flag, ground_type, radial_count;
    double epsr, sigma, epsr_upper, sigma_upper;
    double radial_length, radial_radius;
    std::int32_t nload, nins, comments;
};
struct plan_record {
    std::int32_t icase, file_blocks, cols_per_block, cols_last_block;
    std::int32_t sect_blocks, sect_cols_per_block, sect_cols_last_block;
};
#pragma pack(pop)
static_assert(sizeof(header_record) == 100);
static_assert(sizeof(plan_record) == 28);

// Matrix records of a plan: how many and how many complex numbers each.
struct matrix_records {
    std::int64_t count = 0, numbers = 0;
};
matrix_records matrix_layout(const plan_record& p, std::int64_t q, std::int64_t neq);

// The file name of a WG or GF card: the text cut or padded to 80, "NGFD.QIR" when blank.
fixed_text<80> file_name(const std::string& text);

}  // namespace qir42::ngf
