// The keyword vocabulary and the section bookkeeping tables; see keywords.h.
#include "instruction/keywords.h"

#include "platform/textfmt.h"

namespace tvx {

namespace {

// The keywords by code (index code - 1); nullptr marks a code without a keyword. Keep in
// step with the kw_* constants of keywords.h: later steps test these codes by number.
constexpr const char* keywordtable[ncodes] = {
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
    /* 176 */ nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 181 */ "filter", "makejcov", "jcov", "bygroup", "ta",
    /* 186 */ nullptr, nullptr, "noscale", "noreg", "ysnostvfile",
    /* 191 */ "norelg", "approx1", "approx2", "form_tri", "tessivondra",
    /* 196 */ nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The section names by section number (index number - 1); nullptr marks an empty number.
constexpr const char* sectiontable[25] = {
    /*   1 */ "title", "model", "combine", "tmpdir", "precon",
    /*   6 */ "pedfile", "datafile", "parfile", "resfile", "regfile",
    /*  11 */ "cvmatrix", "solving", "ermfile", "end", "ermpedfile",
    /*  16 */ "snpfile", "snpparfile", "varmodel", nullptr, "cvrtable",
    /*  21 */ "traitebv", "inbrfile", "impfile", "dhfile", "regparfile",
};

// The first slot of table (1..ncodes) whose text, trailing blanks removed, equals name;
// 0 when none. Blank slots match nothing.
std::int32_t findslot(const std::vector<std::string>& table, std::string_view name) {
  if (name.empty()) return 0;
  for (std::int32_t slot = 1; slot <= ncodes; ++slot)
    if (trimright(table[slot]) == name) return slot;
  return 0;
}

}  // namespace

std::vector<std::string> codename(ncodes + 1, std::string(keywordlength, ' '));
std::vector<std::string> sectionname(ncodes + 1, std::string(keywordlength, ' '));
const char delimiter[9] = {' ', '=', '(', ')', '@', '!', '~', ',', '*'};

std::vector<bool> cmdgiven(ncodes + 1, false);
std::vector<std::int32_t> cmdline(ncodes + 1, 0), firstline(ncodes + 1, 0), lastline(ncodes + 1, 0);
std::vector<bool> qualisused(ncodes + 1, false);

void assignkeywords() {
  for (std::string& slot : sectionname) slot.assign(keywordlength, ' ');
  for (std::int32_t s = 1; s <= 25; ++s)
    if (sectiontable[s - 1] != nullptr) sectionname[s] = fixtext(sectiontable[s - 1], keywordlength);
  for (std::int32_t c = 1; c <= ncodes; ++c)
    if (keywordtable[c - 1] != nullptr) codename[c] = fixtext(keywordtable[c - 1], keywordlength);
}

void getcode(std::string_view cname, std::int32_t& codenumber, std::int32_t& ierr) {
  const bool sections = ierr == 1;
  codenumber = 0;
  ierr = getcode_found;
  std::string_view name = trimright(cname);
  if (name.size() > keywordlength) {
    ierr = getcode_toolong;
    return;
  }
  codenumber = findslot(sections ? sectionname : codename, name);
  if (codenumber == 0) ierr = getcode_notfound;
}

std::int32_t keywordcode(std::string_view cname) {
  std::int32_t code = 0, ierr = 0;
  getcode(cname, code, ierr);
  return code;
}

bool issectionname(std::string_view cname) {
  std::int32_t number = 0, ierr = 1;
  getcode(cname, number, ierr);
  return ierr == getcode_found;
}

}  // namespace tvx
