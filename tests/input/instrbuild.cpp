// Test helper: instruction data built by hand; see instrbuild.h.
#include "input/instrbuild.h"

#include <algorithm>

#include "platform/textfmt.h"

namespace tvxtest {

namespace {

using namespace tvx;

constexpr std::string_view delimiters = "=()@!~,*";

struct word {
  std::int32_t first, last;  // 1-based columns
  std::int32_t type, value;
};

std::vector<word> splitwords(const std::string& line) {
  std::vector<word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t start = i;
    std::size_t d = delimiters.find(line[i]);
    if (d != std::string_view::npos) {
      words.push_back({static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(i + 1), argtype_delimiter,
                       static_cast<std::int32_t>(d + 1)});
      ++i;
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && delimiters.find(line[i]) == std::string_view::npos) ++i;
    std::string text = line.substr(start, i - start);
    word w{static_cast<std::int32_t>(start + 1), static_cast<std::int32_t>(i), argtype_text, 0};
    std::int32_t ivalue = 0;
    float rvalue = 0.0f;
    const std::int32_t code = keywordcode(lowerascii(text));
    if (code != 0) {
      w.type = argtype_keyword;
      w.value = code;
    } else if (readinteger(text, ivalue) == numread::value) {
      w.type = argtype_integer;
      w.value = ivalue;
    } else if (readreal(text, rvalue) == numread::value) {
      w.type = argtype_real;
    }
    words.push_back(w);
  }
  return words;
}

void resetlist(nameslist& list, std::size_t room) {
  list = nameslist{};
  list.allocated = true;
  list.line.assign(room + 1, 0);
  list.firstpos.assign(room + 1, 0);
  list.lastpos.assign(room + 1, 0);
}

void append(nameslist& list, std::int32_t iline, const word& w) {
  ++list.n;
  list.line[static_cast<std::size_t>(list.n)] = iline;
  list.firstpos[static_cast<std::size_t>(list.n)] = w.first;
  list.lastpos[static_cast<std::size_t>(list.n)] = w.last;
}

}  // namespace

void buildinstructions(const std::vector<std::string>& lines, qvlinstrfile& instrfile, arguments& qvlarg) {
  const std::size_t room = lines.size();
  for (nameslist* list : {&intname, &realname, &alphaname, &pedname, &ermname, &ermpedname, &snpname, &regname,
                          &traitname, &weightname, &fixedname, &randomname, &covname, &cvrtraitname})
    resetlist(*list, room);
  cmdgiven.assign(201, false);
  cmdline.assign(201, 0);
  firstline.assign(201, 0);
  lastline.assign(201, 0);
  qualisused.assign(201, false);
  dirinformation = typedirinformation{};

  const std::int32_t nlines = static_cast<std::int32_t>(lines.size());
  instrfile = qvlinstrfile{};
  instrfile.nlines = nlines;
  instrfile.startpos.assign(static_cast<std::size_t>(nlines) + 2, 0);
  std::vector<std::vector<word>> words(static_cast<std::size_t>(nlines) + 1);
  std::vector<std::int32_t> wordsperline(static_cast<std::size_t>(nlines) + 1, 0);
  for (std::int32_t i = 1; i <= nlines; ++i) {
    instrfile.startpos[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(instrfile.data.size());
    instrfile.data += lines[static_cast<std::size_t>(i - 1)];
    words[static_cast<std::size_t>(i)] = splitwords(lines[static_cast<std::size_t>(i - 1)]);
    wordsperline[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(words[static_cast<std::size_t>(i)].size());
  }
  instrfile.startpos[static_cast<std::size_t>(nlines) + 1] = static_cast<std::int32_t>(instrfile.data.size());

  qvlarg = arguments{};
  allocatearguments(qvlarg, wordsperline);

  std::int32_t section = 0;
  for (std::int32_t i = 1; i <= nlines; ++i) {
    const std::vector<word>& ws = words[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < ws.size(); ++k) {
      storeword(qvlarg, static_cast<std::int32_t>(k + 1), i, {ws[k].type, ws[k].value, ws[k].first, ws[k].last});
      if (k > 0 && ws[k].type == argtype_keyword) qualisused[static_cast<std::size_t>(ws[k].value)] = true;
    }
    if (ws.empty()) continue;
    const bool sectionline = ws[0].type == argtype_keyword &&
                             (ws[0].value == kw_datafile || ws[0].value == kw_pedfile ||
                              ws[0].value == kw_model || ws[0].value == kw_end);
    if (sectionline) {
      section = ws[0].value;
      cmdline[static_cast<std::size_t>(section)] = i;
      firstline[static_cast<std::size_t>(section)] = i;
      cmdgiven[static_cast<std::size_t>(section)] = true;
      continue;
    }
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    if (section == kw_datafile) {
      std::string letter = ws.size() > 1 ? line.substr(ws[1].first - 1, ws[1].last - ws[1].first + 1) : "I";
      if (letter == "A")
        append(alphaname, i, ws[0]);
      else if (letter == "T" || letter == "R")
        append(realname, i, ws[0]);
      else
        append(intname, i, ws[0]);
    } else if (section == kw_pedfile) {
      append(pedname, i, ws[0]);
    } else if (section == kw_model && ws[0].type == argtype_text) {
      append(traitname, i, ws[0]);
    }
  }

  // Term kinds of the MODEL words.
  for (std::int32_t i = cmdline[kw_model] + 1; cmdline[kw_model] > 0 && i <= nlines; ++i) {
    if (wordtype(qvlarg, 1, i) == argtype_keyword && wordvalue(qvlarg, 1, i) == kw_end) break;
    for (std::int32_t k = 1; k <= wordcount(qvlarg, i); ++k) {
      if (wordtype(qvlarg, k, i) != argtype_text) continue;
      std::string text = wordtext(instrfile, qvlarg, k, i);
      std::int32_t idx = 0, kind = 0;
      if ((idx = findnamenumber(text, instrfile, intname)) != 0) {
        kind = argtype_intfield;
      } else if ((idx = findnamenumber(text, instrfile, realname)) != 0) {
        kind = argtype_realfield;
      } else if ((idx = findnamenumber(text, instrfile, alphaname)) != 0) {
        kind = argtype_alphafield;
      }
      if (idx != 0) setwordtype(qvlarg, k, i, kind, idx);
    }
  }
}

}  // namespace tvxtest
