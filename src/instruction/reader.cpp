// The instruction reader driver (readinstructions, genotypefilename; see instruction.h) and
// its first steps (loadinstructionwords; see sections.h): the steps of reading the
// instruction file in their order, each after its progress line on standard output.
#include <string>
#include <vector>

#include "platform/channels.h"
#include "instruction/contentlines.h"
#include "instruction/instruction.h"
#include "instruction/sections.h"

namespace tvx {

namespace {

// Writes text as one free-format record on the screen unit; each reading step below is announced
// this way before it runs.
void progressline(const char* text) { io::writefree(io::unit_screen, {text}); }

}  // namespace

// The steps must run in this order: the store is sized from the whole file text before it is
// filled, and the words of every line are counted before the word table is allocated to those
// counts and then filled.
instructionreader loadinstructionwords(const std::string& infile) {
  instructionreader r;
  // The keyword tables are built in; the progress line stays as the run has always shown it.
  progressline(" Assigning keywords ...");

  progressline(" Preparing to read instruction file ...");
  const std::string filetext = readinstructiontext(infile);

  progressline(" Getting number of lines and characters of instruction file ...");
  sizestore(filetext, r.store);

  progressline(" Reading instruction file ...");
  fillstore(filetext, r.store);

  progressline(" Getting number of arguments per line ...");
  std::vector<std::int32_t> wordsperline(static_cast<std::size_t>(r.store.nlines) + 1, 0);
  for (std::int32_t iline = 1; iline <= r.store.nlines; ++iline)
    wordsperline[static_cast<std::size_t>(iline)] = countwords(linetext(r.store, iline));

  progressline(" Allocating memory for storing argument details ...");
  allocatewords(r.words, wordsperline);

  progressline(" Storing argument details ...");
  for (std::int32_t iline = 1; iline <= r.store.nlines; ++iline) storewords(r.words, iline, linetext(r.store, iline));
  return r;
}

instructions readinstructions(const std::string& infile) {
  instructionreader r = loadinstructionwords(infile);

  progressline(" Interpreting sections and qualifiers; storing field names of input files ...");
  // Both section passes run here; the keyword marks come from each line's words 2 onward, never
  // its first word.
  readsections(r);
  const keywordflags used = markkeywordsused(r.store, r.words);

  progressline(" Storing field names in MODEL section ...");
  // A file without a MODEL section stops the run here, before the MODEL words are typed.
  if (!r.sections.given[kw_model]) reportinputerror("No model command given", "model", "", 0);
  typemodelwords(r);

  instructions result;
  result.file = infile;
  result.pedigreefile = r.settings.pedfile;
  result.datafile = r.settings.datafile;
  result.genotypefile = genotypefilename(r.settings, used);
  result.yostra = used[kw_yostra];
  // When both CONSTRUCT and YSSNP are used, CONSTRUCT wins.
  result.plinkgenotypes = used[kw_construct] ? plinkqualifier::construct
                          : used[kw_yssnp]    ? plinkqualifier::yssnp
                                              : plinkqualifier::none;
  result.keywordsused = used;
  // This reads r.store and r.names, so it must come before both are moved out below; with no
  // PEDFILE name stored the field keeps its default.
  if (r.names.pedigreefields.n >= 1) result.firstpedigreefield = nametext(r.store, r.names.pedigreefields, 1);
  result.store = std::move(r.store);
  result.words = std::move(r.words);
  result.sections = r.sections;
  result.names = std::move(r.names);
  result.settings = std::move(r.settings);
  return result;
}

// Without the YSSNP keyword the genotype file is the ERMFILE name; with it, label 1 of the SNPFILE
// labels, or nofilename() when label 1 is absent.
std::string genotypefilename(const instructionsettings& settings, const keywordflags& keywordsused) {
  if (!keywordsused[kw_yssnp]) return settings.ermfile;
  if (!haslabel(settings.snpfiles, 1)) return nofilename();
  return labelvalue(settings.snpfiles, 1);
}

}  // namespace tvx
