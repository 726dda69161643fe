// Reference computation of an example's report tables; see examplereference.h.
#include "examples/examplereference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "support/run.h"

namespace tvxtest {

namespace {

const float threshold = 1.0e-8f;  // the genomic weight threshold and the zero tolerance
// An AS value above this counts as a near-unity pair.
const float nearunity = 0.95f;

// The words of a line, split at blanks.
std::vector<std::string> wordsof(const std::string& line) {
  // Reading with >> skips any run of blanks or tabs, so no empty words arise.
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string lower(std::string s) {
  // The cast to unsigned char keeps tolower from receiving a negative value.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What the reference reads of the instruction file.
struct layout {
  std::string pedfile, genofile, datafile;
  bool yostra = false;
  // Stays 0 when the DATAFILE line has no "!missing".
  float missing = 0.0f;
  std::vector<std::string> datafields;  // in declaration order: field f is column f + 1
  std::vector<std::string> traits;      // one per MODEL line
  std::vector<std::vector<std::string>> effects;  // per MODEL line, the names in g( )
};

// A keyword line opens a section. Later lines are data field names under DATAFILE, model lines
// under MODEL, and ignored under PEDFILE and ERMFILE. Anything else, including text under TITLE or
// END, is a failure.
layout readlayout(const std::string& path) {
  layout l;
  std::string section;
  for (const std::string& line : lines(readfile(path))) {
    std::vector<std::string> w = wordsof(line);
    // Blank lines and lines whose first word starts with '#' are skipped.
    if (w.empty() || w[0][0] == '#') continue;
    const std::string first = lower(w[0]);
    if (first == "title" || first == "datafile" || first == "pedfile" || first == "ermfile" ||
        first == "model" || first == "end") {
      section = first;
      if (first == "datafile") l.datafile = w.at(1);
      if (first == "pedfile") l.pedfile = w.at(1);
      if (first == "ermfile") l.genofile = w.at(1);
      // Options are read from the third word on, and "!missing" takes the word after it as its
      // value.
      for (std::size_t k = 2; k < w.size(); ++k) {
        if (lower(w[k]) == "!missing") l.missing = std::stof(w.at(k + 1));
        if (lower(w[k]) == "!yostra") l.yostra = true;
      }
    } else if (section == "datafile") {
      l.datafields.push_back(w[0]);
    } else if (section == "model") {
      // The effects are the words between "g(" and the first ')' after it. For example, "y ~ mu +
      // g(herd sire)" gives trait y and effects herd and sire.
      const std::size_t open = line.find("g(");
      const std::size_t close = line.find(')', open);
      if (open == std::string::npos || close == std::string::npos) {
        ADD_FAILURE() << "MODEL line without g( ): " << line;
        continue;
      }
      l.traits.push_back(w[0]);
      l.effects.push_back(wordsof(line.substr(open + 2, close - open - 2)));
    } else if (section != "pedfile" && section != "ermfile") {
      ADD_FAILURE() << "line the reference does not read: " << line;
    }
  }
  const std::string g = lower(l.genofile);
  if (g.find("_tri") != std::string::npos || g.find("stream") != std::string::npos)
    ADD_FAILURE() << "the reference reads only a genotype file of one ID per line: " << l.genofile;
  return l;
}

// The column (0-based) of the data field name.
std::size_t columnof(const layout& l, const std::string& name) {
  // A missing name is reported as a failure, and the returned index is then the number of fields.
  auto at = std::find(l.datafields.begin(), l.datafields.end(), name);
  if (at == l.datafields.end()) ADD_FAILURE() << "no data field " << name;
  return static_cast<std::size_t>(at - l.datafields.begin());
}

// The pedigree with internal codes 1..n (index 0 unused) and base-population parent codes
// n + k.
struct pedigree {
  std::int32_t n = 0, npop = 0;
  std::vector<std::int32_t> sire, dam;
  std::map<std::int64_t, std::int32_t> codeof;  // original ID to internal code
  std::vector<std::string> poplabels;           // default mode: the group codes
};

// Lines with fewer than three words are skipped.
pedigree readpedigree(const std::string& path, bool yostra) {
  std::vector<std::array<std::int64_t, 3>> records;
  for (const std::string& line : lines(readfile(path))) {
    std::vector<std::string> w = wordsof(line);
    if (w.size() < 3) continue;
    records.push_back({std::stoll(w[0]), std::stoll(w[1]), std::stoll(w[2])});
  }
  pedigree p;
  const std::int64_t nrec = static_cast<std::int64_t>(records.size());
  p.sire.assign(records.size() + 1, 0);
  p.dam.assign(records.size() + 1, 0);
  // Gives the next code and records it under the ID.
  auto newcode = [&](std::int64_t id) { return p.codeof[id] = ++p.n; };
  if (yostra) {
    // Codes by first appearance as animal, sire or dam; an ID above the number of records is
    // base population ID - records, and every ID up to the largest one counts.
    std::int64_t largest = 0, largestanimal = 0;
    for (const auto& r : records) {
      largest = std::max({largest, r[0], r[1], r[2]});
      largestanimal = std::max(largestanimal, r[0]);
    }
    // For example, 4 records whose largest ID is 6 and largest animal ID is 4 give npop 2, with
    // codes 5 and 6 as base populations 1 and 2.
    p.npop = static_cast<std::int32_t>(largest - largestanimal);
    auto codefor = [&](std::int64_t id) -> std::int32_t {
      if (id > nrec) return static_cast<std::int32_t>(id);  // nrec + k
      auto it = p.codeof.find(id);
      return it != p.codeof.end() ? it->second : newcode(id);
    };
    for (const auto& r : records) {
      const std::int32_t a = codefor(r[0]);
      p.sire[a] = codefor(r[1]);
      p.dam[a] = codefor(r[2]);
    }
  } else {
    // Record r is internal code r; a negative parent code is a base population, numbered in
    // order of first appearance.
    std::map<std::int64_t, std::int32_t> popof;
    auto parentcode = [&](std::int64_t id) -> std::int32_t {
      // A known parent must have appeared as an animal in an earlier record, or at() throws.
      if (id > 0) return p.codeof.at(id);
      auto it = popof.find(id);
      if (it == popof.end()) {
        // Negative codes are numbered by first appearance: -3 and then -1 become base populations
        // 1 and 2, with labels "-3" and "-1".
        it = popof.emplace(id, ++p.npop).first;
        p.poplabels.push_back(std::to_string(id));
      }
      return static_cast<std::int32_t>(nrec) + it->second;
    };
    for (const auto& r : records) {
      const std::int32_t a = newcode(r[0]);
      p.sire[a] = parentcode(r[1]);
      p.dam[a] = parentcode(r[2]);
    }
  }
  // In yostra mode, an ID no larger than the record count that shows up only as a parent adds a
  // code and makes this check fail.
  if (p.n != nrec) ADD_FAILURE() << p.n << " individuals from " << nrec << " records";
  return p;
}

// Generation numbers and dense Q rows, each computed once its known parents have theirs.
struct ancestry {
  std::vector<int> generation;
  std::vector<std::vector<float>> q;  // per individual, npop fractions
};

// Depth-first recursion finishes both parents before their offspring whatever the code order, and
// an individual met again while still on the way is its own ancestor. The generation is 1 plus the
// largest generation of the known parents, so founders are generation 1.
ancestry traceancestry(const pedigree& p) {
  ancestry a;
  a.generation.assign(static_cast<std::size_t>(p.n) + 1, 0);
  a.q.assign(static_cast<std::size_t>(p.n) + 1, std::vector<float>(static_cast<std::size_t>(p.npop), 0.0f));
  std::vector<int> state(static_cast<std::size_t>(p.n) + 1, 0);  // 0 new, 1 on the way, 2 done
  auto known = [&](std::int32_t code) { return code <= p.n; };
  std::function<void(std::int32_t)> trace = [&](std::int32_t i) {
    if (state[i] == 2) return;
    if (state[i] == 1) {
      ADD_FAILURE() << "individual " << i << " is its own ancestor";
      return;
    }
    state[i] = 1;
    int gen = 0;
    for (std::int32_t parent : {p.sire[i], p.dam[i]})
      if (known(parent)) {
        trace(parent);
        gen = std::max(gen, a.generation[parent]);
      }
    a.generation[i] = gen + 1;
    std::vector<float>& row = a.q[i];
    // The sire's half, then the dam's half added, each a 32-bit operation.
    if (known(p.sire[i])) {
      // The sire's half replaces the row and the dam's half is added after it. This keeps the
      // program's 32-bit order of operations, so values can match bit for bit.
      for (std::size_t k = 0; k < row.size(); ++k) row[k] = 0.5f * a.q[p.sire[i]][k];
    } else {
      // Base population code n + k maps to index k - 1: with n 4, code 6 is index 1.
      row[p.sire[i] - p.n - 1] = 0.5f;
    }
    if (known(p.dam[i])) {
      for (std::size_t k = 0; k < row.size(); ++k) row[k] = row[k] + 0.5f * a.q[p.dam[i]][k];
    } else {
      // Adding here makes both parents from the same base population give 1.0.
      row[p.dam[i] - p.n - 1] = row[p.dam[i] - p.n - 1] + 0.5f;
    }
    state[i] = 2;
  };
  // Individuals already done return at once.
  for (std::int32_t i = 1; i <= p.n; ++i) trace(i);
  return a;
}

// A 64-bit sum of 32-bit terms, rounded to 32-bit.
struct sum64 {
  double s = 0.0;
  void add(float term) { s += term; }
  // Rounded to 32-bit only once the whole sum is done.
  float value() const { return static_cast<float>(s); }
};

// The figures of one auto-similarity matrix, as the report derives them.
refautosim autosimfigures(const std::string& name, const std::vector<std::vector<float>>& as) {
  const std::size_t npop = as.size();
  refautosim r;
  r.name = name;
  r.histogram.assign(10, 0);
  for (std::size_t i = 0; i < npop; ++i) {
    bool info = false;
    // The diagonal stays -1, so a row has information only if some pair has a value.
    for (std::size_t j = 0; j < npop; ++j) info = info || as[i][j] != -1.0f;
    r.hasinfo.push_back(info);
    // A row without a valid pair keeps minimum 1 and maximum 0.
    float mn = 1.0f, mx = 0.0f, sum = 0.0f;
    int nzero = 0, nunity = 0;
    std::vector<int> partners;
    if (!info) ++r.nnoinfo;
    for (std::size_t j = 0; info && j < npop; ++j) {
      if (j == i) continue;
      const float v = as[i][j];
      int bin = 1;
      // The bin is 1 plus the number of bounds exceeded: 0.35 exceeds three bounds and goes to bin
      // 4, and -1 goes to bin 1. The histogram counts -1 values before they are skipped below.
      for (float bound : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}) bin += v > bound;
      ++r.histogram[static_cast<std::size_t>(bin - 1)];
      if (v == -1.0f) continue;
      mn = std::min(mn, v);
      mx = std::max(mx, v);
      sum += v;
      nzero += std::fabs(v) <= threshold;
      nunity += v > nearunity;
      if (v > nearunity) partners.push_back(static_cast<int>(j) + 1);
    }
    if (info && mx > nearunity) ++r.nbasepopunity;
    r.minimum.push_back(mn);
    r.maximum.push_back(mx);
    // The mean divides by every other population, including the -1 pairs left out of the sum.
    r.mean.push_back(sum / static_cast<float>(npop - 1));
    r.nzero.push_back(nzero);
    r.nunity.push_back(nunity);
    r.partners.push_back(partners);
  }
  return r;
}

// The class (1..) of value among ascending upper bounds; above them all, one more.
int classof(std::int64_t value, std::initializer_list<std::int64_t> bounds) {
  int c = 1;
  for (std::int64_t b : bounds) {
    if (value <= b) return c;
    ++c;
  }
  return c;
}

}  // namespace

examplereference referenceof(const std::string& dir, const std::string& instructions) {
  const layout l = readlayout(dir + "/" + instructions);
  const pedigree p = readpedigree(dir + "/" + l.pedfile, l.yostra);
  const ancestry a = traceancestry(p);
  const std::int32_t n = p.n;
  const std::size_t npop = static_cast<std::size_t>(p.npop);
  examplereference ref;
  ref.yostra = l.yostra;
  ref.nindiv = n;
  ref.npop = p.npop;
  ref.poplabels = p.poplabels;
  // Base populations have codes above n, so this is the largest base code whenever some parent is
  // a base population.
  for (std::int32_t i = 1; i <= n; ++i) ref.highestparentcode = std::max({ref.highestparentcode, p.sire[i], p.dam[i]});

  // Genotyped individuals: one ID per line.
  std::vector<int> genotyped(static_cast<std::size_t>(n) + 1, 0);
  // The whole line is read as the ID, which must be in the pedigree.
  for (const std::string& line : lines(readfile(dir + "/" + l.genofile)))
    if (!wordsof(line).empty()) genotyped[p.codeof.at(std::stoll(line))] = 1;

  // Effect-trait codes in order of first appearance of the pair, and the presence flags.
  std::map<std::pair<std::string, std::string>, std::size_t> codeof;  // (effect, trait) to code - 1
  // A pair met again on a later MODEL line keeps its first code.
  for (std::size_t t = 0; t < l.traits.size(); ++t)
    for (const std::string& e : l.effects[t])
      if (codeof.emplace(std::make_pair(e, l.traits[t]), ref.efftrlabels.size()).second)
        ref.efftrlabels.push_back(e + "_" + l.traits[t]);
  const std::size_t nefftr = ref.efftrlabels.size();
  std::vector<std::vector<int>> present(static_cast<std::size_t>(n) + 1, std::vector<int>(nefftr, 0));
  for (const std::string& line : lines(readfile(dir + "/" + l.datafile))) {
    std::vector<std::string> values = wordsof(line);
    // Records with fewer words than declared fields are skipped.
    if (values.size() < l.datafields.size()) continue;
    // The map is visited in key order, but each pair carries its own code, so the flags do not
    // depend on that order.
    for (const auto& [pair, code] : codeof) {
      const std::int64_t id = std::stoll(values[columnof(l, pair.first)]);
      const float value = std::stof(values[columnof(l, pair.second)]);
      // A value counts as present when the ID is not 0 and it differs from the missing value by at
      // least 1.0E-6.
      if (id != 0 && !(std::fabs(value - l.missing) < 1.0e-6f)) present[p.codeof.at(id)][code] = 1;
    }
  }

  // Genomic base contributions, generation by generation in internal-code order.
  std::vector<float> share(static_cast<std::size_t>(n) + 1, 1.0f), c(static_cast<std::size_t>(n) + 1, 0.0f);
  const int maxgen = n == 0 ? 0 : *std::max_element(a.generation.begin() + 1, a.generation.end());
  for (int g = 1; g <= maxgen; ++g) {
    int count = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (a.generation[i] != g) continue;
      ++count;
      auto passedon = [&](std::int32_t parent) { return parent > n ? 1.0f : share[parent]; };
      // The share is the part of an individual not yet covered by genotyped ancestors, and a base
      // parent passes on 1. A genotyped individual takes its share as its contribution and passes
      // on 0, so a child of a genotyped sire and a base dam gets 0.5. Going by generation
      // guarantees parents are done first.
      share[i] = g == 1 ? 1.0f : 0.5f * (passedon(p.sire[i]) + passedon(p.dam[i]));
      if (genotyped[i] == 1 && share[i] > 0.0f) {
        c[i] = share[i];
        share[i] = 0.0f;
        ++ref.ngenomicbase;
      }
    }
    // Entry g - 1 counts generation g.
    ref.pergeneration.push_back(count);
  }

  // Descriptive statistics: base individuals by record type.
  ref.recordtypes.assign(npop, std::vector<int>(3, 0));
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t s = p.sire[i], d = p.dam[i];
    if (s <= n && d <= n) continue;
    ++ref.nbaseindiv;
    // Type 1 has both parents from the same base population, and type 2 has two different ones,
    // counted for each. Type 3 has one known parent, whose base parent is the larger code.
    if (s > n && d > n && s == d) ++ref.recordtypes[s - n - 1][0];
    if (s > n && d > n && s != d) {
      ++ref.recordtypes[s - n - 1][1];
      ++ref.recordtypes[d - n - 1][1];
    }
    if ((s > n) != (d > n)) ++ref.recordtypes[std::max(s, d) - n - 1][2];
  }
  ref.sizeclasses.assign(9, 0);
  for (const std::vector<int>& types : ref.recordtypes)
    ++ref.sizeclasses[classof(types[0] + types[1] + types[2], {2, 5, 10, 20, 50, 100, 200, 500}) - 1];

  // Auto-similarity: analysis 0 the genotype analysis, 1..nefftr phenotype, then
  // genotype-and-phenotype.
  const std::size_t nanalyses = 1 + 2 * nefftr;
  std::vector<float> allsum(npop), genotypedsum(npop), genomicsum(npop);
  for (std::size_t k = 0; k < npop; ++k) {
    sum64 all, gen, genomic;
    for (std::int32_t i = 1; i <= n; ++i) {
      const float q = a.q[i][k];
      all.add(q);
      if (genotyped[i] == 1) gen.add(q);
      // These are the sums of the columns that serve as AS denominators: over all individuals,
      // over the genotyped, and weighted by c.
      if (std::fabs(c[i]) > threshold) genomic.add(c[i] * q);
    }
    allsum[k] = all.value();
    genotypedsum[k] = gen.value();
    genomicsum[k] = genomic.value();
  }
  for (std::size_t an = 0; an < nanalyses; ++an) {
    const bool phenotype = an >= 1 && an <= nefftr;
    const std::size_t code = an == 0 ? 0 : (an - 1) % nefftr;
    const std::vector<float>& denominator = an == 0 ? genomicsum : phenotype ? allsum : genotypedsum;
    std::vector<std::vector<float>> as(npop, std::vector<float>(npop, -1.0f));
    for (std::size_t i = 0; i < npop; ++i)
      for (std::size_t j = i + 1; j < npop; ++j) {
        sum64 overlap;
        for (std::int32_t x = 1; x <= n; ++x) {
          // The overlap of two populations in an individual is the smaller fraction. It is
          // weighted by c, by the presence flag, or by the presence flag of genotyped individuals
          // only.
          const float m = std::min(a.q[x][i], a.q[x][j]);
          if (an == 0) {
            if (c[x] > threshold) overlap.add(c[x] * m);
          } else if (phenotype || genotyped[x] != 0) {
            overlap.add(m * static_cast<float>(present[x][code]));
          }
        }
        // Each direction divides by its own row's sum, so AS is not symmetric, and a zero sum
        // leaves -1 as no information.
        if (denominator[i] != 0.0f) as[i][j] = overlap.value() / denominator[i];
        if (denominator[j] != 0.0f) as[j][i] = overlap.value() / denominator[j];
      }
    const std::string name = an == 0 ? "Genotype" : (phenotype ? "Phen: " : "Gen&Phen: ") + ref.efftrlabels[code];
    ref.autosim.push_back(autosimfigures(name, as));
  }

  // Weighted generations over the genomic base (c above the threshold).
  ref.sizeclasses41.assign(7, 0);
  ref.generationclasses42.assign(5, 0);
  for (std::size_t k = 0; k < npop; ++k) {
    sum64 size, generations;
    for (std::int32_t i = 1; i <= n; ++i) {
      // Only individuals with c above the threshold count.
      if (!(c[i] > threshold)) continue;
      const float w = a.q[i][k] * c[i];
      size.add(w);
      generations.add(w * static_cast<float>(a.generation[i] - 1));
    }
    ref.weightedsize.push_back(size.value());
    ref.weightedgenerations.push_back(generations.value());
    // Adding 0.5 and truncating rounds a positive size: 4.6 becomes 5, class 2.
    ++ref.sizeclasses41[classof(static_cast<std::int32_t>(size.value() + 0.5f), {2, 5, 10, 20, 50, 100}) - 1];
    // The mean generation is classed only for populations with a size.
    if (std::fabs(size.value()) >= threshold) {
      const auto mean = static_cast<std::int32_t>(generations.value() / size.value() + 0.5f);
      ++ref.generationclasses42[classof(mean, {0, 2, 5, 10}) - 1];
    }
  }

  // Equivalent numbers: terms (w q) f, f = 0.5 to the power generation - 1.
  for (std::size_t an = 0; an < nanalyses; ++an) {
    const std::size_t code = an == 0 ? 0 : (an - 1) % nefftr;
    std::vector<float> sums;
    std::vector<int> classes(8, 0);
    for (std::size_t k = 0; k < npop; ++k) {
      sum64 s;
      for (std::int32_t i = 1; i <= n; ++i) {
        float w;
        if (an == 0) {
          if (c[i] < threshold) continue;
          w = c[i];
        } else {
          if (an > nefftr && genotyped[i] == 0) continue;
          w = static_cast<float>(present[i][code]);
        }
        // ldexp(1, 1 - g) is 0.5 to the power g - 1, so generation 1 weighs 1 and generation 3
        // weighs 0.25, applied after w q.
        s.add((w * a.q[i][k]) * std::ldexp(1.0f, 1 - a.generation[i]));
      }
      sums.push_back(s.value());
      // The sum is truncated before classing: 0 is class 1 and 1.7 becomes 1, class 2.
      ++classes[classof(static_cast<std::int32_t>(s.value()), {0, 2, 5, 10, 20, 50, 100}) - 1];
    }
    ref.equivalent.push_back(sums);
    ref.equivalentclasses.push_back(classes);
  }
  return ref;
}

}  // namespace tvxtest
