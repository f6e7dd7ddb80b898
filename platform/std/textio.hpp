// textio: text lines and writing them out.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace textio {

// A text line being built; writeline writes it out and leaves it empty.
using line = std::string;

enum class side : unsigned char { right, left };

using width = int;

// Append the text of value, padded with blanks to at least field characters on the given side.
void write(line& l, std::string_view value, side justified = side::right, width field = 0);
// A string literal is text, not a boolean.
void write(line& l, const char* value, side justified = side::right, width field = 0);
void write(line& l, char value, side justified = side::right, width field = 0);
void write(line& l, int value, side justified = side::right, width field = 0);
// "true" or "false".
void write(line& l, bool value, side justified = side::right, width field = 0);
// A real: with digits 0 the exponent form ("5.5e0", "3.75e-1", "1.0e2", "0.0e0", "-0.0e0"):
// the value's exact decimal digits cut (not rounded) to at most sixteen significant ones,
// trailing zeros dropped but one digit kept after the point; "inf", "-inf", "nan" for the
// non-finite values. With digits > 0 fixed notation with that many digits after the point.
void write(line& l, double value, side justified = side::right, width field = 0, int digits = 0);

// A text file opened by name for writing, or the standard output.
class text_file {
public:
  text_file() = default;
  explicit text_file(std::FILE* f, bool owned) : f_(f), owned_(owned) {}
  text_file(const text_file&) = delete;
  text_file& operator=(const text_file&) = delete;
  ~text_file();
  explicit text_file(const std::string& name) { open_write(name); }
  bool open_write(const std::string& name);   // created or truncated; false when it cannot be opened
  bool open_append(const std::string& name);  // false when it cannot be opened
  void close();
  bool is_open() const { return f_ != nullptr; }
  std::FILE* handle() const { return f_; }

private:
  std::FILE* f_ = nullptr;
  bool owned_ = false;
};

// The standard output as a text file.
text_file& output();

// Write l and a line end to f, flush it, and clear l. A file that is not open is a fatal
// error ("writeline: file not open").
void writeline(text_file& f, line& l);

// The text of a real written with digits 0 (as write appends it).
std::string real_image(double value);

void init();
bool initialised();

}  // namespace textio
