/*
 * Builds text lines in memory and sends them to C streams. The write overloads turn a value into
 * characters and pass them to append_justified, which adds the padding; nothing reaches a file
 * until writeline. A text_file pairs its handle with an ownership flag that decides whether close
 * really closes the stream.
 */
#include "textio.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "report/report.hpp"

namespace textio {

namespace {

bool init_flag = false;

// The significant digits of the real image: the first digit and at most fifteen more.
constexpr int image_digits = 16;
// Enough digits after the point for the exact decimal expansion of every binary64 value
// (at most 767 significant digits), so that no rounding happens before the cut.
constexpr int exact_precision = 770;

void append_justified(line& l, std::string_view text, side justified, width field) {
  // The difference is signed, so a text longer than the field gives a negative pad and is appended
  // whole. With field 5, "42" justified right gets three blanks in front.
  const long pad = static_cast<long>(field) - static_cast<long>(text.size());
  if (pad > 0 && justified == side::right) l.append(static_cast<std::size_t>(pad), ' ');
  l.append(text);
  if (pad > 0 && justified == side::left) l.append(static_cast<std::size_t>(pad), ' ');
}

std::string fixed_image(double value, int digits) {
  // The largest finite double has 309 digits before the point, so 340 leaves room for them, the
  // sign and the point. Unlike real_image, this conversion rounds to the requested digits.
  std::string text(static_cast<std::size_t>(340 + digits), '\0');
  const auto res = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, digits);
  text.resize(static_cast<std::size_t>(res.ptr - text.data()));
  return text;
}

}  // namespace

// For 0.1 the fifteen digits kept after the point are all zeros; one of them stays and the result
// is "1.0e-1".
std::string real_image(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Exact scientific form "[-]d.ddd...e[+-]x", then cut to sixteen digits.
  char buf[exact_precision + 32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, exact_precision);
  const std::string_view exact(buf, static_cast<std::size_t>(res.ptr - buf));
  const bool negative = exact.front() == '-';
  const std::size_t first = negative ? 1 : 0;
  const std::size_t e = exact.find('e');
  // Digits after the point: at most fifteen, trailing zeros dropped, at least one kept.
  std::string_view fraction = exact.substr(first + 2, std::min<std::size_t>(image_digits - 1, e - first - 2));
  while (fraction.size() > 1 && fraction.back() == '0') fraction.remove_suffix(1);
  int exponent = 0;
  const char* exp_begin = exact.data() + e + 1;
  // from_chars accepts a minus sign but not a plus, so without this step a positive exponent would
  // stay 0. Parsing also drops leading zeros: "e+00" ends as "e0".
  if (*exp_begin == '+') ++exp_begin;
  std::from_chars(exp_begin, exact.data() + exact.size(), exponent);

  std::string text;
  if (negative) text += '-';
  text += exact[first];
  text += '.';
  text.append(fraction);
  text += 'e';
  text += std::to_string(exponent);
  return text;
}

void write(line& l, std::string_view value, side justified, width field) {
  append_justified(l, value, justified, field);
}

void write(line& l, const char* value, side justified, width field) {
  append_justified(l, std::string_view(value), justified, field);
}

void write(line& l, char value, side justified, width field) {
  append_justified(l, std::string_view(&value, 1), justified, field);
}

void write(line& l, int value, side justified, width field) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  append_justified(l, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), justified, field);
}

void write(line& l, bool value, side justified, width field) {
  append_justified(l, value ? "true" : "false", justified, field);
}

void write(line& l, double value, side justified, width field, int digits) {
  // Infinities and NaN go to real_image whatever digits is, so fixed_image gets only finite
  // values.
  append_justified(l, digits > 0 && std::isfinite(value) ? fixed_image(value, digits) : real_image(value), justified,
                   field);
}

text_file::~text_file() { close(); }

bool text_file::open_write(const std::string& name) {
  close();
  // An earlier stream is already closed here, so a failed open leaves the object not open rather
  // than on its old file.
  f_ = std::fopen(name.c_str(), "w");
  owned_ = f_ != nullptr;
  return f_ != nullptr;
}

bool text_file::open_append(const std::string& name) {
  close();
  f_ = std::fopen(name.c_str(), "a");
  owned_ = f_ != nullptr;
  return f_ != nullptr;
}

void text_file::close() {
  // A stream that is not owned is only forgotten. The handle is cleared in both cases, so a
  // repeated close or the destructor does nothing more.
  if (f_ != nullptr && owned_) std::fclose(f_);
  f_ = nullptr;
  owned_ = false;
}

text_file& output() {
  // Not owned, so destroying this object at program exit does not close stdout.
  static text_file out(stdout, false);
  return out;
}

void writeline(text_file& f, line& l) {
  if (!f.is_open()) report::fatal("writeline: file not open");
  // The line end joins the buffer so that text and line end go out in one fwrite.
  l += '\n';
  std::fwrite(l.data(), 1, l.size(), f.handle());
  std::fflush(f.handle());
  l.clear();
}

void init() { init_flag = true; }
bool initialised() { return init_flag; }

}  // namespace textio
