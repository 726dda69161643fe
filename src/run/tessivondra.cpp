// The main program and its run sequence; see tessivondra.h.
//
// The run's records live in tessivondra() and are handed to each step, which takes what it
// reads and returns or fills what it makes: the instruction file in memory and its words,
// the effect-trait codes, the table of individuals, the base populations and the map from
// animal ID to internal code; and the run's team of worker threads, which the steps that run
// in parallel share.
//
// What stays global in the program, and why:
//  - the channel table (platform/channels.cpp): every step writes through the open output
//    files, and a stop raised anywhere must find them on its way to main, to flush and
//    close them and to remove a report still being written;
//  - constant tables: the keyword table and fixed texts.
#include "run/tessivondra.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "analysis/analysis.h"
#include "platform/channels.h"
#include "records/idmap.h"
#include "records/records.h"
#include "run/startup.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "platform/threadplan.h"
#include "platform/workteam.h"
#include "input/input.h"
#include "instruction/instruction.h"
#include "reports/reports.h"

namespace tvx {

namespace {

constexpr std::size_t infilelength = 100;
constexpr const char* runlogname = "Tessivondra.log";

// Reads one line of standard input; end of input is an input/output failure.
std::string promptline() {
  std::string line;
  if (!std::getline(std::cin, line)) iofail("end of input while reading the name of the instruction file");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The instruction file name: the first argument or the answer at the prompt, whole and
// blank-padded to 100 characters; blank when the answer at the prompt is blank too.
std::string instructionfilename(int argc, char** argv) {
  std::string infile = padtext(argc > 1 ? argv[1] : "", infilelength);
  if (!isblank(infile)) return infile;
  io::writefree(io::unit_screen,
                {"Please note: Input file can be specified at the command line: Tessivondra.exe file.inp"});
  io::writeempty(io::unit_screen);
  io::writefree(io::unit_screen, {"Enter name of input file:"});
  std::fflush(stdout);
  infile = padtext(promptline(), infilelength);
  io::writeempty(io::unit_screen);
  return infile;
}

}  // namespace

void progressblock(const std::string& heading) {
  io::writeempty(io::unit_screen);
  io::writefree(io::unit_screen, {heading});
  io::writefree(io::unit_screen, {std::string(38, '*')});
  std::fflush(stdout);  // progress shows as it happens, also when standard output is a file
}

int tessivondra(int argc, char** argv) {
  guardstandardstreams();
  handlesignals();
  boundmemorypools();  // before the team's threads start

  std::string infile = instructionfilename(argc, argv);
  if (isblank(infile)) {
    // A blank name at the prompt ends the run at once, as a normal end.
    std::fflush(stdout);
    return exit_normal;
  }
  io::openoutput(io::unit_log, runlogname, io::reclen_log, "run log");
  io::removereports();

  // The run's threads, decided once from the user's settings and what the machine gives,
  // and handed to every step that runs in parallel. Threads the system refuses are no
  // failure; a run with fewer threads than it was to have (than the user named, or by
  // default than the cores it may use) says how many, and why.
  const threadplan plan = planthreads(readthreadsettings(), readmachinecores());
  workteam team;
  startteam(team, plan.threads, plan.wait);
  const std::string fewer = fewerthreadsline(plan, team.size, threadsthelimitallows());
  if (!fewer.empty()) io::writefree(io::unit_screen, {fewer});

  // The instruction file, the missing-value code and the model.
  progressblock("* Reading Quorvel instruction file ...");
  const instructions instr = readinstructions(infile);
  for (std::int32_t code = 1; code <= ncodes; ++code)
    if (instr.keywordsused[code])
      io::writefree(io::unit_screen, {" Main: qualifier used: ", code, fixtext(keywordname(code), keywordlength)});
  const float missingvalue = readmissingvalue(instr);
  const modelcodes model = readmodel(instr);
  const typeefftrait& efftrait = model.efftrait;

  progressblock("* Reading pedigree file ...");
  pedigreescan scan = initialisebasepop(instr.pedigreefile, instr.yostra, team);
  warnshapes(scan.shapes);
  // The reports' tables are checked as soon as the number of base populations is known,
  // before the pedigree's own tables are made (a stray yostra ID can make millions), and
  // again once they are in memory.
  checkreportmemory(scan.npop, efftrait.nefftr);
  auto [individuals, basepop, idtocode] = readpedigreefile(std::move(scan), efftrait.nefftr, team);
  const std::int32_t nindiv = individuals.n;
  checkreportmemory(basepop.npop, efftrait.nefftr);

  // Each reader's IDs without a pedigree record are passed over, with one warning per file,
  // after the warnings of lines unlike the file's others.
  progressblock("* Reading genotype file ...");
  warnread(readgenofile(instr.genotypefile, instr.plinkgenotypes, idtocode, individuals, team));

  progressblock("* Reading data file ...");
  warnread(readdatafile(instr.datafile, model.columns, missingvalue, efftrait, idtocode, individuals, team));

  if (instr.yostra) {
    progressblock("* Reading original labels of base populations ...");
    readbasepoplabels(instr.firstpedigreefield, nindiv, basepop);
  }

  progressblock("* Calculating generation numbers ...");
  calcgenerationnumber(individuals, nindiv, team);
  progressblock("* Computing Q matrix ...");
  makeqmatrix(individuals, nindiv, team);
  progressblock("* Identifying genomic reference population by trait ...");
  calcgenomicreference(individuals, nindiv, efftrait.nefftr);
  progressblock("* Identifying genomic base population ...");
  findgenomicbase(individuals, nindiv, team);

  progressblock("* Computing descriptive statistics ...");
  computedescriptivestatistics(individuals, nindiv, basepop);
  progressblock("* Computing auto-similarity ...");
  equivalentsumsahead equivalentsums;  // made beside the auto-similarity when there are workers
  computeautosimilarity(individuals, nindiv, efftrait, basepop, equivalentsums, team);
  progressblock("* Computing average generation number of genomic base population ...");
  computeweightedgenerations(individuals, nindiv, basepop);
  progressblock("* Computing effective numbers of base individuals ...");
  computeequivalentnumbers(individuals, nindiv, efftrait, basepop, equivalentsums);

  // Closed with a check, so a warning file that could not be written is not a normal end.
  io::closeunit(io::unit_warn);
  io::closeunit(io::unit_log);
  return exit_normal;
}

}  // namespace tvx
