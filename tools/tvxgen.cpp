// tvxgen: writes a complete, realistic case for Tessivondra from a seed and a few sizes:
// the instruction file, the pedigree, the genotype file (in one of its four forms), the
// data file and, in yostra mode, the solver code file "ysCodes.bin".
//
// Entry point: main; `tvxgen --help` lists the options. One summary line goes to standard
// output. Exit status 0 when the case is written, 1 for a bad option, 2 when a file cannot
// be written.
//
// The population. Breeds (sub-populations) are bred side by side over a number of birth
// years, the cohorts growing over time. The first two years are founders with two unknown
// parents. After that every birth takes its dam at random among the females of its breed
// aged 2 to 10 (younger ones preferred), so a dam has few offspring, and its sire among the
// sires active that year, weighted by a heavy-tailed popularity, so a few sires have many
// offspring over several years. Each year a few males become sires, and a few imported
// sires with unknown parents join. A small share of births are terminal crosses (a sire of
// another breed; never used as parents); some births have one or two unknown parents, more
// often in early years. Unknown parents are assigned to base populations by breed, by
// selection path (sire or dam of a male or a female) and by birth cohort, the cohorts of a
// path holding equal numbers of unknown parents.
//
// Conventions. Individuals are indexed 0..n-1 in birth order; a parent slot holds the index
// of a known parent or -(1 + g) for an unknown parent of base population g (0-based). A
// known parent is born at least two years before its offspring, so its index is lower.
// Default mode: IDs rise in birth order with small gaps, base populations are the codes
// -1, -2, ...; records in birth order. Yostra mode: IDs are 1..n, base population g is
// n + 1 + g; records in birth order or shuffled.
//
// Determinism: every random draw comes from one xoshiro256** stream seeded by splitmix64,
// and only IEEE basic operations and sqrt touch floating point, so a seed gives the same
// files on every machine and library.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tvxgen {

// ---------------------------------------------------------------------------------------
// Random numbers.

struct rng {
  uint64_t s[4];  // xoshiro256** state
};

// Next value of the splitmix64 sequence whose state is x; used to seed the generator.
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Seeds r from seed.
void seedrng(rng& r, uint64_t seed) {
  uint64_t x = seed;
  for (uint64_t& w : r.s) w = splitmix(x);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Next 64 random bits.
uint64_t nextbits(rng& r) {
  uint64_t result = rotl(r.s[1] * 5, 7) * 9;
  uint64_t t = r.s[1] << 17;
  r.s[2] ^= r.s[0];
  r.s[3] ^= r.s[1];
  r.s[1] ^= r.s[2];
  r.s[0] ^= r.s[3];
  r.s[2] ^= t;
  r.s[3] = rotl(r.s[3], 45);
  return result;
}

// Uniform real in [0, 1).
double uniform(rng& r) { return double(nextbits(r) >> 11) * 0x1.0p-53; }

// Uniform integer in [0, n); n above 0.
uint64_t below(rng& r, uint64_t n) {
  return uint64_t((static_cast<unsigned __int128>(nextbits(r)) * n) >> 64);
}

// True with probability p.
bool chance(rng& r, double p) { return uniform(r) < p; }

// Roughly standard normal: the centred sum of four uniforms, scaled to variance 1.
double normal(rng& r) {
  double s = uniform(r) + uniform(r) + uniform(r) + uniform(r);
  return (s - 2.0) * 1.7320508075688772;
}

// x rounded down or up at random so that its expected value is x; x at least 0.
int64_t stochasticround(rng& r, double x) {
  int64_t whole = int64_t(x);
  return whole + (chance(r, x - double(whole)) ? 1 : 0);
}

// Number of failures before the first success, success probability p, at most cap.
int geometric(rng& r, double p, int cap) {
  int k = 0;
  while (k < cap && !chance(r, p)) ++k;
  return k;
}

// ---------------------------------------------------------------------------------------
// Options.

enum class genoform { plain, tri, stream, plink, yssnp };
const char* const formname[5] = {"plain", "tri", "stream", "plink", "yssnp"};  // in that order

struct options {
  uint64_t seed = 1;
  int64_t nindiv = 3000;         // individuals
  int64_t npop = 12;             // base populations asked for
  int64_t ngeno = -1;            // genotyped individuals; -1: a tenth of the individuals
  int64_t generations = 30;      // about the deepest generation number
  int64_t ntraits = 2;           // traits on the MODEL lines
  int64_t neffects = 2;          // genetic effects: animal, or animal and dam (maternal)
  int64_t nbreeds = 0;           // 0: chosen from the number of base populations
  int64_t nloops = 0;            // individuals made their own ancestors
  bool yostra = false;           // yostra mode
  bool shuffled = false;         // yostra mode: records in random order
  bool yscodes = true;           // yostra mode: write "ysCodes.bin"
  genoform form = genoform::plain;
  std::string outdir = ".";
  std::string prefix = "tvx";
};

const char* const usage =
    "usage: tvxgen [options]\n"
    "  --seed S           seed of the random numbers (default 1)\n"
    "  --individuals N    individuals in the pedigree (default 3000)\n"
    "  --basepops G       base populations (default 12)\n"
    "  --genotyped K      genotyped individuals (default a tenth of N)\n"
    "  --generations D    about the deepest generation number (default 30)\n"
    "  --breeds B         breeds bred apart (default about one per 15 base populations)\n"
    "  --traits T         traits, 1 to 8 (default 2: bw ww)\n"
    "  --effects E        genetic effects: 1 animal, 2 animal and dam (default 2)\n"
    "  --mode M           default or yostra (default: default)\n"
    "  --order O          birth or shuffled record order; shuffled only in yostra mode\n"
    "  --no-yscodes       yostra mode: do not write ysCodes.bin\n"
    "  --loops L          make L individuals their own ancestors: each takes one of its\n"
    "                     younger descendants as sire or dam, the rest of the case\n"
    "                     unchanged (default 0); in default mode such a parent's record\n"
    "                     comes after the record that names it\n"
    "  --geno F           genotype file form: plain, tri, stream, plink or yssnp\n"
    "                     (plink: a .fam file named as .bed; yssnp: the same through\n"
    "                     a SNPFILE section) (default plain)\n"
    "  --out DIR          output directory, made when missing (default .)\n"
    "  --prefix P         file name prefix (default tvx): P.inp, P_ped.txt, ...\n";

// Writes message and the hint to standard error and ends with status 1.
[[noreturn]] void badoption(const std::string& message) {
  std::fprintf(stderr, "tvxgen: %s\n(tvxgen --help lists the options)\n", message.c_str());
  std::exit(1);
}

// Reads text as a whole decimal number within [lo, hi]; a bad option otherwise.
int64_t numberoption(const std::string& name, const std::string& text, int64_t lo, int64_t hi) {
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    badoption(name + " needs a whole number, not '" + text + "'");
  }
  int64_t v = std::stoll(text);
  if (v < lo || v > hi) {
    badoption(name + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
  }
  return v;
}

// A prefix must make plain file names that the instruction file can carry as one word.
bool validprefix(const std::string& p) {
  if (p.empty() || p.size() > 100) return false;
  if (!((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) return false;
  for (char c : p) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string lowered(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

// The genotype file name as the instruction file gives it.
std::string genoname(const options& o) {
  switch (o.form) {
    case genoform::tri: return o.prefix + "_geno_tri.txt";
    case genoform::stream: return o.prefix + "_geno.stream";
    case genoform::plink:
    case genoform::yssnp: return o.prefix + "_geno.bed";
    case genoform::plain: break;
  }
  return o.prefix + "_geno.txt";
}

// The genotype file as written (the .bed name is read as .fam).
std::string genofilewritten(const options& o) {
  if (o.form == genoform::plink || o.form == genoform::yssnp) return o.prefix + "_geno.fam";
  return genoname(o);
}

// Reads the command line into o; stops with status 1 on a bad option.
options parseoptions(int argc, char** argv) {
  options o;
  bool noyscodes = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    if (a == "--no-yscodes") {
      noyscodes = true;
      continue;
    }
    if (i + 1 >= argc) badoption("option " + a + " needs a value, or is unknown");
    std::string v = argv[++i];
    if (a == "--seed") {
      o.seed = uint64_t(numberoption(a, v, 0, INT64_MAX));
    } else if (a == "--individuals") {
      o.nindiv = numberoption(a, v, 1, 500000000);
    } else if (a == "--basepops") {
      o.npop = numberoption(a, v, 1, 100000);
    } else if (a == "--genotyped") {
      o.ngeno = numberoption(a, v, 0, 500000000);
    } else if (a == "--generations") {
      o.generations = numberoption(a, v, 1, 200);
    } else if (a == "--breeds") {
      o.nbreeds = numberoption(a, v, 1, 1000);
    } else if (a == "--loops") {
      o.nloops = numberoption(a, v, 0, 1000000);
    } else if (a == "--traits") {
      o.ntraits = numberoption(a, v, 1, 8);
    } else if (a == "--effects") {
      o.neffects = numberoption(a, v, 1, 2);
    } else if (a == "--mode") {
      if (v != "default" && v != "yostra") badoption("--mode is default or yostra");
      o.yostra = v == "yostra";
    } else if (a == "--order") {
      if (v != "birth" && v != "shuffled") badoption("--order is birth or shuffled");
      o.shuffled = v == "shuffled";
    } else if (a == "--geno") {
      if (v == "plain") o.form = genoform::plain;
      else if (v == "tri") o.form = genoform::tri;
      else if (v == "stream") o.form = genoform::stream;
      else if (v == "plink") o.form = genoform::plink;
      else if (v == "yssnp") o.form = genoform::yssnp;
      else badoption("--geno is plain, tri, stream, plink or yssnp");
    } else if (a == "--out") {
      if (v.empty()) badoption("--out needs a directory");
      o.outdir = v;
    } else if (a == "--prefix") {
      if (!validprefix(v)) {
        badoption("--prefix must begin with a letter and hold only letters, digits, '_', '-' "
                  "and '.' (at most 100 characters)");
      }
      o.prefix = v;
    } else {
      badoption("unknown option " + a);
    }
  }
  if (o.ngeno < 0) o.ngeno = o.nindiv / 10;
  if (o.ngeno > o.nindiv) badoption("--genotyped cannot exceed --individuals");
  if (o.shuffled && !o.yostra) {
    badoption("--order shuffled needs --mode yostra: in default mode parents come first");
  }
  if (noyscodes && !o.yostra) badoption("--no-yscodes belongs to --mode yostra");
  o.yscodes = o.yostra && !noyscodes;
  if (o.yostra && o.nindiv + o.npop > INT32_MAX) badoption("too many IDs for yostra mode");
  // The genotype reader picks the form by the lower-cased name: "_tri" first, then
  // "stream"; a prefix must not turn the name into another form.
  std::string name = lowered(genoname(o));
  bool tri = name.find("_tri") != std::string::npos;
  bool stream = name.find("stream") != std::string::npos;
  bool clash = (o.form == genoform::tri) ? false
               : (o.form == genoform::stream) ? tri
                                              : (o.form == genoform::plain && (tri || stream));
  if (clash) {
    badoption("the prefix makes the genotype file name '" + genoname(o) +
              "' read in another form; choose another prefix");
  }
  return o;
}

// ---------------------------------------------------------------------------------------
// The population.

const int foundyears = 2;   // years of founders; also the youngest parent age
const int maxdamage = 10;   // oldest dam
const int maxsirespan = 12; // longest service of a sire, years

struct sireinfo {
  int32_t indiv;  // index of the sire
  int32_t start;  // first year of service
  int32_t end;    // year after the last year of service
  double weight;  // popularity
};

struct population {
  int64_t n = 0;       // individuals
  int nyears = 0;      // birth years 0..nyears-1
  int firstyear = 0;   // calendar year of birth year 0
  int nbreeds = 0;
  int nherds = 0;
  std::vector<int64_t> blockstart;   // first index of (year, breed), year-major; one more
  std::vector<int32_t> sire, dam;    // parent slots (see the header)
  std::vector<uint16_t> year;        // birth year index
  std::vector<uint16_t> breed;
  std::vector<uint8_t> female;       // 1 female, 0 male
  std::vector<uint8_t> crossbred;    // terminal cross: never a parent
  std::vector<uint8_t> issire;       // selected as a sire
  std::vector<int32_t> herd;         // herd number 0..nherds-1
  std::vector<float> gvalue;         // genetic value, drives the trait values
  std::vector<int32_t> herdstart;    // first herd of each breed; one more
  // Base populations actually used, 0..ngroups-1.
  int ngroups = 0;
  std::vector<int> groupbreed;                // breed of each base population
  std::vector<int> grouppath;                 // its selection path, -1 when paths merged
  std::vector<int> groupfirst, grouplast;     // birth years (indices) of its offspring
  // Results of the shape pass.
  int deepest = 0;          // deepest generation number
  double meannonzero = 0;   // mean count of base populations per Q row
};

// First index and one past the last index of the births of breed b in year y.
int64_t blockbegin(const population& p, int y, int b) {
  return p.blockstart[size_t(y) * p.nbreeds + b];
}
int64_t blockend(const population& p, int y, int b) {
  return p.blockstart[size_t(y) * p.nbreeds + b + 1];
}

// Splits total into parts proportional to weights, by largest remainders; sums to total.
std::vector<int64_t> apportion(int64_t total, const std::vector<double>& weights) {
  double sum = 0;
  for (double w : weights) sum += w;
  std::vector<int64_t> parts(weights.size());
  std::vector<std::pair<double, size_t>> rest;
  int64_t given = 0;
  for (size_t k = 0; k < weights.size(); ++k) {
    double exact = double(total) * weights[k] / sum;
    parts[k] = int64_t(exact);
    given += parts[k];
    rest.push_back({exact - double(parts[k]), k});
  }
  std::stable_sort(rest.begin(), rest.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; given < total; k = (k + 1) % rest.size()) {
    ++parts[rest[k].second];
    ++given;
  }
  return parts;
}

// Years, breeds, cohort sizes and herds; allocates the per-individual tables.
void layout(population& p, const options& o) {
  p.n = o.nindiv;
  // The deepest line of descent runs mostly through young dams: about 8/3 years per
  // generation gives a deepest generation number near the one asked for.
  p.nyears = int(std::max<int64_t>(foundyears + 1, (8 * o.generations) / 3));
  p.firstyear = 2024 - p.nyears;
  // Breeds kept apart keep Q rows sparse: about one breed per 15 base populations gives
  // about ten nonzero fractions per row.
  int64_t b = o.nbreeds > 0 ? o.nbreeds : std::max<int64_t>(1, (o.npop + 7) / 15);
  p.nbreeds = int(std::min<int64_t>({b, o.npop, o.nindiv}));

  std::vector<double> yearweight(static_cast<size_t>(p.nyears));
  for (int y = 0; y < p.nyears; ++y) yearweight[y] = 1.0 + 3.0 * y / std::max(1, p.nyears - 1);
  std::vector<int64_t> peryear = apportion(p.n, yearweight);
  std::vector<double> share(static_cast<size_t>(p.nbreeds));
  for (int k = 0; k < p.nbreeds; ++k) share[k] = 2.0 / (k + 2.0);
  p.blockstart.assign(size_t(p.nyears) * p.nbreeds + 1, 0);
  int64_t at = 0;
  std::vector<int64_t> perbreed(static_cast<size_t>(p.nbreeds), 0);
  for (int y = 0; y < p.nyears; ++y) {
    std::vector<int64_t> parts = apportion(peryear[y], share);
    for (int k = 0; k < p.nbreeds; ++k) {
      p.blockstart[size_t(y) * p.nbreeds + k] = at;
      at += parts[k];
      perbreed[k] += parts[k];
    }
  }
  p.blockstart.back() = at;

  p.herdstart.assign(size_t(p.nbreeds) + 1, 0);
  for (int k = 0; k < p.nbreeds; ++k) {
    p.herdstart[k + 1] = p.herdstart[k] + int32_t(std::max<int64_t>(1, perbreed[k] / 150));
  }
  p.nherds = p.herdstart.back();

  size_t n = size_t(p.n);
  p.sire.assign(n, -1);
  p.dam.assign(n, -1);
  p.year.assign(n, 0);
  p.breed.assign(n, 0);
  p.female.assign(n, 0);
  p.crossbred.assign(n, 0);
  p.issire.assign(n, 0);
  p.herd.assign(n, 0);
  p.gvalue.assign(n, 0.0f);
}

// Genetic level of an unknown parent born around year y: the trend of the population.
double unknownlevel(int y) { return 0.03 * (y - foundyears); }

// A random herd of breed b.
int32_t randomherd(const population& p, rng& r, int b) {
  return p.herdstart[b] + int32_t(below(r, uint64_t(p.herdstart[b + 1] - p.herdstart[b])));
}

// Active sires of one breed in one year, with cumulative weights for drawing.
struct sirepool {
  std::vector<int32_t> indiv;
  std::vector<double> cumweight;
};

// Draws a sire from pool by weight; -1 when the pool is empty.
int32_t drawsire(const sirepool& pool, rng& r) {
  if (pool.indiv.empty()) return -1;
  double u = uniform(r) * pool.cumweight.back();
  size_t k = size_t(std::upper_bound(pool.cumweight.begin(), pool.cumweight.end(), u) -
                    pool.cumweight.begin());
  return pool.indiv[std::min(k, pool.indiv.size() - 1)];
}

// Draws a dam of breed b for a birth in year y: a purebred female aged 2 to maxdamage,
// younger ages preferred; -1 when none is found.
int32_t drawdam(const population& p, rng& r, int y, int b) {
  double cum[maxdamage + 1];
  int years[maxdamage + 1];
  int m = 0;
  double total = 0;
  double survive = 1.0;
  for (int age = foundyears; age <= maxdamage && y - age >= 0; ++age) {
    int64_t size = blockend(p, y - age, b) - blockbegin(p, y - age, b);
    total += double(size) * survive;
    cum[m] = total;
    years[m] = y - age;
    ++m;
    survive *= 0.85;
  }
  if (total <= 0) return -1;
  for (int attempt = 0; attempt < 64; ++attempt) {
    double u = uniform(r) * total;
    int k = 0;
    while (k < m - 1 && cum[k] <= u) ++k;
    int64_t first = blockbegin(p, years[k], b);
    int64_t size = blockend(p, years[k], b) - first;
    if (size <= 0) continue;
    int64_t i = first + int64_t(below(r, uint64_t(size)));
    if (p.female[i] && !p.crossbred[i]) return int32_t(i);
  }
  return -1;
}

// Builds the pool of breed b for year y from its sire registry; first is the registry
// position before which no sire can be active any more (advanced here).
void buildpool(sirepool& pool, const std::vector<sireinfo>& registry, size_t& first, int y) {
  pool.indiv.clear();
  pool.cumweight.clear();
  while (first < registry.size() && registry[first].end <= y) ++first;
  double total = 0;
  for (size_t k = first; k < registry.size(); ++k) {
    const sireinfo& s = registry[k];
    if (s.start <= y && y < s.end) {
      total += s.weight;
      pool.indiv.push_back(s.indiv);
      pool.cumweight.push_back(total);
    }
  }
}

// Makes the sires born in year y of breed b: imported sires of the block and a few of its
// purebred males; appends them to registry in index order.
void selectsires(population& p, rng& r, std::vector<sireinfo>& registry, int y, int b,
                 int64_t nimported) {
  int64_t first = blockbegin(p, y, b);
  int64_t last = blockend(p, y, b);
  int64_t males = 0;
  for (int64_t i = first; i < last; ++i) males += (!p.female[i] && !p.crossbred[i]) ? 1 : 0;
  int64_t domestic =
      std::max<int64_t>(males > 0 ? 1 : 0, stochasticround(r, 0.01 * double(males)));
  for (int64_t i = first; i < first + nimported; ++i) p.issire[i] = 1;
  int64_t chosen = nimported;
  int64_t wanted = nimported + std::min(domestic, males - nimported);
  int64_t size = last - first;
  for (int attempt = 0; chosen < wanted && attempt < 100000; ++attempt) {
    int64_t i = first + int64_t(below(r, uint64_t(size)));
    if (p.female[i] || p.crossbred[i] || p.issire[i]) continue;
    p.issire[i] = 1;
    ++chosen;
  }
  for (int64_t i = first; i < last; ++i) {
    if (!p.issire[i]) continue;
    sireinfo s;
    s.indiv = int32_t(i);
    s.start = y + foundyears + int32_t(below(r, 2));
    s.end = s.start + 1 + geometric(r, 0.25, maxsirespan - 1);
    s.weight = std::min(40.0, 1.0 / std::sqrt(1.0 - uniform(r)));
    if (i < first + nimported) s.weight *= 2.0;
    registry.push_back(s);
  }
}

// Generates every individual: sex, breed, parents (unknown ones marked -1), herd, genetic
// value, and the sires.
void breed(population& p, rng& r) {
  std::vector<std::vector<sireinfo>> registry(static_cast<size_t>(p.nbreeds));
  std::vector<size_t> registryfirst(static_cast<size_t>(p.nbreeds), 0);
  std::vector<sirepool> pools(static_cast<size_t>(p.nbreeds));
  for (int y = 0; y < p.nyears; ++y) {
    for (int b = 0; b < p.nbreeds; ++b) buildpool(pools[b], registry[b], registryfirst[b], y);
    double early = 1.0 - double(y) / p.nyears;  // unknown parents are commoner early on
    double pboth = 0.01 + 0.02 * early;
    double psire = 0.02 + 0.08 * early;
    double pdam = 0.005 + 0.015 * early;
    for (int b = 0; b < p.nbreeds; ++b) {
      int64_t first = blockbegin(p, y, b);
      int64_t last = blockend(p, y, b);
      int64_t nimported = 0;
      if (y >= foundyears) {
        nimported = std::min(last - first, stochasticround(r, 0.002 * double(last - first)));
      }
      for (int64_t i = first; i < last; ++i) {
        p.year[i] = uint16_t(y);
        p.breed[i] = uint16_t(b);
        bool founder = y < foundyears;
        bool imported = i < first + nimported;
        p.female[i] = imported ? 0 : uint8_t(below(r, 2));
        int32_t s = -1;
        int32_t d = -1;
        if (!founder && !imported) {
          double u = uniform(r);
          bool sireknown = true;
          bool damknown = true;
          if (u < pboth) {
            sireknown = damknown = false;
          } else if (u < pboth + psire) {
            sireknown = false;
          } else if (u < pboth + psire + pdam) {
            damknown = false;
          }
          if (damknown) d = drawdam(p, r, y, b);
          if (sireknown) {
            int sb = b;
            if (p.nbreeds > 1 && chance(r, 0.02)) {
              sb = int((b + 1 + below(r, uint64_t(p.nbreeds - 1))) % p.nbreeds);
              p.crossbred[i] = 1;
            }
            s = drawsire(pools[sb], r);
            if (s < 0) p.crossbred[i] = 0;
          }
        }
        p.sire[i] = s;
        p.dam[i] = d;
        p.herd[i] = (d >= 0 && chance(r, 0.95)) ? p.herd[d] : randomherd(p, r, b);
        double gs = s >= 0 ? p.gvalue[s] : unknownlevel(y);
        double gd = d >= 0 ? p.gvalue[d] : unknownlevel(y);
        p.gvalue[i] = float(0.5 * (gs + gd) + 0.7071 * normal(r));
      }
      selectsires(p, r, registry[b], y, b, nimported);
    }
  }
}

// Selection path of an unknown parent: 0 sire of a male, 1 dam of a male, 2 sire of a
// female, 3 dam of a female.
int pathof(const population& p, int64_t i, bool damslot) {
  return (p.female[i] ? 2 : 0) + (damslot ? 1 : 0);
}

const char* const pathname[4] = {"SS", "DS", "SD", "DD"};

// Assigns every unknown parent slot its base population: the breeds share the npop base
// populations by size; within a breed by path and birth cohort, the cohorts of a path
// holding equal numbers of unknown parents. Base populations that end up with nobody are
// dropped, and the rest numbered 0..ngroups-1 by breed, cohort and path.
void assigngroups(population& p, int64_t npop) {
  int nb = p.nbreeds;
  std::vector<int64_t> count(static_cast<size_t>(nb) * 4, 0);
  std::vector<double> breedsize(static_cast<size_t>(nb), 0.0);
  for (int64_t i = 0; i < p.n; ++i) {
    int b = p.breed[i];
    breedsize[b] += 1.0;
    if (p.sire[i] < 0) ++count[size_t(b) * 4 + pathof(p, i, false)];
    if (p.dam[i] < 0) ++count[size_t(b) * 4 + pathof(p, i, true)];
  }
  // Every breed gets at least one base population.
  std::vector<int64_t> pergroup = apportion(npop - nb, breedsize);
  std::vector<int64_t> groupfirst(static_cast<size_t>(nb) + 1, 0);
  std::vector<int> paths(static_cast<size_t>(nb)), cohorts(static_cast<size_t>(nb));
  for (int b = 0; b < nb; ++b) {
    int64_t gb = pergroup[b] + 1;
    groupfirst[b + 1] = groupfirst[b] + gb;
    paths[b] = int(std::min<int64_t>(4, gb));
    cohorts[b] = int((gb + paths[b] - 1) / paths[b]);
  }
  std::vector<int64_t> rank(static_cast<size_t>(nb) * 4, 0);
  std::vector<int64_t> members(static_cast<size_t>(npop), 0);
  std::vector<int> first(static_cast<size_t>(npop), INT32_MAX), last(static_cast<size_t>(npop), -1);
  std::vector<uint8_t> pathmask(static_cast<size_t>(npop), 0);
  auto local = [&](int64_t i, bool damslot) {
    int b = p.breed[i];
    int path = pathof(p, i, damslot);
    size_t key = size_t(b) * 4 + path;
    int64_t c = rank[key]++ * cohorts[b] / count[key];
    int64_t gb = groupfirst[b + 1] - groupfirst[b];
    int64_t g = std::min<int64_t>(c * paths[b] + path * paths[b] / 4, gb - 1);
    int64_t k = groupfirst[b] + g;
    ++members[k];
    pathmask[k] |= uint8_t(1 << path);
    first[k] = std::min<int>(first[k], p.year[i]);
    last[k] = std::max<int>(last[k], p.year[i]);
    return k;
  };
  for (int64_t i = 0; i < p.n; ++i) {
    if (p.sire[i] < 0) p.sire[i] = int32_t(-1 - local(i, false));
    if (p.dam[i] < 0) p.dam[i] = int32_t(-1 - local(i, true));
  }
  // Renumber the base populations that have members.
  std::vector<int32_t> renumber(static_cast<size_t>(npop), -1);
  p.ngroups = 0;
  for (int b = 0; b < nb; ++b) {
    for (int64_t k = groupfirst[b]; k < groupfirst[b + 1]; ++k) {
      if (members[k] == 0) continue;
      renumber[k] = p.ngroups++;
      p.groupbreed.push_back(b);
      bool onepath = std::has_single_bit(pathmask[k]);
      p.grouppath.push_back(onepath ? std::countr_zero(pathmask[k]) : -1);
      p.groupfirst.push_back(first[k]);
      p.grouplast.push_back(last[k]);
    }
  }
  for (int64_t i = 0; i < p.n; ++i) {
    if (p.sire[i] < 0) p.sire[i] = -1 - renumber[size_t(-1 - p.sire[i])];
    if (p.dam[i] < 0) p.dam[i] = -1 - renumber[size_t(-1 - p.dam[i])];
  }
}

// The deepest generation number and the mean number of base populations with a nonzero
// share in an individual's Q row, from one pass in birth order.
void measureshape(population& p) {
  size_t words = size_t(p.ngroups + 63) / 64;
  std::vector<uint64_t> sets(static_cast<size_t>(p.n) * words, 0);
  std::vector<uint16_t> gen(static_cast<size_t>(p.n), 0);
  int64_t nonzero = 0;
  int deepest = 0;
  for (int64_t i = 0; i < p.n; ++i) {
    uint64_t* own = &sets[size_t(i) * words];
    int g = 0;
    for (int32_t parent : {p.sire[i], p.dam[i]}) {
      if (parent >= 0) {
        const uint64_t* ps = &sets[size_t(parent) * words];
        for (size_t w = 0; w < words; ++w) own[w] |= ps[w];
        g = std::max<int>(g, gen[parent]);
      } else {
        int k = -1 - parent;
        own[k / 64] |= uint64_t(1) << (k % 64);
      }
    }
    gen[i] = uint16_t(g + 1);
    deepest = std::max(deepest, g + 1);
    for (size_t w = 0; w < words; ++w) nonzero += std::popcount(own[w]);
  }
  p.deepest = deepest;
  p.meannonzero = p.n > 0 ? double(nonzero) / double(p.n) : 0.0;
}

// Makes up to nloops individuals their own ancestors, as a recording error would: an
// individual born in the recent half of the years is entered as the sire (a male) or dam (a
// female) of one of its ancestors one to three generations up, each ancestor changed at
// most once. The draws come from a stream of their own, so the rest of the case is the one
// the same options without loops give. Returns the number of loops made.
int64_t makeloops(population& p, uint64_t seed, int64_t nloops) {
  if (nloops == 0) return 0;
  rng r;
  seedrng(r, seed ^ 0x6c6f6f70732d6f6eULL);
  const int64_t recent = p.blockstart[size_t(p.nyears / 2) * p.nbreeds];
  std::vector<uint8_t> changed(static_cast<size_t>(p.n), 0);
  int64_t made = 0;
  for (int64_t attempt = 0; made < nloops && attempt < 100 * nloops && recent < p.n; ++attempt) {
    int64_t i = recent + int64_t(below(r, uint64_t(p.n - recent)));
    int64_t a = i;
    int64_t steps = 1 + int64_t(below(r, 3));
    for (int64_t k = 0; k < steps; ++k) {
      bool damside = chance(r, 0.5);
      int32_t first = damside ? p.dam[a] : p.sire[a];
      int32_t up = first >= 0 ? first : (damside ? p.sire[a] : p.dam[a]);
      if (up < 0) break;
      a = up;
    }
    if (a == i || changed[a]) continue;
    changed[a] = 1;
    (p.female[i] ? p.dam : p.sire)[a] = int32_t(i);
    ++made;
  }
  return made;
}

// ---------------------------------------------------------------------------------------
// Genotyped individuals.

// Chooses k individuals, biased toward sires and recent birth years: up to half of them
// among the sires born in the recent half of the years, the rest by year with a weight
// that halves every tenth of the years back, at random within a year. Returns a flag per
// individual.
std::vector<uint8_t> choosegenotyped(const population& p, rng& r, int64_t k) {
  std::vector<uint8_t> chosen(static_cast<size_t>(p.n), 0);
  int64_t left = k;
  int64_t sirequota = k / 2;
  for (int64_t i = p.n - 1; i >= 0 && sirequota > 0; --i) {
    if (p.issire[i] && p.year[i] >= p.nyears / 2 && chance(r, 0.9)) {
      chosen[i] = 1;
      --sirequota;
      --left;
    }
  }
  int ny = p.nyears;
  int halving = std::max(1, ny / 10);
  std::vector<int64_t> avail(static_cast<size_t>(ny), 0);
  for (int64_t i = 0; i < p.n; ++i) avail[p.year[i]] += chosen[i] ? 0 : 1;
  std::vector<double> weight(static_cast<size_t>(ny));
  for (int y = 0; y < ny; ++y) weight[y] = std::ldexp(1.0, -((ny - 1 - y) / halving));
  std::vector<int64_t> quota(static_cast<size_t>(ny), 0);
  while (left > 0) {
    double total = 0;
    for (int y = 0; y < ny; ++y) total += double(avail[y] - quota[y]) * weight[y];
    if (total <= 0) break;
    int64_t round = left;
    int64_t taken = 0;
    for (int y = ny - 1; y >= 0; --y) {
      int64_t room = avail[y] - quota[y];
      int64_t q = std::min(room, int64_t(double(round) * double(room) * weight[y] / total));
      q = std::min(q, left);
      quota[y] += q;
      left -= q;
      taken += q;
    }
    if (taken == 0) {
      for (int y = ny - 1; y >= 0 && left > 0; --y) {
        if (avail[y] > quota[y]) {
          ++quota[y];
          --left;
        }
      }
    }
  }
  std::vector<int64_t> pick;
  for (int y = 0; y < ny; ++y) {
    if (quota[y] == 0) continue;
    pick.clear();
    for (int b = 0; b < p.nbreeds; ++b) {
      for (int64_t i = blockbegin(p, y, b); i < blockend(p, y, b); ++i) {
        if (!chosen[i]) pick.push_back(i);
      }
    }
    for (int64_t j = 0; j < quota[y]; ++j) {
      int64_t m = j + int64_t(below(r, uint64_t(pick.size() - j)));
      std::swap(pick[j], pick[m]);
      chosen[pick[j]] = 1;
    }
  }
  return chosen;
}

// ---------------------------------------------------------------------------------------
// Output.

// A buffered output file; a failed write ends the run with status 2.
struct outfile {
  std::FILE* f = nullptr;
  std::string path;
  std::vector<char> buf;
  size_t used = 0;
};

[[noreturn]] void writefailed(const std::string& path) {
  std::fprintf(stderr, "tvxgen: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
  std::exit(2);
}

void openout(outfile& o, const std::string& path) {
  o.path = path;
  o.f = std::fopen(path.c_str(), "wb");
  if (!o.f) writefailed(path);
  o.buf.resize(size_t(1) << 20);
  o.used = 0;
}

void flushout(outfile& o) {
  if (o.used > 0 && std::fwrite(o.buf.data(), 1, o.used, o.f) != o.used) writefailed(o.path);
  o.used = 0;
}

void closeout(outfile& o) {
  flushout(o);
  if (std::fclose(o.f) != 0) writefailed(o.path);
  o.f = nullptr;
}

// Makes room for at least 64 more bytes.
inline void room(outfile& o) {
  if (o.used + 64 > o.buf.size()) flushout(o);
}

inline void putch(outfile& o, char c) {
  room(o);
  o.buf[o.used++] = c;
}

void puttext(outfile& o, const std::string& s) {
  for (char c : s) putch(o, c);
}

// Writes v in decimal.
inline void putint(outfile& o, int64_t v) {
  room(o);
  char digits[24];
  int n = 0;
  uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  do {
    digits[n++] = char('0' + u % 10);
    u /= 10;
  } while (u > 0);
  if (v < 0) o.buf[o.used++] = '-';
  while (n > 0) o.buf[o.used++] = digits[--n];
}

// Writes v with one decimal, rounded half up.
inline void puttenths(outfile& o, double v) {
  int64_t t = int64_t(std::floor(v * 10.0 + 0.5));
  if (t < 0) {
    putch(o, '-');
    t = -t;
  }
  putint(o, t / 10);
  putch(o, '.');
  putch(o, char('0' + t % 10));
}

// Writes herd h as its label: "H" and the herd's number, at least six digits.
void putherd(outfile& o, int32_t h) {
  putch(o, 'H');
  int64_t number = int64_t(h) + 1;
  for (int64_t limit = 100000; limit > 1 && number < limit; limit /= 10) putch(o, '0');
  putint(o, number);
}

// Writes v as a signed 32-bit little-endian integer.
void putint32le(outfile& o, int64_t v) {
  uint32_t u = uint32_t(int32_t(v));
  for (int k = 0; k < 4; ++k) putch(o, char((u >> (8 * k)) & 0xff));
}

// Writes s as a text of 25 bytes, cut or blank-padded.
void puttext25(outfile& o, const std::string& s) {
  for (size_t k = 0; k < 25; ++k) putch(o, k < s.size() ? s[k] : ' ');
}

// IDs as the files carry them.
struct idmaker {
  bool yostra = false;
  int64_t n = 0;
  std::vector<int32_t> id;  // default mode: ID of each index
};

// Gives every individual its ID: yostra mode 1..n in birth order; default mode rising in
// birth order with steps of 1 or 2.
idmaker makeids(const population& p, const options& o, rng& r) {
  idmaker m;
  m.yostra = o.yostra;
  m.n = p.n;
  if (!o.yostra) {
    m.id.resize(size_t(p.n));
    int64_t next = 1;
    for (int64_t i = 0; i < p.n; ++i) {
      m.id[i] = int32_t(next);
      next += 1 + int64_t(below(r, 2));
    }
  }
  return m;
}

inline int64_t idof(const idmaker& m, int64_t i) { return m.yostra ? i + 1 : m.id[size_t(i)]; }

// A parent slot as the pedigree file writes it.
inline int64_t parentcode(const idmaker& m, int32_t slot) {
  if (slot >= 0) return idof(m, slot);
  int64_t g = -1 - int64_t(slot);
  return m.yostra ? m.n + 1 + g : -(g + 1);
}

// A known parent's ID for the data and .fam files, 0 for an unknown parent.
inline int64_t knownid(const idmaker& m, int32_t slot) { return slot >= 0 ? idof(m, slot) : 0; }

const char* const traitnames[8] = {"bw", "ww", "yw", "t4", "t5", "t6", "t7", "t8"};

std::string herdlabel(int32_t h) {
  char text[24];
  std::snprintf(text, sizeof text, "H%06lld", static_cast<long long>(h) + 1);
  return text;
}

std::string grouplabel(const population& p, int g) {
  std::string s = "b" + std::to_string(p.groupbreed[g] + 1) + " " +
                  std::to_string(p.firstyear + p.groupfirst[g]) + "-" +
                  std::to_string(p.firstyear + p.grouplast[g]);
  if (p.grouppath[g] >= 0) s += std::string(" ") + pathname[p.grouppath[g]];
  return s;
}

// Writes the pedigree file: ID, sire, dam and birth year per record.
void writepedigree(const population& p, const options& o, const idmaker& m, rng& r,
                   const std::string& path) {
  std::vector<int32_t> order;
  if (o.shuffled) {
    order.resize(size_t(p.n));
    for (int64_t i = 0; i < p.n; ++i) order[i] = int32_t(i);
    for (int64_t i = p.n - 1; i > 0; --i) std::swap(order[i], order[below(r, uint64_t(i) + 1)]);
  }
  outfile f;
  openout(f, path);
  for (int64_t k = 0; k < p.n; ++k) {
    int64_t i = o.shuffled ? order[k] : k;
    putint(f, idof(m, i));
    putch(f, ' ');
    putint(f, parentcode(m, p.sire[i]));
    putch(f, ' ');
    putint(f, parentcode(m, p.dam[i]));
    putch(f, ' ');
    putint(f, p.firstyear + p.year[i]);
    putch(f, '\n');
  }
  closeout(f);
}

// Writes the data file: records of most individuals born after recording began, with
// animal, dam (maternal effect only), herd and the traits, some of them missing. Returns
// the number of records.
int64_t writedata(const population& p, const options& o, const idmaker& m, rng& r,
                  const std::string& path) {
  static const double mean[8] = {38, 250, 420, 100, 50, 20, 10, 5};
  static const double gsd[8] = {2, 15, 25, 8, 4, 2, 1, 0.5};
  static const double esd[8] = {4, 30, 45, 15, 8, 4, 2, 1};
  static const double missing[8] = {0.05, 0.25, 0.5, 0.4, 0.4, 0.4, 0.4, 0.4};
  int recordfrom = p.nyears * 3 / 10;
  outfile f;
  openout(f, path);
  int64_t records = 0;
  for (int64_t i = 0; i < p.n; ++i) {
    if (p.year[i] < recordfrom || !chance(r, 0.85)) continue;
    ++records;
    putint(f, idof(m, i));
    putch(f, ' ');
    if (o.neffects == 2) {
      putint(f, knownid(m, p.dam[i]));
      putch(f, ' ');
    }
    putherd(f, p.herd[i]);
    for (int64_t t = 0; t < o.ntraits; ++t) {
      putch(f, ' ');
      if (chance(r, missing[t])) {
        puttext(f, "-99");
      } else {
        double v = mean[t] + gsd[t] * p.gvalue[i] + esd[t] * normal(r);
        puttenths(f, std::max(v, 0.1 * mean[t]));
      }
    }
    putch(f, '\n');
  }
  closeout(f);
  return records;
}

// Writes the genotype file in the form asked for.
void writegenotypes(const population& p, const options& o, const idmaker& m,
                    const std::vector<uint8_t>& chosen, int64_t ngeno, const std::string& path) {
  outfile f;
  openout(f, path);
  switch (o.form) {
    case genoform::plain:
      for (int64_t i = 0; i < p.n; ++i) {
        if (!chosen[i]) continue;
        putint(f, idof(m, i));
        putch(f, '\n');
      }
      break;
    case genoform::tri:
      putint(f, ngeno);
      puttext(f, " 0\n");
      for (int64_t i = 0; i < p.n; ++i) {
        if (!chosen[i]) continue;
        putint(f, idof(m, i));
        putch(f, '\n');
      }
      break;
    case genoform::stream:
      putint32le(f, ngeno);
      putint32le(f, 0);
      for (int64_t i = 0; i < p.n; ++i) {
        if (chosen[i]) putint32le(f, idof(m, i));
      }
      break;
    case genoform::plink:
    case genoform::yssnp:
      // Family ID, individual ID, father, mother, sex, phenotype.
      for (int64_t i = 0; i < p.n; ++i) {
        if (!chosen[i]) continue;
        putint(f, idof(m, i));
        putch(f, ' ');
        putint(f, idof(m, i));
        putch(f, ' ');
        putint(f, knownid(m, p.sire[i]));
        putch(f, ' ');
        putint(f, knownid(m, p.dam[i]));
        puttext(f, p.female[i] ? " 2 -9\n" : " 1 -9\n");
      }
      break;
  }
  closeout(f);
}

// Writes "ysCodes.bin": the effects herd and animal with their level labels; the levels of
// animal are the individuals 1..n and then the base populations n+1.. .
void writeyscodes(const population& p, const std::string& path) {
  outfile f;
  openout(f, path);
  putint32le(f, 25);  // longest label
  putint32le(f, 2);   // effects
  putint32le(f, 2);   // entries of the class table
  putint32le(f, p.nherds);
  putint32le(f, p.n + p.ngroups);
  putint32le(f, 1);
  putint32le(f, 2);
  puttext25(f, "herd");
  puttext25(f, "animal");
  for (int32_t h = 0; h < p.nherds; ++h) puttext25(f, herdlabel(h));
  char text[32];
  for (int64_t i = 0; i < p.n; ++i) {
    std::snprintf(text, sizeof text, "TV%011lld", static_cast<long long>(7000000 + 3 * i));
    puttext25(f, text);
  }
  for (int g = 0; g < p.ngroups; ++g) puttext25(f, grouplabel(p, g));
  closeout(f);
}

// The options that make this case again (all but the output directory).
std::string commandof(const options& o) {
  std::string c = "tvxgen --seed " + std::to_string(o.seed) + " --individuals " +
                  std::to_string(o.nindiv) + " --basepops " + std::to_string(o.npop) +
                  " --genotyped " + std::to_string(o.ngeno) + " --generations " +
                  std::to_string(o.generations);
  if (o.nbreeds > 0) c += " --breeds " + std::to_string(o.nbreeds);
  if (o.nloops > 0) c += " --loops " + std::to_string(o.nloops);
  c += " --traits " + std::to_string(o.ntraits) + " --effects " + std::to_string(o.neffects) +
       " --mode " + (o.yostra ? "yostra" : "default");
  if (o.shuffled) c += " --order shuffled";
  if (o.yostra && !o.yscodes) c += " --no-yscodes";
  c += std::string(" --geno ") + formname[int(o.form)] + " --prefix " + o.prefix;
  return c;
}

// Writes the instruction file that names the other files and states the model.
void writeinstructions(const population& p, const options& o, const std::string& path) {
  outfile f;
  openout(f, path);
  puttext(f, "# Written by " + commandof(o) + "\n");
  puttext(f, "TITLE Generated case: seed " + std::to_string(o.seed) + ", " +
                 std::to_string(p.n) + " individuals, " + std::to_string(p.ngroups) +
                 " base populations\n");
  puttext(f, "DATAFILE " + o.prefix + "_data.txt !missing -99\n");
  puttext(f, "animal I\n");
  if (o.neffects == 2) puttext(f, "dam I\n");
  puttext(f, "herd A\n");
  for (int64_t t = 0; t < o.ntraits; ++t) puttext(f, std::string(traitnames[t]) + " T\n");
  puttext(f, "PEDFILE " + o.prefix + "_ped.txt" + (o.yostra ? " !yostra" : "") + "\n");
  puttext(f, "animal I\nsire I\ndam I\nbyear I\n");
  if (o.form == genoform::yssnp) {
    puttext(f, "SNPFILE !yssnp\nanimal I\nSNP1 " + genoname(o) + "\n");
  } else {
    puttext(f, "ERMFILE " + genoname(o) + (o.form == genoform::plink ? " !construct" : "") + "\n");
    puttext(f, "animal I\n");
  }
  puttext(f, "MODEL\n");
  std::string genetic = o.neffects == 2 ? "g(animal dam)" : "g(animal)";
  for (int64_t t = 0; t < o.ntraits; ++t) {
    puttext(f, std::string(traitnames[t]) + " ~ herd random " + genetic + "\n");
  }
  puttext(f, "END\n");
  closeout(f);
}

std::string joinpath(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// Generates the case that o describes and writes it; returns the summary line.
std::string generate(const options& o) {
  auto started = std::chrono::steady_clock::now();
  std::error_code ec;
  std::filesystem::create_directories(o.outdir, ec);
  if (ec) {
    std::fprintf(stderr, "tvxgen: cannot make directory '%s': %s\n", o.outdir.c_str(),
                 ec.message().c_str());
    std::exit(2);
  }
  rng r;
  seedrng(r, o.seed);
  population p;
  layout(p, o);
  breed(p, r);
  assigngroups(p, o.npop);
  measureshape(p);
  int64_t loops = makeloops(p, o.seed, o.nloops);
  std::vector<uint8_t> chosen = choosegenotyped(p, r, o.ngeno);
  idmaker m = makeids(p, o, r);

  writeinstructions(p, o, joinpath(o.outdir, o.prefix + ".inp"));
  writepedigree(p, o, m, r, joinpath(o.outdir, o.prefix + "_ped.txt"));
  writegenotypes(p, o, m, chosen, o.ngeno, joinpath(o.outdir, genofilewritten(o)));
  int64_t records = writedata(p, o, m, r, joinpath(o.outdir, o.prefix + "_data.txt"));
  if (o.yscodes) writeyscodes(p, joinpath(o.outdir, "ysCodes.bin"));

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::string loopstext = o.nloops > 0 ? ", " + std::to_string(loops) + " own-ancestor loops" : "";
  char line[640];
  std::snprintf(line, sizeof line,
                "tvxgen: wrote %s: %lld individuals, %d base populations, %d breeds, "
                "deepest generation %d, %.1f base populations per Q row, %lld genotyped (%s), "
                "%lld data records%s, %lld traits x %lld effects, %s mode, seed %llu, %.1f s",
                joinpath(o.outdir, o.prefix + ".inp").c_str(), static_cast<long long>(p.n),
                p.ngroups, p.nbreeds, p.deepest, p.meannonzero,
                static_cast<long long>(o.ngeno), formname[int(o.form)],
                static_cast<long long>(records), loopstext.c_str(), static_cast<long long>(o.ntraits),
                static_cast<long long>(o.neffects), o.yostra ? "yostra" : "default",
                static_cast<unsigned long long>(o.seed), seconds);
  return line;
}

}  // namespace tvxgen

int main(int argc, char** argv) {
  tvxgen::options o = tvxgen::parseoptions(argc, argv);
  std::string summary = tvxgen::generate(o);
  std::printf("%s\n", summary.c_str());
  return 0;
}
