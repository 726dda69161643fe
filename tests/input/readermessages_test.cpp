// Messages of the readers that say what to do, alike at every cut of the file, on several
// threads, whatever ends its lines (LF, CR LF or a CR alone): a header row, values separated
// by semicolons, a file saved as UTF-16, an empty value, a parent 0, a pedigree record on a
// line unlike the others and a pedigree with no record. A message that would mislead stays
// as it was: a word past the first value of a record, or on a later line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "input/pedsetup.h"
#include "support/run.h"

namespace tvx {
namespace {

// Which reader a case runs: the pedigree in default or yostra mode, the data file of the
// model of pedsetup.h, a plain genotype list or a counted text one (read against the
// pedigree of the animals 11, 12 and 13).
enum class readerof { pedigree, yostrapedigree, data, genotypes, countedgenotypes };

// Runs the reader of kind on the file of dir (ped.txt, data.txt, geno.txt or geno_tri.txt),
// cut as cut says, as the program runs it; gives its status, the line on standard error and
// a message record on standard output joined whole.
std::string readerstop(readerof kind, const std::string& dir, const tvxtest::readcut& cut) {
  const tvxtest::stageresult r = tvxtest::runinprocess(
      [&] {
        if (kind == readerof::pedigree || kind == readerof::yostrapedigree) {
          tvxtest::readpedigreeat("ped.txt", kind == readerof::yostrapedigree, 0, cut);
          return;
        }
        const tvxtest::datamodel m = tvxtest::makedatamodel();
        tvxtest::pedresult ped = tvxtest::readpedigreeat("animals.txt", false, m.efftrait.nefftr);
        workteam team;
        startteam(team, cut.threads);
        if (kind == readerof::data)
          readdatafile("data.txt", m.columns, -99.0f, m.efftrait, ped.idtocode, ped.individuals, team,
                       tvxtest::sizesof(cut));
        else
          readgenofile(kind == readerof::genotypes ? "geno.txt" : "geno_tri.txt", plinkqualifier::none, ped.idtocode,
                       ped.individuals, team, tvxtest::sizesof(cut));
      },
      dir);
  const std::size_t error = r.out.find(" ERROR");
  return "status " + std::to_string(r.status) + "\n" + r.err +
         (error == std::string::npos ? "" : tvxtest::joinedrecord(r.out.substr(error)) + "\n");
}

// The bytes of a string literal, NUL bytes included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A fault of a file read by the readers, and the outcome of its read as readerstop gives it.
struct messagecase {
  const char* what;
  readerof kind;
  std::string text;     // with LF line ends
  std::string outcome;
};

// Reads the file of each case, with each of the three line ends, whole and at every cut, and
// expects its outcome every time. The pedigree of the data and genotype files holds the
// animals 11, 12 and 13.
void expectoutcomes(const std::vector<messagecase>& cases) {
  for (const messagecase& c : cases) {
    for (const std::string ends : {"\n", "\r\n", "\r"}) {
      const std::string text = tvxtest::withlineends(c.text, ends);
      const std::string dir = tvxtest::scratchdir("readermessages");
      tvxtest::writefile(dir + "/animals.txt", "11 -1 -2\n12 -1 -1\n13 11 12\n");
      const char* name = c.kind == readerof::data               ? "/data.txt"
                         : c.kind == readerof::genotypes        ? "/geno.txt"
                         : c.kind == readerof::countedgenotypes ? "/geno_tri.txt"
                                                                : "/ped.txt";
      tvxtest::writefile(dir + name, text);
      EXPECT_EQ(readerstop(c.kind, dir, {}), c.outcome) << c.what;
      for (const tvxtest::readcut& cut : tvxtest::everycut(text.size()))
        ASSERT_EQ(readerstop(c.kind, dir, cut), c.outcome) << c.what << "; chunks of " << cut.chunkbytes;
    }
  }
}

// The message texts the cases share.
namespace said {
const std::string pedread = "status 2\nTessivondra: cannot read pedigree file 'ped.txt': ";
const std::string dataread = "status 2\nTessivondra: cannot read data file 'data.txt': ";
const std::string plainread =
    "status 2\nTessivondra: cannot read genotype file 'geno.txt' (read as the plain text form: its name holds "
    "neither '_tri' nor 'stream'): ";
const std::string countedread =
    "status 2\nTessivondra: cannot read genotype file 'geno_tri.txt' (read as the counted text form: its name holds "
    "'_tri'): ";
const std::string header = "; a header row is not read: if line ";
const std::string semicolons =
    "; semicolons do not separate values (blanks, tabs or commas do): see \"A spreadsheet's export\" in the README\n";
const std::string utf16 = "holds NUL bytes, as a file saved as UTF-16 does: save it as UTF-8 or plain text\n";
const std::string broken = "status 1\n ERROR in pedigree file ped.txt, ";
}  // namespace said

TEST(ReaderMessages, PedigreeFaultsSayWhatToDo) {
  using namespace said;
  expectoutcomes({
      {"a pedigree's header row after blank lines", readerof::pedigree, "\n \nanimal,sire,dam\n11,-1,-2\n12,-1,-1\n",
       pedread + "record 1 (line 3) holds the unreadable value 'animal'" + header + "3 is one, remove it\n"},
      // A word that is no header row: past a record's first value, or in a later record.
      {"a word as the sire of the first record", readerof::pedigree, "11 x -1\n12 -1 -1\n",
       pedread + "record 1 (line 1) holds the unreadable value 'x'\n"},
      {"a word in the second record", readerof::pedigree, "11 -1 -1\nid sire dam\n",
       pedread + "record 2 (line 2) holds the unreadable value 'id'\n"},
      {"a pedigree of semicolons", readerof::pedigree, "11;-1;-2\n12;-1;-1\n13;11;12\n",
       pedread + "record 1 (line 1) holds the unreadable value '11;-1;-2'" + semicolons},
      {"a pedigree saved as UTF-16 without its byte-order mark", readerof::pedigree,
       bytes("1\0001\000 \000-\0001\000 \000-\0001\000\n\000"), pedread + "record 1 (line 1) " + utf16},
      {"an empty dam", readerof::pedigree, "11,-1,-2\n12,-1,,\n13,11,12\n",
       pedread + "record 2 (line 2) holds an empty value\n"},
      {"a parent 0", readerof::pedigree, "11 -1 -2\n12 0 -1\n",
       broken + "record 2 (line 2; animal 12, sire 0, dam -1): sire 0 is neither an animal nor a base population: "
                "write an unknown parent as the negative code of its base population (-1, -2, ...) and a known one as "
                "the ID of its own record\n"},
      {"a parent below 1 in yostra mode", readerof::yostrapedigree, "1 3 4\n2 1 -1\n",
       broken + "record 2 (line 2; animal 2, sire 1, dam -1): dam -1 is below 1: in yostra mode write an unknown "
                "parent as the ID of its base population, above the largest animal ID, and a known one as the ID of "
                "its own record\n"},
      // The dam left out beside a year column: the year is taken for the dam.
      {"a parent of a record on a short line", readerof::pedigree,
       "11,-1,-2,1990\n12,-1,-1,1990\n\n13,11,1991\n14,13,12,1992\n",
       broken + "record 3 (line 4; animal 13, sire 11, dam 1991): dam 1991 has no record; give it a record of its "
                "own, with unknown parents, before its offspring; its line holds 3 values where the others hold 4: "
                "look at it first for a value left out\n"},
      {"a repeated animal on a long line", readerof::pedigree, "11 -1 -2\n12 -1 -1\n11 12 -1 7 1990\n13 11 12\n",
       broken + "record 3 (line 3; animal 11, sire 12, dam -1): animal 11 has an earlier record, record 1 (line 1); "
                "its line holds 5 values where the others hold 3: look at it first for a value split in two or "
                "added\n"},
      {"a pedigree of blank lines alone", readerof::pedigree, "\n \n\t\n", pedread + "it holds no record\n"},
      {"an empty pedigree in yostra mode", readerof::yostrapedigree, "", pedread + "it holds no record\n"},
  });
}

TEST(ReaderMessages, DataFileFaultsSayWhatToDo) {
  using namespace said;
  expectoutcomes({
      {"a data file's header row", readerof::data, "animal dam herd bw ww\n11 0 h 1 1\n12 11 h 2 2\n",
       dataread + "record 1 (line 1) holds the unreadable value 'animal' in column 1" + header +
           "1 is one, remove it\n"},
      // A word that is no header row: in a column read after the first.
      {"a word in a trait column of the first record", readerof::data, "11 0 h NA 1\n12 11 h 2 2\n",
       dataread + "record 1 (line 1) holds the unreadable value 'NA' in column 4\n"},
      // Semicolons and decimal commas: the ID is named, not the record that runs on.
      {"a data file of semicolons and decimal commas", readerof::data,
       "11;0;h;1,5;2,5\n12;11;h;2,0;1,5\n13;11;h;1,0;3,5\n",
       dataread + "record 1 (line 1) holds the unreadable value '11;0;h;1' in column 1" + semicolons},
      {"a data file saved as UTF-16 without its byte-order mark", readerof::data,
       bytes("1\0001\000 \0000\000 \000h\000 \0001\000 \0001\000\n\000"), dataread + "record 1 (line 1) " + utf16},
      {"an empty trait value", readerof::data, "11,0,h,1,1\n12,11,h,,1\n",
       dataread + "record 2 (line 2) holds an empty value in column 4\n"},
  });
}

TEST(ReaderMessages, GenotypeFileFaultsSayWhatToDo) {
  using namespace said;
  expectoutcomes({
      {"a genotype list's header row", readerof::genotypes, "ID\n11\n12\n",
       plainread + "record 1 (line 1) holds the unreadable value 'ID'" + header + "1 is one, remove it\n"},
      {"a counted genotype file's header row", readerof::countedgenotypes, "n ncore\n11\n12\n",
       countedread + "record 1 (line 1) holds the unreadable value 'n'" + header + "1 is one, remove it\n"},
      {"a genotype list of semicolons and a quoted header row", readerof::genotypes, "\"ID\";\"chip\"\n11;1\n12;1\n",
       plainread + "record 1 (line 1) holds the unreadable value '\"ID\";\"chip\"'" + header + "1 is one, remove it" +
           semicolons},
      {"a genotype list saved as UTF-16", readerof::genotypes, bytes("\xFF\xFE" "1\0001\000\n\000"),
       plainread + "it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text\n"},
  });
}

}  // namespace
}  // namespace tvx
