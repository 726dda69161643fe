// A table of short text keys with open addressing: each distinct key gets a fixed slot of
// a caller-owned array of texts.
//
// Entry points: findkeyslot (find or store a key, giving its slot), keyhash (the hash of a
// key), makeblank (blank a text).
//
// The table belongs to the caller: slots holds the slots 1..nslots (element 0 is unused),
// every slot a text of one fixed length at least the length of the keys used with it, for
// example std::vector<std::string>(m + 1, std::string(len, ' ')). A key is taken at its
// full length, trailing blanks included, at most 32 characters. For a key of length L a
// slot is empty when its first L characters are blank and holds the key when they equal it.
//
// Keys of up to nine characters that are decimal digits after leading blanks are placed by
// their value; other keys by a digit-wise hash into nine decimal accumulators. The probe
// step is fixed by the table's first call (size div 13, at least 1023); every 50th probe
// moves one slot further.
//
// State between calls is kept per table in a keyedtablestate record that the caller keeps
// next to the table and passes on every call. Keeping it with the table (rather than once
// for the whole program) means the memory of the previous key never answers a lookup in
// another table with that table's slot, and a table's probe step and first-call set-up do
// not depend on which other tables were used before it. A new table gets a new record.
//
// Failures end the run through exitwithmessage (standard error, exit code from the
// situation): a size below 1, a key longer than 32 characters, a table more than 95 % full
// (with the caller's count) and a probe sequence that finds neither key nor empty slot.
// A slot array smaller than its size, or a slot shorter than the key, is a fault of the
// caller and an internal error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// The longest key.
constexpr int maxkeylength = 32;

// What findkeyslot remembers of one table between calls.
struct keyedtablestate {
  int probestep = 1023;         // step between probes, fixed by the first call
  bool setupdone = false;       // the first call has done its set-up
  int previoussize = 0;         // table size of the previous call
  int warnprobes = 0;           // probe count above which the probe-count warning is written
  bool warningwritten = false;  // the probe-count warning has been written for this table
  std::string previouskey = std::string("@#$%&*()") + std::string(maxkeylength - 8, ' ');
                                // key of the previous call; the starting text stands for none
  int previousslot = 0;         // slot of the previous key (0: none); the current slot while
                                // probing
};

// Sets every character of text to a blank; its length stays.
void makeblank(std::string& text);

// The hash value of a key of at most 32 characters, 0 to 999,999,999: the value of a
// numeric key (up to nine characters, leading blanks then digits), else the nine
// accumulators of the key's characters read as a decimal number. A longer key is an
// internal error.
int keyhash(std::string_view key);

// Finds the slot of key in the table slots of nslots slots; when the key is absent and
// storeabsent is set, stores it in the first empty slot of its probe sequence and raises
// the count *keycount (when given) by 1. Returns the slot 1..nslots, or 0 for a blank key
// and for an absent key with storeabsent off. The first call with a count of 0 (or none)
// that may store blanks the whole table. A call with the key of the previous call on the
// same table and size answers from memory. Ends the run through exitwithmessage as
// described above; writes the probe-count warning (standard output and warning file) at
// most once per table when a call needs more probes than 40 % of a table of more than 100
// slots.
int findkeyslot(std::string_view key, std::vector<std::string>& slots, int nslots,
                keyedtablestate& state, int* keycount = nullptr, bool storeabsent = true);

}  // namespace tvx
