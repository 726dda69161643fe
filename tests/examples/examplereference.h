// A reference computation of a bundled example's report tables, written the plainest way and
// independent of the program's code: it reads the example's instruction, pedigree, genotype
// and data files itself, gives every individual its generation number, its dense Q row and
// its genomic base contribution, and from these the figures of the four reports.
//
// Arithmetic follows the program's rules: Q fractions, shares, terms and quotients are 32-bit
// reals; every sum over individuals adds 32-bit terms to a 64-bit sum in internal-code order
// and is rounded to 32-bit once complete; the statistics over pairs of base populations are
// 32-bit. Base populations and effect-trait codes are numbered 1.. as the reports list them;
// index 0 of every vector below stands for base population or code 1.
//
// It reads the forms the example generator writes: an instruction file of TITLE, DATAFILE
// (with "!missing"), PEDFILE (with "!yostra" in yostra mode), ERMFILE and MODEL lines of the
// form "trait ~ ... g(effect effect)", a pedigree of records animal, sire, dam, a genotype
// file of one ID per line and a data file of one record per line. Anything else is a test
// failure, not a guess.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvxtest {

// The figures of one auto-similarity analysis.
struct refautosim {
  std::string name;                 // "Genotype", "Phen: <label>" or "Gen&Phen: <label>"
  std::vector<bool> hasinfo;        // per base population: some element of its row is not -1
  std::vector<float> minimum, maximum, mean;  // over its valid pairs (rows with information)
  std::vector<int> nzero, nunity;   // its pairs with |AS| <= 1.0E-8 and with AS > 0.95
  std::vector<std::vector<int>> partners;  // its near-unity partners, base populations 1..
  int nnoinfo = 0;                  // base populations without information
  int nbasepopunity = 0;            // base populations with a near-unity partner
  std::vector<int> histogram;       // 10 bins of AS(i, j), i with information, j != i
};

// The figures of the four reports of one example.
struct examplereference {
  bool yostra = false;
  std::int32_t nindiv = 0;
  std::int32_t npop = 0;
  std::int32_t highestparentcode = 0;     // the largest parent code of the pedigree
  std::vector<std::string> poplabels;     // default mode only: the group code as text
  std::vector<std::string> efftrlabels;   // effect name, "_", trait name
  std::vector<int> pergeneration;         // individuals of generation 1, 2, ... (index 0: 1)
  int ngenomicbase = 0;                   // genotyped individuals with a contribution

  // Descriptive statistics.
  int nbaseindiv = 0;
  std::vector<std::vector<int>> recordtypes;  // per base population: types 1, 2, 3
  std::vector<int> sizeclasses;               // 9 classes of Table 1

  // Auto-similarity: the genotype analysis, then the phenotype and the genotype-and-phenotype
  // analyses of codes 1.. .
  std::vector<refautosim> autosim;

  // Weighted generations.
  std::vector<float> weightedsize, weightedgenerations;  // sums of c q and c q (generation - 1)
  std::vector<int> sizeclasses41, generationclasses42;   // 7 and 5 classes

  // Equivalent numbers: per analysis (same order as autosim) the sum of every base
  // population, and the 8 classes of its Table 2 row.
  std::vector<std::vector<float>> equivalent;
  std::vector<std::vector<int>> equivalentclasses;
};

// The reference figures of the example whose input files stand in folder dir and whose
// instruction file there is named instructions. Fails the current test (and returns what it
// has) on an input it does not read.
examplereference referenceof(const std::string& dir, const std::string& instructions);

}  // namespace tvxtest
