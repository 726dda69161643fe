// The instruction reader driver (readquorvelinstructions, readinstructionwords; see
// instruction.h) and setnames (sections.h): the steps of reading the instruction file in
// their order, each after its progress line on standard output.
#include <string>
#include <vector>

#include "platform/channels.h"
#include "instruction/instruction.h"
#include "instruction/sections.h"

namespace tvx {

namespace {

void progressline(const char* text) { io::writefree(io::unit_screen, {text}); }

}  // namespace

void readinstructionwords(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg) {
  // The keyword tables are built in; the progress line stays as the run has always shown it.
  progressline(" Assigning keywords ...");

  progressline(" Preparing to read instruction file ...");
  const std::string filetext = readinstrtext(infile);

  progressline(" Getting number of lines and characters of instruction file ...");
  getdiminstr(filetext, instrfile);

  progressline(" Reading instruction file ...");
  readinstr(filetext, instrfile);

  // Every logical line is at most maxlinelength characters (getdiminstr refuses longer ones),
  // so it fits the line buffer.
  std::string inputline(maxlinelength, ' ');
  progressline(" Getting number of arguments per line ...");
  std::vector<std::int32_t> wordsperline(static_cast<std::size_t>(instrfile.nlines) + 1, 0);
  for (std::int32_t iline = 1; iline <= instrfile.nlines; ++iline) {
    std::string lineoftext = inputline.substr(0, getrow(iline, instrfile, inputline));
    wordsperline[static_cast<std::size_t>(iline)] = getdimarguments(lineoftext);
  }

  progressline(" Allocating memory for storing argument details ...");
  allocatearguments(qvlarg, wordsperline);

  progressline(" Storing argument details ...");
  for (std::int32_t iline = 1; iline <= instrfile.nlines; ++iline) {
    std::string lineoftext = inputline.substr(0, getrow(iline, instrfile, inputline));
    storearguments(iline, lineoftext, qvlarg);
  }
}

void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg) {
  readinstructionwords(infile, instrfile, qvlarg);

  progressline(" Interpreting sections and qualifiers; storing field names of input files ...");
  getpar(instrfile, qvlarg);

  progressline(" Storing field names in MODEL section ...");
  setnames(instrfile, qvlarg);
}

void setnames(const qvlinstrfile& instrfile, arguments& qvlarg) {
  const std::int32_t model = keywordcode("model");
  if (!cmdgiven[model]) rerror("No model command given", "model", "", 0);
  cmdsetnames(instrfile, model, qvlarg);
}

}  // namespace tvx
