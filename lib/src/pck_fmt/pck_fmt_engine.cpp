// pck_fmt: the format engine of fprint (repeat-group expansion, the literal and argument
// passes) and its two warnings.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pck_fmt/pck_fmt.hpp"
#include "pck_fmt/pck_fmt_body.hpp"
#include "report/report.hpp"

namespace pck_fmt {

using namespace body;

namespace {

[[noreturn]] void expanded_format_too_long() {
  report::fatal("fprint: expanded format longer than " + std::to_string(fmt_max_expanded_length) + " characters");
}

// ---- Repeat-group expansion --------------------------------------------------------------------
//
// A group "%N{text}" is replaced by N copies of its text and the scan resumes at the first
// copy, so copies are scanned again (groups nested in them, and groups that the copies form
// with what follows them, are expanded in turn). The text still to be scanned is held as a
// stack of pieces, each a text with a count of copies, the top read first: expanding a group
// stores its text once however large its count, and nothing after the group is copied. The
// text before the group is final and goes straight to the output.
class group_expander {
public:
  group_expander(textio::line& out, std::string_view format) : out_(out), total_(format.size()) {
    if (!format.empty()) stack_.push_back({nullptr, format, 1, 0});
  }

  void run() {
    cursor c = top();
    while (!c.at_end()) {
      const char ch = at(c);
      if (ch == '\\') {
        advance(c, 2);  // the escaped character never opens or closes a group
      } else if (ch != '%') {
        advance(c, 1);
      } else {
        const candidate outcome = scan_candidate(c);
        if (outcome == candidate::scan_ends) break;
        if (outcome == candidate::expanded) c = top();  // resume at the first copy
      }
    }
    // The scan ended without a further complete group: the rest is appended unchanged.
    emit_until_end();
  }

private:
  struct piece {
    std::unique_ptr<std::string> owned;  // a group's text; null for the format itself
    std::string_view text;               // never empty
    std::uint64_t copies;                // copies left, the current one included
    std::size_t pos;                     // next character of the current copy
  };

  // A read position ahead of the committed one (the top piece's own position).
  struct cursor {
    std::ptrdiff_t level;  // index into the stack; -1 at the end
    std::uint64_t copies;
    std::size_t pos;
    std::uint64_t offset;  // position in the text as expanded so far, from 0
    bool at_end() const { return level < 0; }
  };

  cursor top() const {
    const std::ptrdiff_t level = static_cast<std::ptrdiff_t>(stack_.size()) - 1;
    if (level < 0) return {-1, 0, 0, emitted_};
    const piece& p = stack_.back();
    return {level, p.copies, p.pos, emitted_};
  }

  char at(const cursor& c) const { return stack_[static_cast<std::size_t>(c.level)].text[c.pos]; }

  void advance(cursor& c, int steps) const {
    for (; steps > 0 && !c.at_end(); --steps) {
      ++c.offset;
      if (++c.pos < stack_[static_cast<std::size_t>(c.level)].text.size()) continue;
      c.pos = 0;
      if (c.copies > 1) {
        --c.copies;
        continue;
      }
      if (--c.level >= 0) {
        const piece& below = stack_[static_cast<std::size_t>(c.level)];
        c.copies = below.copies;
        c.pos = below.pos;
      }
    }
  }

  // Makes c the committed position: the pieces it has left behind are dropped.
  void commit(const cursor& c) {
    stack_.resize(static_cast<std::size_t>(c.level + 1));
    if (!stack_.empty()) {
      stack_.back().copies = c.copies;
      stack_.back().pos = c.pos;
    }
    emitted_ = c.offset;
  }

  enum class candidate { passed_over, expanded, scan_ends };

  // c stands at a '%'. Expands the group it opens, or moves c past what is no group. The
  // scan ends when the format ends after the count or the group is unclosed.
  candidate scan_candidate(cursor& c) {
    const cursor group_start = c;
    advance(c, 1);
    std::uint64_t count = 0;
    for (; !c.at_end() && is_digit_char(at(c)); advance(c, 1)) count = add_digit(count, at(c));
    if (c.at_end()) return candidate::scan_ends;
    if (at(c) != '{') {
      advance(c, 1);  // the character after the count is passed over unexamined
      return candidate::passed_over;
    }
    advance(c, 1);
    if (count == 0) return candidate::passed_over;  // no group: the scan goes on after the brace
    const cursor text_start = c;
    if (!find_group_end(c)) return candidate::scan_ends;
    expand(group_start, text_start, c, count);
    return candidate::expanded;
  }

  static std::uint64_t add_digit(std::uint64_t count, char digit) {
    // Saturates far beyond any count that could be expanded.
    constexpr std::uint64_t saturated = std::uint64_t{1} << 62;
    if (count >= saturated / 10) return saturated;
    return count * 10 + static_cast<std::uint64_t>(c_digit_chars_map(digit));
  }

  // Moves c from the first character of a group's text to its matching '}'; false when the
  // text ends first.
  bool find_group_end(cursor& c) const {
    std::uint64_t depth = 1;
    while (!c.at_end()) {
      const char ch = at(c);
      if (ch == '}' && --depth == 0) return true;
      if (ch == '{') ++depth;
      advance(c, ch == '\\' ? 2 : 1);
    }
    return false;
  }

  // Replaces the group from group_start to its closing brace by count copies of its text.
  void expand(const cursor& group_start, const cursor& text_start, const cursor& close, std::uint64_t count) {
    emit_until(group_start);
    const std::uint64_t text_length = close.offset - text_start.offset;
    const std::uint64_t group_length = close.offset + 1 - group_start.offset;
    const std::uint64_t copies_length = copied_length(count, text_length);
    const std::uint64_t rest = total_ - group_length;
    if (copies_length > group_length &&
        (copies_length > fmt_max_expanded_length || rest + copies_length > fmt_max_expanded_length))
      expanded_format_too_long();
    auto text = std::make_unique<std::string>(read_text(text_start, close));
    cursor after = close;
    advance(after, 1);
    commit(after);
    emitted_ = group_start.offset;  // the group's characters are replaced, not output
    total_ = rest + copies_length;
    if (text_length > 0) {
      const std::string_view view = *text;
      stack_.push_back({std::move(text), view, count, 0});
    }
  }

  static std::uint64_t copied_length(std::uint64_t count, std::uint64_t text_length) {
    if (text_length == 0) return 0;
    if (count > UINT64_MAX / text_length) return UINT64_MAX;
    return count * text_length;
  }

  std::string read_text(cursor from, const cursor& to) const {
    std::string text;
    text.reserve(static_cast<std::size_t>(to.offset - from.offset));
    for (; from.offset < to.offset; advance(from, 1)) text += at(from);
    return text;
  }

  // Appends the characters from the committed position up to target and commits there.
  void emit_until(const cursor& target) {
    for (cursor c = top(); c.offset < target.offset; advance(c, 1)) out_ += at(c);
    commit(target);
  }

  void emit_until_end() {
    for (cursor c = top(); !c.at_end(); advance(c, 1)) out_ += at(c);
    stack_.clear();
  }

  textio::line& out_;
  std::vector<piece> stack_;
  std::uint64_t emitted_ = 0;  // offset of the committed position
  std::uint64_t total_;        // length of the scanned text as expanded so far
};

// ---- Writing arguments ---------------------------------------------------------------------------

textio::side side_of(bool left) { return left ? textio::side::left : textio::side::right; }

void check_field_width(int width) {
  if (width > fmt_max_field_width)
    report::fatal("fprint: field width greater than " + std::to_string(fmt_max_field_width));
}

void write_field(textio::line& l, std::string_view text, bool left, int width) {
  check_field_width(width);
  textio::write(l, text, side_of(left), width);
}

void write_field(textio::line& l, std::int32_t value, bool left, int width) {
  check_field_width(width);
  textio::write(l, static_cast<int>(value), side_of(left), width);
}

int add_width_digit(int width, char digit) {
  // Saturates just past the widest field, which is then refused when written.
  if (width > fmt_max_field_width) return width;
  return width * 10 + c_digit_chars_map(digit);
}

char char_at(std::string_view format, int position) { return format[static_cast<std::size_t>(position - 1)]; }

// A pass reads the format from its position onward; a position before the first character
// is a caller's error (fprint itself starts at 1 and only moves forward).
void check_start(int position) {
  if (position < 1) report::fatal("fprint: position " + std::to_string(position) + " before the start of the format");
}

}  // namespace

// ---- The passes ------------------------------------------------------------------------------------

void fmt_formatexpand(textio::line& expanded, std::string_view format, int start) {
  // Characters before the start are kept as they are, unscanned.
  const std::size_t skipped = std::min(format.size(), static_cast<std::size_t>(std::max(start, 1) - 1));
  expanded.append(format.substr(0, skipped));
  group_expander(expanded, format.substr(skipped)).run();
}

bool fmt_eos(std::string_view format, int position) {
  return position > 0 && static_cast<std::size_t>(position) > format.size();
}

void fmt_printvalue(textio::line& l, int& position, textio::text_file& f, std::string_view format, bool final) {
  check_start(position);
  while (!fmt_eos(format, position)) {
    char c = char_at(format, position);
    if (c == '%') {
      if (final) fmt_warning_fsbla(l, f, format, position);
      ++position;
      return;
    }
    if (c == '\\') {
      ++position;
      if (fmt_eos(format, position)) return;  // a backslash at the very end prints nothing
      c = char_at(format, position);
      if (c == 'n') {
        textio::writeline(f, l);
      } else {
        l += c;
      }
      ++position;
      continue;
    }
    l += c;
    ++position;
  }
}

void fmt_printarg(textio::line& l, int& position, textio::text_file& f, std::string_view format, std::string_view arg) {
  fmt_printvalue(l, position, f, format, false);
  bool left = false;
  int width = 0;
  while (!fmt_eos(format, position)) {
    const char c = char_at(format, position);
    if (c == '-') {
      left = true;
      ++position;
      continue;
    }
    if (is_digit_char(c)) {
      width = add_width_digit(width, c);
      ++position;
      continue;
    }
    switch (c) {
      case 'r': write_field(l, reasonableoutput(arg, left, width), left, width); break;
      case 'b': write_field(l, bitoutput(arg, left, width), left, width); break;
      case 'd': write_field(l, decimaloutput(arg), left, width); break;
      case 'q':
      case 's': write_field(l, arg, left, width); break;
      default:
        fmt_warning_ufs(l, f, format, position, c);
        write_field(l, arg, left, width);
        break;
    }
    ++position;
    return;
  }
  // The format ended before a specifier letter: the argument is not printed.
}

void fprint_args(textio::text_file& f, textio::line& l, std::string_view format, std::span<const std::string_view> args) {
  if (format.size() > fmt_max_expanded_length) expanded_format_too_long();
  textio::line expanded;
  fmt_formatexpand(expanded, format, 1);
  int position = 1;
  const std::size_t slots = std::min(args.size(), static_cast<std::size_t>(fmt_max_args));
  for (std::size_t k = 0; k < slots; ++k) {
    if (args[k] == fmt_nil) break;  // the first absent argument ends the list
    fmt_printarg(l, position, f, expanded, args[k]);
  }
  fmt_printvalue(l, position, f, expanded, true);
}

// ---- Warnings --------------------------------------------------------------------------------------
// Each piece is printed by fprint itself; the pieces' own line ends write the records.

void fmt_warning_fsbla(textio::line& l, textio::text_file& f, std::string_view format, int p) {
  fprint(f, l, R"(\n** Warning: FMT_PrintLastValue: Format specifier beyond last argument\n)");
  fprint(f, l, R"(**  in format string: "%s"\n)", format);
  fprint(f, l, "**" + std::string(21, ' '));
  fprint(f, l, std::string(static_cast<std::size_t>(std::max(p - 1, 0)), '-'));
  fprint(f, l, R"(^\n)");
}

void fmt_warning_ufs(textio::line& l, textio::text_file& f, std::string_view format, int p, char c) {
  fprint(f, l, R"(\n** Warning: FMT_PrintArg: Unexpected format specifier '%r'\n)", fo(c));
  fprint(f, l, R"(**   in format string: "%s"\n)", format);
  fprint(f, l, "**" + std::string(22, ' '));
  fprint(f, l, std::string(static_cast<std::size_t>(std::max(p - 1, 0)), '-'));
  fprint(f, l, R"(^\n**   Assuming 'q' to proceed: )");
}

}  // namespace pck_fmt
