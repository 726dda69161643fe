// Helpers for the content-line interpreter tests; see contenttest.h.
#include "instruction/contenttest.h"

#include <gtest/gtest.h>

#include "instruction/instrtest.h"

namespace tvxtest {

tvx::instructionreader runcontentpasses(const std::string& text) {
  tvx::instructionreader r = passtext(text);
  // The MODEL words are typed only when the passes recorded a MODEL section in sections.given. A
  // text without one comes back as passtext left it.
  if (r.sections.given[tvx::kw_model]) tvx::typemodelwords(r);
  return r;
}

stageresult runcontentstage(const std::string& text, std::string* workdir) {
  const std::string dir = scratchdir("content");
  if (workdir != nullptr) *workdir = dir;
  // The lambda throws the reader away. Only what runinprocess captures (status, stop kind and
  // output) is checked, and dir is where the run puts its warning file.
  return runinprocess([&] { runcontentpasses(text); }, dir);
}

std::vector<std::string> reportlines(const std::string& out) {
  const std::vector<std::string> all = lines(out);
  std::size_t start = 0;
  while (start < all.size() && all[start].rfind(" INPUT ERROR", 0) != 0) ++start;
  // The report ends just before the first date line at or after start. For instance, "", " INPUT
  // ERROR", " m", a date line and "" give {" INPUT ERROR", " m"}. With no date line, or no INPUT
  // ERROR line, nothing is returned.
  for (std::size_t end = start; end < all.size(); ++end)
    if (isabortline(all[end]))
      return {all.begin() + static_cast<std::ptrdiff_t>(start), all.begin() + static_cast<std::ptrdiff_t>(end)};
  return {};
}

std::vector<std::string> names(const tvx::instructionstore& store, const tvx::namelist& list) {
  std::vector<std::string> out;
  // Name-list entries are numbered from 1 to list.n, not from 0.
  for (std::int32_t k = 1; k <= list.n; ++k) out.push_back(tvx::nametext(store, list, k));
  return out;
}

std::vector<std::int32_t> markedcolumns(const tvx::instructionreader& r, std::int32_t t) {
  std::vector<std::int32_t> out;
  for (std::int32_t c = 1; c <= r.settings.datcoltrait.ncols; ++c)
    if (r.settings.datcoltrait(t, c) != 0) out.push_back(c);
  return out;
}

void expectreports(const std::vector<errorcase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = runcontentstage(c.text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.kind, tvx::stopkind::inputerror);
    // An input-error stop writes only to standard output, so standard error must stay empty.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(reportlines(r.out), c.report) << r.out;
  }
}

}  // namespace tvxtest
