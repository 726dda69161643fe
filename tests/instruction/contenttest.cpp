// Helpers for the content-line interpreter tests; see contenttest.h.
#include "instruction/contenttest.h"

#include "instruction/instrtest.h"

namespace tvxtest {

namespace {

using namespace tvx;

void resetstate() {
  for (nameslist* list : {&intname, &realname, &alphaname, &pedname, &ermname, &ermpedname, &snpname,
                          &regname, &traitname, &weightname, &fixedname, &randomname, &covname,
                          &cvrtraitname})
    *list = nameslist{};
  dirinformation = typedirinformation{};
  cmdgiven.assign(ncodes + 1, false);
  cmdline.assign(ncodes + 1, 0);
  firstline.assign(ncodes + 1, 0);
  lastline.assign(ncodes + 1, 0);
}

bool ismultiline(std::int32_t code) {
  return code == kw_model || code == kw_pedfile || code == kw_datafile || code == kw_parfile ||
         code == kw_resfile || code == kw_regfile || code == kw_ermfile;
}

// One pass: section lines get their bookkeeping, content lines go to addlineactions.
void walk(const qvlinstrfile& instrfile, const arguments& qvlarg) {
  bool multiline = false;
  std::int32_t nowcmd = 0, prevcmd = 0;
  for (std::int32_t iline = 1; iline <= instrfile.nlines; ++iline) {
    getrow(iline, instrfile, chrline);
    const bool keywordfirst = wordtype(qvlarg, 1, iline) == argtype_keyword;
    if (keywordfirst) {
      const std::int32_t last = wordlastpos(qvlarg, 1, iline);
      std::string first = chrline.substr(0, last);
      makelower(first);
      chrline.replace(0, last, first);
      if (issectionname(first)) multiline = false;
    }
    if (!keywordfirst || multiline) {
      addlineactions(instrfile, chrline, nowcmd, iline, qvlarg, prevcmd);
      continue;
    }
    const std::int32_t c = wordvalue(qvlarg, 1, iline);
    nowcmd = c;
    multiline = ismultiline(c);
    firstline[c] = cmdline[c] = iline;
    cmdgiven[c] = true;
    if (prevcmd > 0) lastline[prevcmd] = iline - 1;
    prevcmd = c;
  }
}

void allocatefromcounts() {
  const std::int32_t nint = intname.n, nreal = realname.n, nalpha = alphaname.n;
  const std::int32_t ntraits = traitname.n;
  for (nameslist* list : {&intname, &realname, &pedname, &ermname, &ermpedname, &snpname, &regname,
                          &traitname, &weightname, &randomname, &fixedname})
    allocatenames(*list, list->n);
  if (nalpha > 0) allocatenames(alphaname, nalpha);
  allocatenames(covname, nreal);
  allocatenames(cvrtraitname, dirinformation.nocvrtrait);
  allocate2(dirinformation.datcoltrait, nreal, nint + nalpha + nreal, 0);
  allocate2(dirinformation.combinations, dirinformation.numcomb, ntraits + 1, 0);
  dirinformation.numcomb = 0;
}

}  // namespace

void runcontentpasses(const std::string& text, qvlinstrfile& instrfile, arguments& qvlarg) {
  resetstate();
  loadtext(text, instrfile, qvlarg);
  dirinformation.pedfieldtype.assign(static_cast<std::size_t>(instrfile.nlines) + 1, 0);
  walk(instrfile, qvlarg);
  allocatefromcounts();
  walk(instrfile, qvlarg);
  if (cmdgiven[kw_model]) cmdsetnames(instrfile, kw_model, qvlarg);
}

runresult runcontentchild(const std::string& text, std::string* workdir) {
  const std::string dir = scratchdir("content");
  if (workdir != nullptr) *workdir = dir;
  return runchild(
      [&] {
        qvlinstrfile instrfile;
        arguments qvlarg;
        runcontentpasses(text, instrfile, qvlarg);
      },
      dir);
}

std::vector<std::string> reportlines(const runresult& r) {
  const std::vector<std::string> out = lines(r.out);
  std::size_t start = 0;
  while (start < out.size() && out[start].rfind(" INPUT ERROR", 0) != 0) ++start;
  for (std::size_t end = start; end < out.size(); ++end)
    if (isabortline(out[end])) return {out.begin() + static_cast<std::ptrdiff_t>(start), out.begin() + static_cast<std::ptrdiff_t>(end)};
  return {};
}

std::vector<std::string> names(const qvlinstrfile& instrfile, const nameslist& list) {
  std::vector<std::string> out;
  for (std::int32_t k = 1; k <= list.n; ++k) out.push_back(nametext(instrfile, list, k));
  return out;
}

}  // namespace tvxtest
