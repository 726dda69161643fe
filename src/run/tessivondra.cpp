// The main program and its run sequence; see tessivondra.h.
#include "run/tessivondra.h"

#include <cstdio>
#include <iostream>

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
  typebasepop basepop;
  typeidmap origid2code;
  std::int32_t maxindid = 0;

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
  dirinformation.yostra = qualisused[code_yostra];

  readmissingvalue(infile, instrfile, qvlarg);
  readmodel(instrfile, qvlarg, efftrait);

  progressblock("* Reading pedigree file ...");
  const std::int32_t iunitped = io::unit_input;
  pedigreefile.namefile = padtext(dirinformation.pedfile, filenamelength);
  initialisebasepop(iunitped, pedigreefile, basepop, maxindid);
  idmapinit(origid2code, maxindid, pedigreefile.nrec);
  initialiseindividuals(pedigreefile, efftrait.nefftr, basepop.npop);
  readpedigreefile(iunitped, pedigreefile, individuals, basepop, origid2code);
  const std::int32_t nindiv = pedigreefile.nrec;
  checkreportmemory(basepop.npop, efftrait.nefftr);

  progressblock("* Reading genotype file ...");
  genofile.namefile = padtext(genotypefilename(), filenamelength);
  readgenofile(genofile, individuals, origid2code);

  progressblock("* Reading data file ...");
  datfile.namefile = padtext(dirinformation.datafile, filenamelength);
  readdatafile(datfile, individuals, efftrait, origid2code);

  if (dirinformation.yostra) {
    progressblock("* Reading original labels of base populations ...");
    ysreadlabelsbasepops(basepop, nindiv, instrfile);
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
  computedescriptivestatistics(individuals, nindiv, basepop);
  progressblock("* Computing auto-similarity ...");
  computeautosimilarity(individuals, nindiv, efftrait, basepop);
  progressblock("* Computing average generation number of genomic base population ...");
  computeweightedgenerations(individuals, nindiv, basepop);
  progressblock("* Computing effective numbers of base individuals ...");
  computeequivalentnumbers(individuals, nindiv, efftrait, basepop);

  // Closed with a check, so a warning file that could not be written is not a normal end.
  io::closeunit(io::unit_warn);
  io::closeunit(io::unit_log);
  return exit_normal;
}

}  // namespace tvx
