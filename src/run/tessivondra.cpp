// The main program and its run sequence; see tessivondra.h.
//
// The run's records live in tessivondra() and are handed to each step, which takes what it
// reads and returns or fills what it makes: the instruction file in memory and its words,
// the effect-trait codes, the table of individuals, the base populations and the map from
// animal ID to internal code.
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
#include "input/input.h"
#include "instruction/instruction.h"
#include "reports/reports.h"

namespace tvx {

namespace {

constexpr std::size_t infilelength = 100;
constexpr const char* runlogname = "Tessivondra.log";

// Keyword codes the run sequence tests (keep in step with the keyword table).
constexpr int code_yostra = 161;
constexpr int code_yssnp = 168;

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

// The data-file columns as the model reader leaves them (in datfile) and the number of
// values in a data record (the fields the DATAFILE section declares).
datacolumns datafilecolumns() {
  datacolumns columns;
  columns.nfields = intname.n + alphaname.n + realname.n;
  allocate1(columns.effect, datfile.nfieldsgen, 0);
  for (std::int32_t e = 1; e <= datfile.nfieldsgen; ++e) columns.effect[e] = datfile.fieldsgen[static_cast<std::size_t>(e)];
  allocate1(columns.trait, datfile.nfieldstr, 0);
  for (std::int32_t t = 1; t <= datfile.nfieldstr; ++t) columns.trait[t] = datfile.fieldstr[static_cast<std::size_t>(t)];
  return columns;
}

}  // namespace

std::string genotypefilename() {
  if (!qualisused[code_yssnp]) return dirinformation.ermfile;
  const auto& snp = dirinformation.snpfiles;
  if (!haslabel(snp, 1)) return nofilename();
  return labelvalue(snp, 1);
}

void progressblock(const std::string& heading) {
  io::writeempty(io::unit_screen);
  io::writefree(io::unit_screen, {heading});
  io::writefree(io::unit_screen, {std::string(38, '*')});
  std::fflush(stdout);  // progress shows as it happens, also when standard output is a file
}

int tessivondra(int argc, char** argv) {
  guardstandardstreams();

  qvlinstrfile instrfile;
  arguments qvlarg;
  typeefftrait efftrait;

  std::string infile = instructionfilename(argc, argv);
  if (isblank(infile)) {
    // A blank name at the prompt ends the run at once, as a normal end.
    std::fflush(stdout);
    return exit_normal;
  }
  io::openoutput(io::unit_log, runlogname, io::reclen_log, "run log");
  io::removereports();

  progressblock("* Reading Quorvel instruction file ...");
  readquorvelinstructions(infile, instrfile, qvlarg);

  for (int code = 1; code <= 200; ++code)
    if (qualisused[code])
      io::writefree(io::unit_screen, {" Main: qualifier used: ", code, fixtext(codename[code], 30)});

  readmissingvalue(infile, instrfile, qvlarg);
  readmodel(instrfile, qvlarg, efftrait);

  // What the input readers take from the instruction file and the model: file names, the
  // run mode (yostra when its keyword is used), the genotype file's form (PLINK when
  // "construct" or "yssnp" is used), the name of the first PEDFILE field, the missing-value
  // code and the data-file columns.
  const std::string pedfilename = dirinformation.pedfile;
  const std::string genofilename = genotypefilename();
  const std::string datafilename = dirinformation.datafile;
  const bool yostra = qualisused[code_yostra];
  const bool plinkgenotypes = qualisused[kw_construct] || qualisused[code_yssnp];
  const std::string pedfieldname = pedname.n >= 1 ? nametext(instrfile, pedname, 1) : std::string();
  const float missingvalue = dirinformation.missingvalue;
  const datacolumns columns = datafilecolumns();

  progressblock("* Reading pedigree file ...");
  pedigreescan scan = initialisebasepop(pedfilename, yostra);
  auto [individuals, basepop, idtocode] = readpedigreefile(std::move(scan), efftrait.nefftr);
  const std::int32_t nindiv = individuals.n;
  checkreportmemory(basepop.npop, efftrait.nefftr);

  progressblock("* Reading genotype file ...");
  readgenofile(genofilename, plinkgenotypes, idtocode, individuals);

  progressblock("* Reading data file ...");
  readdatafile(datafilename, columns, missingvalue, efftrait, idtocode, individuals);

  if (yostra) {
    progressblock("* Reading original labels of base populations ...");
    readbasepoplabels(pedfieldname, nindiv, basepop);
  }

  progressblock("* Calculating generation numbers ...");
  calcgenerationnumber(individuals, nindiv);
  progressblock("* Computing Q matrix ...");
  makeqmatrix(individuals, nindiv);
  progressblock("* Identifying genomic reference population by trait ...");
  calcgenomicreference(individuals, nindiv, efftrait.nefftr);
  progressblock("* Identifying genomic base population ...");
  findgenomicbase(individuals, nindiv);

  progressblock("* Computing descriptive statistics ...");
  computedescrstatistics(individuals, nindiv, basepop);
  progressblock("* Computing auto-similarity ...");
  computeautosimilarity(individuals, nindiv, efftrait, basepop);
  progressblock("* Computing average generation number of genomic base population ...");
  computeavggenerationno(individuals, nindiv, basepop);
  progressblock("* Computing effective numbers of base individuals ...");
  computeeffectivenumbers(individuals, nindiv, efftrait, basepop);

  // Closed with a check, so a warning file that could not be written is not a normal end.
  io::closeunit(io::unit_warn);
  io::closeunit(io::unit_log);
  return exit_normal;
}

}  // namespace tvx
