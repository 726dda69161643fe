// The readers of the input files, in the order of a run: the missing-value code and the
// model from the instruction file; the pedigree file in two steps (initialisebasepop reads
// and checks the records, readpedigreefile codes them), which make the table of individuals,
// the base populations and the map of animal IDs; the genotype file (readgenofile) and the
// data file (readdatafile), which mark the individuals of that table and return the IDs they
// passed over, for the run's warning (warnpassedover); in yostra mode the labels of the base
// populations from the solver code file (readbasepoplabels). Each reader takes the file name
// and the settings it needs as parameters, and the records it reads or fills. The pedigree, genotype and data files are parsed on the workers of the run's team
// (platform/workteam.h), cut as a chunking (chunkedread.h) says, and the pedigree is coded on
// them; every outcome is that of one read from front to back, whatever the team's size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/chunkedread.h"
#include "input/recordshapes.h"
#include "records/idmap.h"
#include "records/records.h"
#include "instruction/instruction.h"

namespace tvx {

// The missing-value code of the data file, from the keyword "missing" of the instruction
// file (0.0 when none sets it). An unreadable code is an input/output failure naming the
// instruction file.
float readmissingvalue(const instructions& instr);

// What the model reader makes: the effect-trait codes and where the data file holds each
// genetic effect's animal ID and each trait's value.
struct modelcodes {
  typeefftrait efftrait;
  datacolumns columns;
};

// The genetic effects and effect-trait codes of the MODEL section, and their data-file
// columns. A trait that is no real DATAFILE field, or a column outside a data record, stops
// the run.
modelcodes readmodel(const instructions& instr);

// One pedigree record: the animal's ID and the codes of its parents as the file gives them.
struct pedrecord {
  std::int32_t animal;
  std::int32_t sire;
  std::int32_t dam;
};

// Records that lie one after the other in memory: first[0, count) are the records
// firstrecord, firstrecord + 1, ... of the file.
struct pedrecordrun {
  const pedrecord* first = nullptr;
  std::int64_t count = 0;
  std::int64_t firstrecord = 0;
};

// The pedigree file after the first step: its records, checked one by one, with what the
// second step needs. Made by initialisebasepop, taken by readpedigreefile.
struct pedigreescan {
  std::string name;                      // the file name, for messages
  bool yostra = false;                   // the run mode it is read in
  std::int32_t nrec = 0;                 // number of records
  std::int32_t maxanimalid = 0;          // largest animal ID
  std::int32_t npop = 0;                 // number of base populations
  std::int32_t maxpopid = 0;             // base-population IDs run 1..maxpopid (typebasepop maxid)
  std::vector<std::int32_t> groups;      // default mode: the codes g of the file's -g, in order of
                                         // first appearance (sire before dam)
  std::vector<pedrecordrun> runs;        // the records in file order
  std::vector<std::unique_ptr<pedrecord[]>> storage;  // the memory the runs lie in
  fileshapes shapes;                     // the shapes of its records, for the run's warnings
};

// What the pedigree file makes.
struct pedigreetables {
  typeindividuals individuals;     // 1..nrec: parent codes and original IDs; every other component 0
  typebasepop basepop;             // the base populations; in default mode with their coded labels
  typeidmap idtocode;              // original animal ID -> internal code
};

// First pedigree step over the file named in filename (a file-name field), in yostra mode
// or the default mode: reads the file once, front to back, checks the records one by one,
// counts the base populations, writes the two count lines to standard output and returns
// the records. It makes no table of the base populations, so that the caller can refuse
// their number before any memory is taken for them. A file that cannot be opened or read,
// holds no record or holds a value that is no 32-bit integer is an input/output failure; a broken record
// stops the run with its message; base-population tables larger than the machine's memory
// are the memory failure. The first fault in file order is the one raised. The warnings of
// the shapes of its records (scan.shapes) are the caller's to write, but a fault found once
// the file has been read whole is raised after them.
pedigreescan initialisebasepop(std::string_view filename, bool yostra, workteam& team,
                               const chunking& sizes = chunking{});

// Second pedigree step: makes the tables of the base populations, codes the records of the
// scan and returns the tables, the table of individuals with nefftr presence flags per
// individual. A record that breaks the rules of parents and repeated animals stops the run
// with its message (the first in file order); tables that cannot be had are the memory
// failure.
pedigreetables readpedigreefile(pedigreescan scan, std::int32_t nefftr, workteam& team);

// The IDs of a genotype or data file that name no animal of the pedigree (no record, or
// outside 1 to the largest animal ID) and were passed over.
struct passedover {
  std::string file;           // the file as the warning names it: "data file 'dat.txt'"
  std::int64_t nids = 0;      // IDs read, each occurrence (in a data file 0, no animal, is none)
  std::int64_t npassed = 0;   // of these, the IDs passed over
  std::int32_t first = 0;     // the first of those in file order
};

// The warning for the IDs passed over: "WARNING: <npassed> of the <nids> IDs of <file> have no
// pedigree record and are passed over; the first is <first>" (for a single one: "has no
// pedigree record and is passed over; it is <first>").
std::string passedoverwarning(const passedover& passed);

// Writes that warning as one free-format record on standard output and in the warning file;
// nothing when no ID was passed over.
void warnpassedover(const passedover& passed);

// What the reader of a genotype or data file tells of it, for the run's warnings.
struct readnotes {
  fileshapes shapes;   // the shapes of its records (recordshapes.h)
  passedover passed;   // its IDs passed over
};

// Writes the warnings of a file read: those of its shapes, then that of its IDs passed over.
void warnread(const readnotes& notes);

// Marks as genotyped every individual of the table whose original ID (looked up in
// idtocode) the genotype file lists, and returns the shapes of its lines and the IDs passed
// over. filename is a
// file-name field; plink asks for the PLINK family file (a name ending in ".bed" is read
// with ".fam" in its place), else the form follows the name. A file that cannot be opened
// or read, an ID that is no 32-bit integer, a counted text file whose first line holds one
// value and a counted file that ends before its count are input/output failures; each
// message names the form the file was read in and why.
readnotes readgenofile(std::string_view filename, plinkqualifier plink, const typeidmap& idtocode,
                        typeindividuals& individuals, workteam& team, const chunking& sizes = chunking{});

// Sets the presence flags of the table's individuals from the data file named in filename
// (a file-name field): a record of columns.nfields values names, per genetic effect e, an
// animal by its original ID (looked up in idtocode) in column columns.effect[e]; every trait
// t whose value in column columns.trait[t] is not missingvalue sets the flag of the code
// efftrait gives the pair (e, t). Returns the shapes of its records (the lines with values
// past a record's last are told) and the nonzero IDs passed over. A file that cannot be
// opened or read, an ID or a trait value that is no number, and a last record cut short (a
// fault found once the file has been read whole, raised after the file's warnings) are
// input/output failures.
readnotes readdatafile(std::string_view filename, const datacolumns& columns, float missingvalue,
                        const typeefftrait& efftrait, const typeidmap& idtocode, typeindividuals& individuals,
                        workteam& team, const chunking& sizes = chunking{});

// Yostra mode: gives the base populations the labels of the solver code file "ysCodes.bin"
// in the working directory, taken from the block of the effect named pedfieldname (the
// first PEDFILE field; empty when there is none) at levels nindiv + 1 on; without the file,
// the labels of their codes. Writes one line to standard output saying whether the file was
// found. A file that cannot be read, ends early or holds impossible counts is an
// input/output failure.
void readbasepoplabels(std::string_view pedfieldname, std::int32_t nindiv, typebasepop& basepop);

}  // namespace tvx
