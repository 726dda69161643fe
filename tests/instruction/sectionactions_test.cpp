// The section actions: the settings they take from section lines, the pre-scans, and the
// warnings of the name-length pre-scan on standard output and in the warning file.
#include <gtest/gtest.h>

#include "platform/channels.h"
#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "instruction/instruction.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::passtext;
using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;
using tvxtest::writefile;

TEST(SectionActions, FileNamesAndSettingsOfSectionLines) {
  const instructionreader r = passtext(
      "title  A small run\n"
      "PEDFILE Data/Ped.TXT\nanimal I\nsire I\ndam I\n"
      "datafile 12\nanimal I\n"
      "resfile res.txt\n"
      "resfile other.txt x\n"
      "tmpdir /scratch/tmp\n"
      "cvrtable tab.txt\n"
      "parfile par.txt\n"
      "inbrfile inbr.txt\n"
      "impfile imp.txt\n"
      "dhfile dh.txt\n"
      "end\n");
  const instructionsettings& d = r.settings;
  EXPECT_EQ(d.titlestart, 8);
  EXPECT_EQ(d.pedfile, fixtext("Data/Ped.TXT", 200));
  EXPECT_EQ(d.datafile, fixtext("12", 200));  // an integer word is a name as well
  EXPECT_EQ(d.resfile, fixtext("res.txt", 200));  // a line of three words leaves it
  EXPECT_EQ(d.tmpdir, fixtext("/scratch/tmp", 200));
  EXPECT_EQ(d.tablefile, fixtext("tab.txt", 200));
  EXPECT_EQ(d.parfile, fixtext("par.txt", 200));
  EXPECT_EQ(d.inbrfile, fixtext("inbr.txt", 200));
  EXPECT_TRUE(d.useinbr);
  EXPECT_EQ(d.impfile, fixtext("imp.txt", 200));
  EXPECT_EQ(d.dhfile, fixtext("dh.txt", 200));
  EXPECT_TRUE(d.doublehaploids);
  EXPECT_EQ(d.npedcolumns, 3);
  EXPECT_TRUE(holdsnoname(d.ermfile));
}

TEST(SectionActions, FileNamesAreKeptWhole) {
  // Longer than the 200-character field: kept whole, never cut; a short name is padded.
  const std::string ped = "p/" + std::string(298, 'p'), data = std::string(250, 'd');
  const std::string erm = std::string(201, 'e'), chip = std::string(400, 'c');
  const instructionreader r = passtext("pedfile " + ped + "\nanimal I\ndatafile " + data + "\nanimal I\nermfile " +
                                       erm + "\nanimal I\ncvrtable t\nsnpfile\nanimal I\nsnp1 " + chip + "\nend\n");
  const instructionsettings& d = r.settings;
  EXPECT_EQ(d.pedfile, ped);
  EXPECT_EQ(d.datafile, data);
  EXPECT_EQ(d.ermfile, erm);
  EXPECT_EQ(d.tablefile, fixtext("t", 200));
  EXPECT_EQ(labelvalue(d.snpfiles, 1), chip);
}

TEST(SectionActions, Preconditioner) {
  struct preconcase {
    const char* text;
    bool noprecon;
    const char* withinbl;
  };
  for (const preconcase& c : std::vector<preconcase>{
           {"precon\nend\n", false, ""},
           {"precon =\nend\n", false, ""},
           {"precon N\nend\n", true, ""},
           {"precon b\nend\n", false, "b"},
           {"precon D\nprecon b\nend\n", false, "d"},  // a value once set stays
       }) {
    const instructionreader r = passtext(c.text);
    EXPECT_EQ(r.settings.noprecon, c.noprecon) << c.text;
    EXPECT_EQ(qualifiervalue(r.settings.qualifiervalues, kw_withinbl, 1), fixtext(c.withinbl, 19)) << c.text;
    EXPECT_EQ(qualifiervalue(r.settings.qualifiervalues, kw_acrossbl, 1), fixtext(c.withinbl, 19)) << c.text;
  }
}

TEST(SectionActions, ErmfileLine) {
  struct ermcase {
    const char* text;
    bool noermfilespec;
    const char* ermfile;  // nullptr: no name
  };
  for (const ermcase& c : std::vector<ermcase>{
           // Without a file name the content lines get no name-length check.
           {"ERMFILE\nAnIdFieldOfTwentyFiveChrs I\nend\n", true, nullptr},
           {"ERMFILE =\nend\n", true, nullptr},
           {"ERMFILE Geno.txt\nend\n", false, "Geno.txt"},
       }) {
    const instructionreader r = passtext(c.text);
    EXPECT_TRUE(r.settings.extrelmat) << c.text;
    EXPECT_EQ(r.settings.noermfilespec, c.noermfilespec) << c.text;
    if (c.ermfile == nullptr)
      EXPECT_TRUE(holdsnoname(r.settings.ermfile)) << c.text;
    else
      EXPECT_EQ(r.settings.ermfile, fixtext(c.ermfile, 200)) << c.text;
  }
}

TEST(SectionActions, RepeatedPedigreeSectionsAddUpTheirColumns) {
  const instructionreader r =
      passtext("pedfile a.txt\nanimal I\nsire I\ndam I\npedfile b.txt\nanimal I\nsire I\ndam I\nbreed I\nend\n");
  EXPECT_EQ(r.settings.npedcolumns, 7);
  EXPECT_EQ(filenameof(r.settings.pedfile), "b.txt");
}

TEST(SectionActions, CovarianceMatrixFiles) {
  using strings = std::vector<std::string>;
  EXPECT_EQ(passtext("cvmatrix\nA.txt\n/data/b.TXT\nc.txt\nend\n").settings.cvmatrixfiles.values,
            (strings{"", "A.txt", "/data/b.TXT", "c.txt"}));
  EXPECT_EQ(passtext("cvmatrix\nend\n").settings.cvmatrixfiles.count(), 0);
  // A second section adds its own lines after those of the first.
  EXPECT_EQ(passtext("cvmatrix\na.txt\nb.txt\nend\ncvmatrix\nc.txt\nend\n").settings.cvmatrixfiles.values,
            (strings{"", "a.txt", "b.txt", "c.txt"}));
}

TEST(SectionActions, LongNamesInPedigreeAndDataSectionsAreWarnedOf) {
  std::string dir = scratchdir("warnings");
  auto r = runinprocess(
      [] {
        passtext("datafile d.txt\nAnimalCode I\nbw R\nHerdYear I\nHerdYears I\npedfile p.txt\nAbcdefghijKlmnopqrs I\n"
                 "model\nbw ~ AnimalCode\nend\n");
      },
      dir);
  EXPECT_EQ(r.status, 0);
  // A name of 8 characters is used whole; one of 9 is warned of.
  const std::string expected =
      " WARNING: the name animalcode has more than 8 characters; only animalco is used\n"
      " WARNING: the name herdyears has more than 8 characters; only herdyear is used\n"
      " WARNING: the name abcdefghijklmnopqrs has more than 8 characters; only abcdefgh\n"
      " is used\n";  // a record of 88 characters goes on in a second line, divided at a blank
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(readfile(dir + "/fort.9"), expected);
}

TEST(SectionActions, NoWarningOutsidePedigreeAndDataSectionsNorForASectionName) {
  // The PEDFILE pre-scan ends at the SNPPARFILE line, although that word has 10 characters;
  // names in other sections get no warning; an older warning file stays as it was.
  std::string dir = scratchdir("nowarnings");
  writefile(dir + "/fort.9", "older warnings\n");
  auto r = runinprocess(
      [] {
        passtext("datafile d.txt\nanimal I\nbw R\npedfile p.txt\nanimal I\nsnpparfile\n"
                 "cvmatrix\nCovarianceFile.txt\nmodel\nbw ~ animal\nend\n");
        if (io::warningfileopen()) std::printf("warning file created\n");
      },
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readfile(dir + "/fort.9"), "older warnings\n");
}

}  // namespace
}  // namespace tvx
