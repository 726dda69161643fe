// The content-line interpreter: what the section walk hands every content line to, in the
// counting pass and in the storing pass, and the typing of the MODEL words after both passes.
//
// A content line's branch tells the passes apart by whether the field-name list (for COMBINE
// lines: the table combinations) it fills is allocated yet; no pass number is passed.
#pragma once

#include <cstdint>
#include <string>

#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx {

// The shared line buffer (5000 characters) holding the logical line being worked on.
extern std::string chrline;

// Interprets content line iline, held in origline (its first word lower-cased when that word
// is a keyword), of the section whose keyword code is prevcmd (nowcmd is the same code).
// Counts in the counting pass, stores and checks in the storing pass; every error stops the
// run with the input-error report.
void addlineactions(const qvlinstrfile& instrfile, const std::string& origline, std::int32_t nowcmd,
                    std::int32_t iline, const arguments& qvlarg, std::int32_t prevcmd);

// After both passes: gives every MODEL word that names a data field its term kind and field
// index in qvlarg, and lists the real fields used as plain covariables in covname.
void cmdsetnames(const qvlinstrfile& instrfile, std::int32_t cmd, arguments& qvlarg);

}  // namespace tvx
