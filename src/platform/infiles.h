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

// Opens an existing file for binary reading; role names it in failure messages
// ("pedigree file"), and readas (" (read as ...)", or empty) follows its name there. Never
// returns a null pointer.
std::FILE* openinput(std::string_view role, std::string_view field, std::string_view readas = {});

}  // namespace tvx
