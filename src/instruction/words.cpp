// Splitting logical lines into typed words; see words.h.
#include "instruction/words.h"

#include <algorithm>
#include <cstdint>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/inputerror.h"
#include "instruction/keywords.h"
#include "instruction/numbers.h"

namespace tvx {

namespace {

bool isseparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// The number of words line iline has room for; 0 for a line outside the table.
std::int32_t room(const wordtable& words, std::int32_t iline) {
  // start has nlines+2 elements (0..nlines+1), so a line exists only when iline+1 is below its
  // size; for 3 lines, size 5 admits iline 1 to 3.
  if (iline < 1 || iline + 1 >= static_cast<std::int32_t>(words.start.size())) return 0;
  return words.start[iline + 1] - words.start[iline];
}

// The entry of word k of line iline, which the line has room for.
wordentry& slot(wordtable& words, std::int32_t k, std::int32_t iline) {
  // This does no bounds check of its own: storeword checks room, and setwordkind checks haswordat,
  // before calling it.
  return words.entries[static_cast<std::size_t>(words.start[iline] + k - 1)];
}

// This is the shared entry wordat returns for a word a line lacks. Its default members give kind
// integer, value 0 and columns 0.
const wordentry emptyword{};

}  // namespace

// For example, "g(animal)" from column 1 gives {1,1}, because the '(' at column 2 stops 'g'. From
// column 2 the '(' is a delimiter and gives {2,2} on its own.
wordspan nextword(std::string_view row, std::int32_t from) {
  const std::int32_t len = static_cast<std::int32_t>(row.size());
  // A from below 1 is read as 1.
  std::int32_t first = std::max(from, 1);
  while (first <= len && isseparator(row[first - 1])) ++first;
  // When no word is left, first is past len, so last < first. That ends the loops of countwords
  // and storewords.
  if (first > len) return {first, len};
  std::int32_t last = first;
  if (delimiterof(row[first - 1]) > 0) return {first, last};
  while (last < len && !isseparator(row[last]) && delimiterof(row[last]) == 0) ++last;
  return {first, last};
}

std::int32_t delimiterof(char c) {
  const std::size_t at = delimiterchars.find(c);
  // The number is the position in "=()@!~,*" plus 1, which matches the order of enum delimiter;
  // '!' sits at index 4 and gives 5, exclamation.
  return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at) + 1;
}

std::int32_t countwords(std::string_view line) {
  std::int32_t count = 0;
  // This splits the same way storewords does, so the counts it gives match the room allocatewords
  // makes.
  for (wordspan w = nextword(line, 1); w.last >= w.first; w = nextword(line, w.last + 1)) ++count;
  return count;
}

void allocatewords(wordtable& words, const std::vector<std::int32_t>& wordsperline) {
  // An empty vector, or one holding only element 0, means no lines.
  const std::size_t nlines = wordsperline.empty() ? 0 : wordsperline.size() - 1;
  std::int32_t most = 0;
  std::int64_t total = 0;
  words.start.assign(nlines + 2, 0);
  for (std::size_t i = 1; i <= nlines; ++i) {
    const std::int32_t count = wordsperline[i];
    if (count < 0) internalerror("negative word count for logical line " + std::to_string(i));
    words.start[i] = static_cast<std::int32_t>(total);
    total += count;
    // total is 64-bit, so a sum past the 32-bit offsets is caught before it is stored.
    if (total > INT32_MAX) internalerror("too many words in the instruction file");
    most = std::max(most, count);
  }
  words.start[nlines + 1] = static_cast<std::int32_t>(total);
  words.nmax = most + 1;
  // n starts at 0, so haswordat sees no word of a line until storeword raises n.
  words.n.assign(nlines + 1, 0);
  words.entries.assign(static_cast<std::size_t>(total), wordentry{});
}

void storeword(wordtable& words, std::int32_t k, std::int32_t iline, const wordentry& word) {
  if (k < 1 || k > room(words, iline))
    internalerror("logical line " + std::to_string(iline) + " has more words than counted");
  slot(words, k, iline) = word;
  // n is only raised, so storing a lower k again keeps the count.
  words.n[iline] = std::max(words.n[iline], k);
}

void setwordkind(wordtable& words, std::int32_t k, std::int32_t iline, wordkind kind, std::int32_t value) {
  if (!haswordat(words, k, iline))
    internalerror("word " + std::to_string(k) + " of logical line " + std::to_string(iline) + " is not stored");
  wordentry& w = slot(words, k, iline);
  w.kind = kind;
  w.value = value;
}

void typeword(wordtable& words, std::int32_t k, std::int32_t iline, std::string_view lowered) {
  wordkind kind = wordkind::text;
  std::int32_t value = 0;
  // Only a one-character word can be a delimiter, because nextword never joins a delimiter to
  // other characters.
  const std::int32_t delimiternumber = lowered.size() == 1 ? delimiterof(lowered[0]) : 0;
  // Checks run in this order: delimiter, then keyword code, then number; a real keeps value 0, and
  // anything else stays text.
  const std::int32_t code = delimiternumber > 0 ? 0 : keywordcode(lowered);
  if (delimiternumber > 0) {
    kind = wordkind::delimiter;
    value = delimiternumber;
  } else if (code > 0) {
    kind = wordkind::keyword;
    value = code;
  } else {
    const wordnumber number = classifynumber(lowered);
    if (number.kind == numberkind::integer) {
      kind = wordkind::integer;
      value = number.value;
    } else if (number.kind == numberkind::real) {
      kind = wordkind::real;
    }
  }
  // "block" and "weight" are keywords only directly after "!"; elsewhere they may name fields.
  const bool afterexclamation = k > 1 && isdelimiterword(words, k - 1, iline, delimiter::exclamation);
  if (!afterexclamation && (code == kw_block || code == kw_weight)) {
    kind = wordkind::text;
    value = 0;
  }
  setwordkind(words, k, iline, kind, value);
}

std::int32_t storewords(wordtable& words, std::int32_t iline, std::string_view line) {
  const std::string lowered = lowerascii(line);
  std::int32_t k = 0;
  bool intitlesection = false;
  for (wordspan w = nextword(lowered, 1); w.last >= w.first; w = nextword(lowered, w.last + 1)) {
    ++k;
    // The columns are stored first so that setwordkind, which needs n >= k, finds the word; the
    // placeholder kind is overwritten right after.
    storeword(words, k, iline, {wordkind::integer, 0, w.first, w.last});
    const std::string_view word = std::string_view(lowered).substr(w.first - 1, w.last - w.first + 1);
    if (intitlesection)
      setwordkind(words, k, iline, wordkind::text, 0);
    else
      typeword(words, k, iline, word);
    // The check runs after word 1 is typed, so "title" itself stays a keyword and only the words
    // after it become text.
    if (k == 1 && iskeyword(words, 1, iline, kw_title)) intitlesection = true;
    // This reads word k once it is typed; the reported word is its lower-cased text.
    if (k > 1 && isdelimiterword(words, k - 1, iline, delimiter::exclamation) &&
        wordat(words, k, iline).kind != wordkind::keyword)
      reportinputerror("StoreArguments: Unknown qualifier option !", word, "", iline);
  }
  return k;
}

bool haswordat(const wordtable& words, std::int32_t k, std::int32_t iline) {
  return iline >= 1 && iline < static_cast<std::int32_t>(words.n.size()) && k >= 1 && k <= words.n[iline];
}

std::int32_t wordcount(const wordtable& words, std::int32_t iline) {
  // A line outside the table and a line with no stored words both give 0.
  return haswordat(words, 1, iline) ? words.n[iline] : 0;
}

const wordentry& wordat(const wordtable& words, std::int32_t k, std::int32_t iline) {
  if (!haswordat(words, k, iline)) return emptyword;
  return words.entries[static_cast<std::size_t>(words.start[iline] + k - 1)];
}

bool iskeyword(const wordtable& words, std::int32_t k, std::int32_t iline, std::int32_t code) {
  const wordentry& w = wordat(words, k, iline);
  return w.kind == wordkind::keyword && w.value == code;
}

bool isdelimiterword(const wordtable& words, std::int32_t k, std::int32_t iline, delimiter d) {
  const wordentry& w = wordat(words, k, iline);
  return w.kind == wordkind::delimiter && w.value == delimitervalue(d);
}

std::string_view wordin(std::string_view line, const wordtable& words, std::int32_t k, std::int32_t iline) {
  const wordentry& w = wordat(words, k, iline);
  // The view is empty when the columns do not lie inside the given copy, as with the empty entry's
  // columns 0.
  if (w.firstpos < 1 || w.lastpos < w.firstpos || w.lastpos > static_cast<std::int32_t>(line.size())) return {};
  return line.substr(w.firstpos - 1, w.lastpos - w.firstpos + 1);
}

std::string wordtext(const instructionstore& store, const wordtable& words, std::int32_t k,
                     std::int32_t iline) {
  if (!haswordat(words, k, iline)) return "";
  // haswordat is checked first, so linetext, which refuses lines outside the store, only ever sees
  // a line the table has.
  return std::string(wordin(linetext(store, iline), words, k, iline));
}

}  // namespace tvx
