// Splitting logical lines into typed words; see words.h.
#include "instruction/words.h"

#include <algorithm>
#include <cstdint>

#include "platform/stops.h"
#include "instruction/keywords.h"
#include "instruction/numbers.h"
#include "instruction/rerror.h"

namespace tvx {

namespace {

bool isseparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when word k of line iline is the delimiter "!".
bool isexclamation(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return wordtype(qvlarg, k, iline) == argtype_delimiter && wordvalue(qvlarg, k, iline) == delim_excl;
}

// The number of words line iline has room for; 0 for a line outside the tables.
std::int32_t room(const arguments& qvlarg, std::int32_t iline) {
  if (iline < 1 || iline + 1 >= static_cast<std::int32_t>(qvlarg.start.size())) return 0;
  return qvlarg.start[iline + 1] - qvlarg.start[iline];
}

// Word k of line iline, which the line has (haswordat).
const wordrecord& storedword(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return qvlarg.words[static_cast<std::size_t>(qvlarg.start[iline] + k - 1)];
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

void allocatearguments(arguments& qvlarg, const std::vector<std::int32_t>& wordsperline) {
  const std::size_t nlines = wordsperline.empty() ? 0 : wordsperline.size() - 1;
  std::int32_t most = 0;
  std::int64_t total = 0;
  qvlarg.start.assign(nlines + 2, 0);
  for (std::size_t i = 1; i <= nlines; ++i) {
    const std::int32_t count = wordsperline[i];
    if (count < 0) internalerror("negative word count for logical line " + std::to_string(i));
    qvlarg.start[i] = static_cast<std::int32_t>(total);
    total += count;
    if (total > INT32_MAX) internalerror("too many words in the instruction file");
    most = std::max(most, count);
  }
  qvlarg.start[nlines + 1] = static_cast<std::int32_t>(total);
  qvlarg.nmax = most + 1;
  qvlarg.n.assign(nlines + 1, 0);
  qvlarg.words.assign(static_cast<std::size_t>(total), wordrecord{});
}

void storeword(arguments& qvlarg, std::int32_t k, std::int32_t iline, const wordrecord& word) {
  if (k < 1 || k > room(qvlarg, iline))
    internalerror("logical line " + std::to_string(iline) + " has more words than counted");
  qvlarg.words[static_cast<std::size_t>(qvlarg.start[iline] + k - 1)] = word;
  qvlarg.n[iline] = std::max(qvlarg.n[iline], k);
}

void setwordtype(arguments& qvlarg, std::int32_t k, std::int32_t iline, std::int32_t type, std::int32_t value) {
  if (!haswordat(qvlarg, k, iline))
    internalerror("word " + std::to_string(k) + " of logical line " + std::to_string(iline) + " is not stored");
  wordrecord& w = qvlarg.words[static_cast<std::size_t>(qvlarg.start[iline] + k - 1)];
  w.argtype = type;
  w.argvalue = value;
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
    const wordnumber number = classifynumber(word);
    if (number.kind == numberkind::integer) {
      type = argtype_integer;
      value = number.value;
    } else if (number.kind == numberkind::real) {
      type = argtype_real;
    }
  }
  // "block" and "weight" are keywords only directly after "!"; elsewhere they may name fields.
  const bool afterexclamation = iarg > 1 && isexclamation(qvlarg, iarg - 1, iline);
  if (!afterexclamation && type == argtype_keyword && (code == kw_block || code == kw_weight)) {
    type = argtype_text;
    value = 0;
  }
  setwordtype(qvlarg, iarg, iline, type, value);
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
    storeword(qvlarg, k, iline, {0, 0, fst, last});
    const std::string_view word = std::string_view(lineoftext).substr(fst - 1, last - fst + 1);
    if (intitlesection)
      setwordtype(qvlarg, k, iline, argtype_text, 0);
    else
      doargumenttyping(k, iline, word, qvlarg);
    if (k == 1 && wordtype(qvlarg, 1, iline) == argtype_keyword && wordvalue(qvlarg, 1, iline) == kw_title)
      intitlesection = true;
    if (k > 1 && isexclamation(qvlarg, k - 1, iline) && wordtype(qvlarg, k, iline) != argtype_keyword)
      rerror("StoreArguments: Unknown qualifier option !", word, "", iline);
  }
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
  return haswordat(qvlarg, k, iline) ? storedword(qvlarg, k, iline).argtype : 0;
}

std::int32_t wordvalue(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? storedword(qvlarg, k, iline).argvalue : 0;
}

std::int32_t wordfirstpos(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? storedword(qvlarg, k, iline).firstpos : 0;
}

std::int32_t wordlastpos(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return haswordat(qvlarg, k, iline) ? storedword(qvlarg, k, iline).lastpos : 0;
}

std::string wordtext(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                     std::int32_t iline) {
  if (!haswordat(qvlarg, k, iline)) return "";
  const wordrecord& w = storedword(qvlarg, k, iline);
  return storedtext(instrfile, iline, w.firstpos, w.lastpos);
}

}  // namespace tvx
