// Splitting logical lines into typed words; see words.h.
#include "instruction/words.h"

#include "driver/stops.h"
#include "instruction/keywords.h"
#include "instruction/numbers.h"
#include "instruction/rerror.h"

namespace tvx {

namespace {

bool isseparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when word k of line iline is the delimiter "!".
bool isexclamation(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return qvlarg.argtype(k, iline) == argtype_delimiter && qvlarg.argvalue(k, iline) == delim_excl;
}

}  // namespace

void makelower(std::string& line) {
  for (char& c : line)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void getnextword(std::string_view row, std::int32_t& fst, std::int32_t& last) {
  const std::int32_t len = static_cast<std::int32_t>(row.size());
  if (fst < 1) fst = 1;
  while (fst <= len && isseparator(row[fst - 1])) ++fst;
  if (fst > len) {
    last = len;
    return;
  }
  last = fst;
  if (isdelimiter(row[fst - 1])) return;
  while (last < len && !isseparator(row[last]) && !isdelimiter(row[last])) ++last;
}

std::int32_t checkdelimiter(char candidate) {
  for (std::int32_t d = 1; d <= 8; ++d)
    if (delimiter[d] == candidate) return d;
  return 0;
}

bool isdelimiter(char candidate) { return checkdelimiter(candidate) > 0; }

std::int32_t getdimarguments(std::string& lineoftext) {
  makelower(lineoftext);
  std::int32_t narg = 0, fst = 0, last = 0;
  while (true) {
    fst = last + 1;
    getnextword(lineoftext, fst, last);
    if (last < fst) return narg;
    ++narg;
  }
}

void allocatearguments(arguments& qvlarg, std::int32_t nmax, std::int32_t nlines) {
  qvlarg.nmax = nmax;
  qvlarg.n.assign(static_cast<std::size_t>(nlines > 0 ? nlines : 0) + 1, 0);
  allocate2(qvlarg.argtype, nmax, nlines, 0);
  allocate2(qvlarg.argvalue, nmax, nlines, 0);
  allocate2(qvlarg.firstpos, nmax, nlines, 0);
  allocate2(qvlarg.lastpos, nmax, nlines, 0);
}

void doargumenttyping(std::int32_t iarg, std::int32_t iline, std::string_view word, arguments& qvlarg) {
  std::int32_t type = argtype_text, value = 0, code = 0;
  std::int32_t number = word.size() == 1 ? checkdelimiter(word[0]) : 0;
  if (number > 0) {
    type = argtype_delimiter;
    value = number;
  } else if ((code = keywordcode(word)) > 0) {
    type = argtype_keyword;
    value = code;
  } else {
    std::int32_t inumber = 0, ierr = 0;
    str2integer(word, inumber, ierr);
    if (ierr == str2int_integer) {
      type = argtype_integer;
      value = inumber;
    } else if (ierr == str2int_real) {
      type = argtype_real;
    }
  }
  // "block" and "weight" are keywords only directly after "!"; elsewhere they may name fields.
  const bool afterexclamation = iarg > 1 && isexclamation(qvlarg, iarg - 1, iline);
  if (!afterexclamation && type == argtype_keyword && (code == kw_block || code == kw_weight)) {
    type = argtype_text;
    value = 0;
  }
  qvlarg.argtype(iarg, iline) = type;
  qvlarg.argvalue(iarg, iline) = value;
}

std::int32_t storearguments(std::int32_t iline, std::string& lineoftext, arguments& qvlarg) {
  makelower(lineoftext);
  std::int32_t k = 0, fst = 0, last = 0;
  bool intitlesection = false;
  while (true) {
    fst = last + 1;
    getnextword(lineoftext, fst, last);
    if (last < fst) break;
    ++k;
    if (k >= qvlarg.nmax)
      internalerror("logical line " + std::to_string(iline) + " has more words than counted");
    qvlarg.firstpos(k, iline) = fst;
    qvlarg.lastpos(k, iline) = last;
    const std::string_view word = std::string_view(lineoftext).substr(fst - 1, last - fst + 1);
    if (intitlesection) {
      qvlarg.argtype(k, iline) = argtype_text;
      qvlarg.argvalue(k, iline) = 0;
    } else {
      doargumenttyping(k, iline, word, qvlarg);
    }
    if (k == 1 && qvlarg.argtype(1, iline) == argtype_keyword && qvlarg.argvalue(1, iline) == kw_title)
      intitlesection = true;
    if (k > 1 && isexclamation(qvlarg, k - 1, iline) && qvlarg.argtype(k, iline) != argtype_keyword)
      rerror("StoreArguments: Unknown qualifier option !", word, "", iline);
  }
  qvlarg.n[iline] = k;
  return k;
}

bool haswordat(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return iline >= 1 && iline < static_cast<std::int32_t>(qvlarg.n.size()) && k >= 1 &&
         k <= qvlarg.n[iline];
}

std::int32_t wordcount(const arguments& qvlarg, std::int32_t iline) {
  return haswordat(qvlarg, 1, iline) ? qvlarg.n[iline] : 0;
}

std::int32_t wordtype(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? qvlarg.argtype(k, iline) : 0;
}

std::int32_t wordvalue(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? qvlarg.argvalue(k, iline) : 0;
}

std::int32_t wordfirstpos(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? qvlarg.firstpos(k, iline) : 0;
}

std::int32_t wordlastpos(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? qvlarg.lastpos(k, iline) : 0;
}

std::string wordtext(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                     std::int32_t iline) {
  if (!haswordat(qvlarg, k, iline)) return "";
  return storedtext(instrfile, iline, qvlarg.firstpos(k, iline), qvlarg.lastpos(k, iline));
}

}  // namespace tvx
