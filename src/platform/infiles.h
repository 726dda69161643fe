// Opening the input files.
//
// A file-name field is used as written with its trailing blanks removed. A field that holds
// no name (all NUL or blank: no section gave it) is never passed to the operating system;
// it is the input/output failure "no <role> name given".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tvx {

// The name in a file-name field without its trailing blanks (and without NUL padding).
std::string filenameof(std::string_view field);

// The faults of a file that is no plain text, which every reader of text names with what
// to do: a UTF-16 byte-order mark at its start, or NUL bytes in it (as UTF-16 text, or a
// binary file, holds them).
inline constexpr std::string_view beginsutf16 =
    "it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text";
inline constexpr std::string_view holdsnul =
    "holds NUL bytes, as a file saved as UTF-16 does: save it as UTF-8 or plain text";

// True when start, the first bytes of a file, begins with a UTF-16 byte-order mark (either
// byte order).
bool utf16mark(std::string_view start);

// Opens an existing file for binary reading; role names it in failure messages
// ("pedigree file"), and readas (" (read as ...)", or empty) follows its name there. Never
// returns a null pointer.
std::FILE* openinput(std::string_view role, std::string_view field, std::string_view readas = {});

}  // namespace tvx
