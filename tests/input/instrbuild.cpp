// Test helper: instruction records built by hand; see instrbuild.h.
#include "input/instrbuild.h"

#include "platform/textfmt.h"

namespace tvxtest {

namespace {

// Appends word 1 of line iline to list.
void append(tvx::namelist& list, const tvx::wordtable& words, std::int32_t iline) {
  // Word 1 of a line is the name; the entry keeps its line and its span firstpos..lastpos in the
  // store, not a copy. n is raised first, so entries start at 1 and each list needs room for one
  // per line.
  const tvx::wordentry& w = tvx::wordat(words, 1, iline);
  ++list.n;
  list.entries[list.n] = {iline, w.firstpos, w.lastpos};
}

}  // namespace

tvx::instructions buildinstructions(const std::vector<std::string>& lines, const std::string& file) {
  using namespace tvx;
  instructions instr;
  instr.file = fixtext(file, 100);
  const std::int32_t nlines = static_cast<std::int32_t>(lines.size());
  instructionstore& store = instr.store;
  store.nlines = nlines;
  // startpos is indexed from 1, and slot nlines+1 holds the total length so each line ends where
  // the next begins: lines "ab" and "cde" give 0, 0, 2, 5.
  store.startpos.assign(static_cast<std::size_t>(nlines) + 2, 0);
  std::vector<std::int32_t> wordsperline(static_cast<std::size_t>(nlines) + 1, 0);
  for (std::int32_t i = 1; i <= nlines; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    store.startpos[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(store.data.size());
    store.data += line;
    wordsperline[static_cast<std::size_t>(i)] = countwords(line);
  }
  store.startpos[static_cast<std::size_t>(nlines) + 1] = static_cast<std::int32_t>(store.data.size());
  wordtable& words = instr.words;
  // Words are counted per line first so the table is sized once before storewords fills each line
  // from its stored text.
  allocatewords(words, wordsperline);
  for (std::int32_t i = 1; i <= nlines; ++i) storewords(words, i, linetext(store, i));

  fieldnames& names = instr.names;
  for (namelist* list : {&names.integerfields, &names.realfields, &names.alphafields, &names.pedigreefields,
                         &names.traits})
    sizenames(*list, nlines);
  std::int32_t section = 0;
  for (std::int32_t i = 1; i <= nlines; ++i) {
    // Keywords count as used from word 2 on; word 1 is judged below as a possible section keyword.
    for (std::int32_t k = 2; k <= wordcount(words, i); ++k)
      if (wordat(words, k, i).kind == wordkind::keyword) instr.keywordsused[wordat(words, k, i).value] = true;
    if (wordcount(words, i) == 0) continue;
    const wordentry& first = wordat(words, 1, i);
    // A section keyword as word 1 starts a section lasting until the next one; that line adds no
    // name.
    if (first.kind == wordkind::keyword &&
        (first.value == kw_datafile || first.value == kw_pedfile || first.value == kw_model || first.value == kw_end)) {
      section = first.value;
      instr.sections.line[section] = i;
      instr.sections.firstline[section] = i;
      instr.sections.given[section] = true;
      continue;
    }
    if (section == kw_datafile) {
      // The second word picks the list: "sex A" goes to alphafields, "milk R" or "milk T" to
      // realfields, and a lone name or any other word to integerfields.
      const std::string letter = wordcount(words, i) > 1 ? wordtext(store, words, 2, i) : "I";
      if (letter == "A")
        append(names.alphafields, words, i);
      else if (letter == "T" || letter == "R")
        append(names.realfields, words, i);
      else
        append(names.integerfields, words, i);
    } else if (section == kw_pedfile) {
      append(names.pedigreefields, words, i);
    } else if (section == kw_model && first.kind == wordkind::text) {
      append(names.traits, words, i);
    }
  }
  if (names.pedigreefields.n >= 1) instr.firstpedigreefield = nametext(store, names.pedigreefields, 1);

  // Field kinds of the MODEL words.
  const std::int32_t model = instr.sections.line[kw_model];
  // This second pass runs after every field is listed, from the line after MODEL up to END or the
  // last line; with no MODEL line model is 0 and nothing runs.
  for (std::int32_t i = model + 1; model > 0 && i <= nlines; ++i) {
    if (iskeyword(words, 1, i, kw_end)) break;
    for (std::int32_t k = 1; k <= wordcount(words, i); ++k) {
      if (wordat(words, k, i).kind != wordkind::text) continue;
      const fieldref field = findfield(wordtext(store, words, k, i), store, names);
      // A word that findfield does not resolve keeps the kind text.
      if (field.kind != wordkind::text) setwordkind(words, k, i, field.kind, field.index);
    }
  }
  return instr;
}

}  // namespace tvxtest
