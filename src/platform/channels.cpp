// Output channels and record writers; see channels.h.
#include "platform/channels.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx::io {

namespace {

struct channel {
  std::FILE* file = nullptr;
  std::string name;
  int report = -1;       // a report file: its place in reportfiles (-1: any other file)
  std::string role;
  int reclen = 0;
  int linewidth = 0;  // where free-format records are divided
  bool messages = false;  // standard output or the warning file, the files of messages
};

// The channel table: the one mutable object of the program that is not handed from step to
// step. Every step writes through numbered channels (standard output, the warning file, the
// run log, the report files) that live from their first write to the end of the run, and the
// one exit point, main's end of a run that stopped, must flush and close them all (and remove
// a report still being written) without being told which are open. Passing the table down
// every call path would add a parameter to every writer for no gain in clarity.
std::map<int, channel>& channels() {
  static std::map<int, channel> table;
  return table;
}

constexpr const char* warnfilename = "fort.9";

// The report files: channel, file name, the name it is written under until it is complete
// (its own with ".tmp" added), and the role that names the file in a message.
struct reportfile {
  int unit;
  const char* name;
  const char* tempname;
  const char* role;
};
constexpr reportfile reportfiles[] = {
    {unit_descr, "TVX_DescriptiveStats.log", "TVX_DescriptiveStats.log.tmp", "descriptive statistics report"},
    {unit_autosim, "TVX_AutoSimilarity.log", "TVX_AutoSimilarity.log.tmp", "auto-similarity report"},
    {unit_wgen, "TVX_WeightedNrGenerations.log", "TVX_WeightedNrGenerations.log.tmp", "weighted generations report"},
    {unit_equiv, "TVX_EquivalentNrBaseIndiv", "TVX_EquivalentNrBaseIndiv.tmp", "equivalent numbers report"},
};
constexpr std::size_t nreports = std::size(reportfiles);

// Per report file, true from just before its temporary file is created until that file is
// renamed or removed: the part of the channel table that removetemporaryreports reads, kept
// apart because a signal handler may read nothing else.
std::atomic<bool> temporarypending[nreports];
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the flags");

// Marks the temporary file of ch, if it is a report file, as renamed or removed.
void settled(const channel& ch) {
  if (ch.report >= 0) temporarypending[ch.report].store(false);
}

// Removes the file name; true when it is gone or never was.
bool removefile(const std::string& name) { return ::unlink(name.c_str()) == 0 || errno == ENOENT; }

// Removes the temporary file of ch, if it is a report file: the report is incomplete.
void dropreport(const channel& ch) {
  if (ch.report < 0) return;
  removefile(reportfiles[ch.report].tempname);
  settled(ch);
}

// Connects unit to a new file; name is the file's name in messages. A report file (report is
// its place in reportfiles, -1 for any other file) is written under its temporary name and
// takes name when it is closed.
void connectfile(int unit, const std::string& name, int report, int reclen, std::string_view role) {
  closeunit(unit);
  if (report >= 0) temporarypending[report].store(true);
  std::FILE* f = std::fopen(report >= 0 ? reportfiles[report].tempname : name.c_str(), "w");
  if (f == nullptr) {
    const int err = errno;
    if (report >= 0) temporarypending[report].store(false);
    iofailfile("create", role, name, err);
  }
  channel& ch = channels()[unit];
  ch.file = f;
  ch.name = name;
  ch.report = report;
  ch.role = std::string(role);
  ch.reclen = reclen;
  ch.linewidth = reclen;
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
}

// True for standard output and standard error, which are never closed or failed.
bool isstandard(const channel& ch) { return ch.file == stdout || ch.file == stderr; }

// The open channel of unit: standard output and standard error connect at their first
// record, the warning file is created by its first record; writing to any other channel that
// is not open is an internal error.
channel& channelfor(int unit) {
  auto& table = channels();
  if (unit == unit_screen || unit == unit_error) {
    channel& ch = table[unit];
    if (ch.file == nullptr) {
      bool screen = unit == unit_screen;
      ch.file = screen ? stdout : stderr;
      ch.name = screen ? "standard output" : "standard error";
      ch.role = ch.name;
      ch.reclen = 0;
      ch.linewidth = screen ? screenwidth : 0;
      ch.messages = screen;
    }
    return ch;
  }
  auto it = table.find(unit);
  if (it != table.end() && it->second.file != nullptr) return it->second;
  if (unit == unit_warn) {
    openoutput(unit_warn, warnfilename, 0, "warning file");
    channel& ch = table[unit_warn];
    ch.linewidth = screenwidth;
    ch.messages = true;
    return ch;
  }
  internalerror("write to channel " + std::to_string(unit) + ", which is not open");
}

// Writes line and a line end to ch; a failed write is an input/output failure, except on the
// standard streams.
void putline(channel& ch, std::string_view line) {
  if (std::fwrite(line.data(), 1, line.size(), ch.file) != line.size() ||
      std::fputc('\n', ch.file) == EOF) {
    if (isstandard(ch)) return;  // a closed standard stream is not worth a failure
    iofailfile("write", ch.role, ch.name, errno);
  }
}

// The text of a free-format record in the tight (spaced false) or spaced layout (channels.h).
std::string freerecordtext(std::initializer_list<item> items, bool spaced) {
  std::string out;
  bool first = true;
  bool afterint = false;
  for (const item& it : items) {
    if (it.isint) {
      if (first && !spaced) out += ' ';
      out += inttext(it.ival, 12);
      afterint = true;
    } else {
      if (first || (spaced && afterint)) out += ' ';
      out += it.text;
      afterint = false;
    }
    first = false;
  }
  return out;
}

}  // namespace

void openoutput(int unit, std::string_view name, int reclen, std::string_view role) {
  std::string fname(trimright(name));
  connectfile(unit, fname, -1, reclen, role);
}

void openreport(int unit) {
  for (std::size_t k = 0; k < nreports; ++k)
    if (reportfiles[k].unit == unit) {
      const reportfile& r = reportfiles[k];
      connectfile(unit, r.name, static_cast<int>(k), reclen_report, r.role);
      return;
    }
  internalerror("channel " + std::to_string(unit) + " is not a report file");
}

void removereports() {
  for (const reportfile& r : reportfiles)
    for (const std::string& name : {std::string(r.name), std::string(r.tempname)})
      if (!removefile(name)) iofailfile("remove", r.role, name, errno);
}

void removetemporaryreports() noexcept {
  for (std::size_t k = 0; k < nreports; ++k)
    if (temporarypending[k].load()) ::unlink(reportfiles[k].tempname);
}

void closeunit(int unit) {
  auto& table = channels();
  auto it = table.find(unit);
  if (it == table.end() || it->second.file == nullptr) return;
  channel ch = it->second;
  it->second.file = nullptr;
  if (isstandard(ch)) {
    std::fflush(ch.file);
    return;
  }
  bool failed = std::ferror(ch.file) != 0;
  int err = errno;
  if (std::fclose(ch.file) != 0) {
    failed = true;
    err = errno;
  }
  if (ch.report < 0) {
    if (failed) iofailfile("write", ch.role, ch.name, err);
    return;
  }
  if (!failed) {
    if (std::rename(reportfiles[ch.report].tempname, ch.name.c_str()) == 0) {
      settled(ch);
      return;
    }
    err = errno;
  }
  dropreport(ch);
  iofailfile(failed ? "write" : "create", ch.role, ch.name, err);
}

void closeall() {
  for (auto& [unit, ch] : channels()) {
    if (ch.file == nullptr) continue;
    if (isstandard(ch)) {
      std::fflush(ch.file);
    } else {
      std::fclose(ch.file);
      dropreport(ch);
    }
    ch.file = nullptr;
  }
}

void writerecord(int unit, std::string_view rec) {
  channel& ch = channelfor(unit);
  if (ch.reclen > 0 && static_cast<int>(rec.size()) > ch.reclen)
    iofail("cannot write " + ch.role + " '" + ch.name + "': a record of " +
           std::to_string(rec.size()) + " characters exceeds the record length " +
           std::to_string(ch.reclen));
  putline(ch, rec);
}

void writeempty(int unit) { writerecord(unit, ""); }

std::string freetext(std::initializer_list<item> items) { return freerecordtext(items, false); }

std::string freetextspaced(std::initializer_list<item> items) { return freerecordtext(items, true); }

std::vector<std::string> dividerecord(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  for (bool first = true;; first = false) {
    const std::string prefix = first ? "" : " ";
    const std::size_t room = first ? width : width - 1;  // a further line's blank takes one
    if (rest.size() <= room) {
      lines.push_back(prefix + std::string(rest));
      break;
    }
    // Divide at the last blank at or before position room, so that the words before it
    // fill the line; the blanks that begin the record are no place to divide.
    const std::size_t lead = rest.find_first_not_of(' ');
    std::size_t cut = std::string_view::npos;
    for (std::size_t p = room; lead != std::string_view::npos && p > lead; --p)
      if (rest[p] == ' ') {
        cut = p;
        break;
      }
    // No such blank: the first word is longer than a line and goes whole to the blank after it.
    if (cut == std::string_view::npos) cut = rest.find(' ', std::max(lead, room));
    if (cut == std::string_view::npos) {
      lines.push_back(prefix + std::string(rest));
      break;
    }
    lines.push_back(prefix + std::string(trimright(rest.substr(0, cut))));
    const std::size_t next = rest.find_first_not_of(' ', cut);
    if (next == std::string_view::npos) break;  // only blanks are left
    rest.remove_prefix(next);
  }
  return lines;
}

void writefreetext(int unit, std::string_view text) {
  channel& ch = channelfor(unit);
  if (ch.messages) {
    for (const std::string& line : dividerecord(showcontrols(text), static_cast<std::size_t>(ch.linewidth)))
      putline(ch, line);
    return;
  }
  std::size_t width = ch.linewidth > 0 ? static_cast<std::size_t>(ch.linewidth) : text.size();
  if (text.size() <= width || width < 2) {
    putline(ch, text);
    return;
  }
  putline(ch, text.substr(0, width));
  std::size_t pos = width;
  while (pos < text.size()) {
    std::size_t take = std::min(width - 1, text.size() - pos);
    putline(ch, " " + std::string(text.substr(pos, take)));
    pos += take;
  }
}

void writefree(int unit, std::initializer_list<item> items) {
  writefreetext(unit, freerecordtext(items, false));
}

void writefreespaced(int unit, std::initializer_list<item> items) {
  writefreetext(unit, freerecordtext(items, true));
}

bool warningfileopen() {
  auto& table = channels();
  auto it = table.find(unit_warn);
  return it != table.end() && it->second.file != nullptr;
}

bool unitopen(int unit) {
  if (unit == unit_screen || unit == unit_error) return true;
  auto& table = channels();
  auto it = table.find(unit);
  return it != table.end() && it->second.file != nullptr;
}

}  // namespace tvx::io
