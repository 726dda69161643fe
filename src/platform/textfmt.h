// Fixed-width texts and number layouts shared by every step.
//
// Texts that the program keeps at a fixed width (labels of 25 and 38, table cells of 25) are
// std::string values held at their width by fixtext; file names are held blank-padded to
// their field width (200 characters, 100 for the instruction file) but never cut (padtext).
// "Blank" means the blank character only; a file-name field that holds no name is all NUL.
// Every number that reaches a file or the screen is laid out here, so no step formats
// numbers or pads texts on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

// Width of a report table cell.
constexpr int cellwidth = 25;

// s cut after n characters or blank-padded to n characters.
std::string fixtext(std::string_view s, std::size_t n);

// s blank-padded to n characters, or whole when it is longer: the field of a name that is
// never cut, such as a file name.
std::string padtext(std::string_view s, std::size_t n);

// s without its trailing blanks (blanks only; NUL and tabs stay).
std::string_view trimright(std::string_view s);

// s without its leading blanks.
std::string_view trimleft(std::string_view s);

// s without the white space around it (blanks, tabs, line ends, form and line feeds): a value
// of the system's own files or of an environment variable.
std::string_view trimspace(std::string_view s);

// True when s holds only blanks (or is empty).
bool isblank(std::string_view s);

// True when a file-name field holds no name: empty, or only NUL and blank characters.
bool holdsnoname(std::string_view s);

// ASCII lower-case copy: only the bytes 'A' to 'Z' change.
std::string lowerascii(std::string_view s);

// s with every control character (a byte below 32, or 127) shown as \x and two lower-case
// hex digits ("\x1b", a NUL as "\x00", a line feed as "\x0a"), so that none acts on the
// terminal or divides or cuts a message; the other bytes (UTF-8 letters among them) stand
// as they are. Whole at any length: a file name in a message is shown this way. Its result
// holds no control character, so showing it again changes nothing.
std::string showcontrols(std::string_view s);

// A value from an input file as a message quotes it: its control characters shown as
// showcontrols shows them, whole up to 40 characters, else its first 40 characters followed
// by "... (N characters)", so that no value makes a message grow with it.
std::string quotedvalue(std::string_view value);

// Integer right-aligned in width positions; a value that does not fit gives width asterisks.
std::string inttext(std::int64_t v, int width);

// Integer in as few positions as it needs.
std::string inttextshort(std::int64_t v);

// A count as an English ordinal: "1st", "2nd", "3rd", "4th", "11th", "12th", "21st".
std::string ordinaltext(std::int64_t v);

// A 32-bit real with two decimals in 15 positions, as C's "%15.2f" prints the exact value
// (ties to even); 15 asterisks when it needs more than 15 positions.
std::string twodecimals(float v);

// A 32-bit real in fixed-point form with decimals digits after the point, right-aligned in
// width positions, as C's "%*.*f" prints the exact value; width asterisks when it needs more
// (also for an infinite or undefined value).
std::string realtextfixed(float v, int width, int decimals);

// Table cells of exactly 25 characters. The text is first cut or padded to 25 characters,
// then cellleft moves its leading blanks to the end, cellright its trailing blanks to the
// front, and cellasis keeps it as it is.
std::string cellleft(std::string_view s);
std::string cellright(std::string_view s);
std::string cellasis(std::string_view s);

// The 24-character local date and time, as in "Mon Dec 14 07:01:42 2026".
std::string datetime24();

}  // namespace tvx
