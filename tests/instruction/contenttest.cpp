// Helpers for the content-line interpreter tests; see contenttest.h.
#include "instruction/contenttest.h"

#include <gtest/gtest.h>

#include "instruction/instrtest.h"

namespace tvxtest {

void runcontentpasses(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg) {
  passtext(text, instrfile, qvlarg);
  if (tvx::cmdgiven[tvx::kw_model]) tvx::cmdsetnames(instrfile, tvx::kw_model, qvlarg);
}

runresult runcontentchild(const std::string& text, std::string* workdir) {
  const std::string dir = scratchdir("content");
  if (workdir != nullptr) *workdir = dir;
  return runchild(
      [&] {
        tvx::qvlinstrfile instrfile;
        tvx::arguments qvlarg;
        runcontentpasses(text, instrfile, qvlarg);
      },
      dir);
}

std::vector<std::string> reportlines(const runresult& r) {
  const std::vector<std::string> out = lines(r.out);
  std::size_t start = 0;
  while (start < out.size() && out[start].rfind(" INPUT ERROR", 0) != 0) ++start;
  for (std::size_t end = start; end < out.size(); ++end)
    if (isabortline(out[end]))
      return {out.begin() + static_cast<std::ptrdiff_t>(start), out.begin() + static_cast<std::ptrdiff_t>(end)};
  return {};
}

std::vector<std::string> names(const tvx::qvlinstrfile& instrfile, const tvx::nameslist& list) {
  std::vector<std::string> out;
  for (std::int32_t k = 1; k <= list.n; ++k) out.push_back(tvx::nametext(instrfile, list, k));
  return out;
}

void expectreports(const std::vector<errorcase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = runcontentchild(c.text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(reportlines(r), c.report) << r.out;
  }
}

}  // namespace tvxtest
