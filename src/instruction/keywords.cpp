// The keyword vocabulary; see keywords.h.
#include "instruction/keywords.h"

#include <array>

#include "platform/textfmt.h"

namespace tvx {

namespace {

// The keywords by code; "" marks a code without a keyword (and the unused element 0). Keep in
// step with the kw_* constants of keywords.h: later steps test these codes by number.
constexpr std::array<std::string_view, ncodes + 1> keywordtable = {
    /*   0 */ "",
    /*   1 */ "reg", "title", "traits", "traitgroup", "sorted",
    /*   6 */ "fixran", "model", "withinblockorder", "random", "pedigree",
    /*  11 */ "regress", "combine", "cvrtable", "parallel", "relationships",
    /*  16 */ "var", "missvar", "scale", "tmpdir", "noransol",
    /*  21 */ "restart", "precon", "ncomblk", "pedfile", "datafile",
    /*  26 */ "parfile", "integer", "real", "text", "binary",
    /*  31 */ "resfile", "missing", "maxit", "bl", "resvarclass",
    /*  36 */ "regfile", "cindex", "datasort", "regparfile", "skip",
    /*  41 */ "sort", "groups", "block", "g", "cvmatrix",
    /*  46 */ "giv", "and", "sparse", "end", "baseanimalszero",
    /*  51 */ "stopcrit", "solving", "reliability", "weight", "ehat",
    /*  56 */ "yhat", "maxnonz", "ermfile", "construct", "method",
    /*  61 */ "ermpedfile", "alfreq", "crossbred", "alleles", "lambda",
    /*  66 */ "dense", "nmark", "maf", "snpfile", "snpparfile",
    /*  71 */ "center", "noimpute", "misscomb", "missperloc", "regtype",
    /*  76 */ "idcol", "startcov", "lastcov", "snp", "predict",
    /*  81 */ "breeds_unrelated", "alpha", "omega", "beta", "store_ginv",
    /*  86 */ "use_ginv", "dyd", "yielddev", "idd", "slash",
    /*  91 */ "cvrind", "cvrnum", "cvr", "cvrmake", "cvrmin",
    /*  96 */ "cvrmax", "traitebv", "calcsnpvar", "inclnongeno", "useold",
    /* 101 */ "noprune", "validsnp", "mingenfreq", "inbrfile", "singlestep",
    /* 106 */ "calcinbr", "inbrcol", "keeptmp", "nocheck", "impfile",
    /* 111 */ "impcol", "impidcol", "usebending", "asis", "noorig",
    /* 116 */ "withinbl", "acrossbl", "ggcov", "makeggcov", "nopedig",
    /* 121 */ "dhfile", "dhmake", "dhcol", "backsolve", "dhid",
    /* 126 */ "numproc", "apycorelis", "apycoreran", "apy_a22", "apy",
    /* 131 */ "decimals", "varmodel", "hetcor", "vartrait", "dhglm",
    /* 136 */ "peekevery", "peekfirst", "nopeek", "peekkeep", "apypca",
    /* 141 */ "zerog", "sameorder", "gbsortsnp", "stats", "informative",
    /* 146 */ "form_ijv", "threshold", "thrmaxpcg", "thrmaxit", "thrmethod",
    /* 151 */ "thrfixed", "convertcat", "noqp_g", "selindex", "minmax",
    /* 156 */ "gfromdisk", "inaggregate", "metafounders", "plink", "makeplink",
    /* 161 */ "yostra", "ysmetafounders", "yssolver", "yscriterion", "yssnpmodel",
    /* 166 */ "ysggrandom", "ysstartval", "yssnp", "ysreg", "ncvrtables",
    /* 171 */ "cvrsinglecov", "cvrindex", "ysqpfile", "ysckmu", "ysnokt",
    /* 176 */ "", "", "", "", "",
    /* 181 */ "filter", "makejcov", "jcov", "bygroup", "ta",
    /* 186 */ "", "", "noscale", "noreg", "ysnostvfile",
    /* 191 */ "norelg", "approx1", "approx2", "form_tri", "tessivondra",
    /* 196 */ "", "", "", "", "",
};

// The section names by section number; "" marks an empty number. Numbers 26..200 hold none.
constexpr std::array<std::string_view, 26> sectiontable = {
    /*   0 */ "",
    /*   1 */ "title", "model", "combine", "tmpdir", "precon",
    /*   6 */ "pedfile", "datafile", "parfile", "resfile", "regfile",
    /*  11 */ "cvmatrix", "solving", "ermfile", "end", "ermpedfile",
    /*  16 */ "snpfile", "snpparfile", "varmodel", "", "cvrtable",
    /*  21 */ "traitebv", "inbrfile", "impfile", "dhfile", "regparfile",
};

// The first slot of table (from 1) that holds name; 0 when none. Empty slots match nothing.
template <std::size_t n>
std::int32_t findslot(const std::array<std::string_view, n>& table, std::string_view name) {
  // Without this test an empty name would equal the first gap slot, such as code 176 in the
  // keyword table or 19 in the section table. A name of blanks only reaches here empty after
  // findcode trims it.
  if (name.empty()) return 0;
  // The scan starts at slot 1, so the unused element 0 can never match. It returns the first equal
  // slot. The compare is exact, so "MODEL" finds nothing against the lower-case tables.
  for (std::size_t slot = 1; slot < n; ++slot)
    if (table[slot] == name) return static_cast<std::int32_t>(slot);
  return 0;
}

}  // namespace

// Both a gap code such as 186 and a number outside 1..200 give an empty view, so callers cannot
// tell them apart.
std::string_view keywordname(std::int32_t code) {
  return code >= 1 && code <= ncodes ? keywordtable[static_cast<std::size_t>(code)] : std::string_view();
}

// The bound is the table's size, 26, so only 1..25 can name a section. Numbers 26..200 fall
// through to the empty view, as does the gap at 19.
std::string_view sectionname(std::int32_t number) {
  return number >= 1 && number < static_cast<std::int32_t>(sectiontable.size())
             ? sectiontable[static_cast<std::size_t>(number)]
             : std::string_view();
}

// The two tables number differently: "model" is keyword code 7 but section number 2. The caller's
// choice of table decides which number comes back.
codelookup findcode(std::string_view name, codetable table) {
  // Trimming before the length test keeps trailing padding out of the count. A 40-column field
  // holding "model" counts 5 and is searched.
  const std::string_view trimmed = trimright(name);
  // A name of 31 or more characters is rejected as toolong without any search.
  if (trimmed.size() > keywordlength) return {lookupresult::toolong, 0};
  const std::int32_t code =
      table == codetable::sections ? findslot(sectiontable, trimmed) : findslot(keywordtable, trimmed);
  // findslot's 0 always means no match, because slot 0 is never returned.
  return code == 0 ? codelookup{lookupresult::notfound, 0} : codelookup{lookupresult::found, code};
}

// Only the code is kept, so a name that is too long and a name that is not found both give 0.
std::int32_t keywordcode(std::string_view name) { return findcode(name, codetable::keywords).code; }

// A name that is too long also counts as no section name.
bool issectionname(std::string_view name) {
  return findcode(name, codetable::sections).result == lookupresult::found;
}

}  // namespace tvx
