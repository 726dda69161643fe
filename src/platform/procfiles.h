// The system's small text files that tell about the machine and its tasks (below proc/ and
// sys/), read below a root folder: "/" for the machine itself, a made-up tree in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

// The path of rel below the folder root.
std::string underroot(const std::string& root, std::string_view rel);

// Reads the whole of a small file into text (whose memory is kept for the next file); false,
// with text empty, when it cannot be read (also when its process ends while it is read) or is
// empty.
bool readsmallfile(const std::string& path, std::string& text);

// The whole of a small file; empty when it cannot be read (see readsmallfile).
std::string filetext(const std::string& path);

// The whole number that a field of a system file is (a sign allowed); false when it is not
// one or is too large.
bool wholenumber(std::string_view text, std::int64_t& value);

// The value of the line "name:<tab>value" of a status file's text (proc/<pid>/status),
// without the blanks around it; empty when the text has no such line.
std::string_view statusvalue(std::string_view status, std::string_view name);

}  // namespace tvx
