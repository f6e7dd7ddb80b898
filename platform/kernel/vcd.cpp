/*
 * Writes a value change dump by comparing value tokens. The constructor opens and reserves the
 * file; start() then walks the instance tree, gives each variable an identifier and stores its
 * first token. During the run signal_event only marks signals, and cycle_begin writes the marked
 * ones once time has moved on, so a step shows its final values. Text gathers in out_ until
 * write_out passes it to the stream. run_end must come last, as no later cycle_begin flushes the
 * final step.
 */
#include "vcd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "report/report.hpp"
#include "std/logic_array.hpp"

namespace kernel {

namespace {

using std_logic_1164::logic_array;
using std_logic_1164::std_ulogic;

constexpr char first_id_char = '!';
constexpr char last_id_char = '~';
// 94 digits, from '!' (33) to '~' (126).
constexpr std::size_t id_digits = last_id_char - first_id_char + 1;

// A reference in the dump is one token: white space inside a name becomes '_'.
std::string vcd_name(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) c = '_';
  return s.empty() ? std::string("_") : s;
}

// The variables of one signal and their current value tokens, in declaration order. The
// declarations (width, name suffix, range) are worked out only when asked for.
class parts_visitor final : public value_visitor {
public:
  struct declaration {
    const char* type;  // "wire" or "real"
    int width;
    std::string suffix;  // "(3)" for a row of a two-dimensional value
    std::string range;   // " [0:-15]" for a vector
  };

  parts_visitor(std::vector<std::string>& tokens, std::vector<declaration>* declarations)
      : tokens_(tokens), declarations_(declarations) {}
  std::size_t count() const { return count_; }

  void logic(std_ulogic v) override {
    std::string& t = next_token();
    t += vcd_char(v);
    declare("wire", 1, std::string(), std::string());
  }
  void vector(const logic_array& v) override {
    // A null vector takes neither a token nor a declaration, which keeps the two lists aligned
    // index by index.
    if (v.is_null()) return;
    append_vector(next_token(), v);
    declare("wire", v.length(), std::string(), range_of(v));
  }
  void row(int index, const logic_array& v) override {
    if (v.is_null()) return;
    append_vector(next_token(), v);
    std::string suffix = "(";
    suffix += std::to_string(index);
    suffix += ')';
    declare("wire", v.length(), std::move(suffix), range_of(v));
  }
  void real(double v) override {
    std::string& t = next_token();
    char buf[40];
    // The 'r' prefix marks a real in the dump; with at most 24 characters after it, the buffer
    // suffices.
    std::snprintf(buf, sizeof buf, "r%.17g", v);
    t += buf;
    declare("real", 64, std::string(), std::string());
  }

private:
  // Reuses the strings of earlier signals and so their storage. tokens_ can therefore be longer
  // than count_, and entries past count() are leftovers. The reference holds only until the next
  // call, which may grow the vector.
  std::string& next_token() {
    if (tokens_.size() <= count_) tokens_.emplace_back();
    std::string& t = tokens_[count_++];
    t.clear();
    return t;
  }
  static void append_vector(std::string& t, const logic_array& v) {
    t += 'b';
    for (int k = 0; k < v.length(); ++k) t += vcd_char(v.elem(k));
  }
  static std::string range_of(const logic_array& v) {
    std::string r = " [";
    r += std::to_string(v.left());
    r += ':';
    r += std::to_string(v.right());
    r += ']';
    return r;
  }
  void declare(const char* type, int width, std::string suffix, std::string range) {
    if (declarations_) declarations_->push_back({type, width, std::move(suffix), std::move(range)});
  }

  std::vector<std::string>& tokens_;
  std::vector<declaration>* declarations_;
  std::size_t count_ = 0;
};

bool has_signals_below(const instance& inst) {
  if (!inst.signals().empty()) return true;
  for (const auto& c : inst.children())
    if (has_signals_below(*c)) return true;
  return false;
}

std::string current_date() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  char buf[64] = "";
  if (localtime_r(&t, &local) != nullptr) std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &local);
  return buf;
}

// A scalar value sits right before its identifier; the others are separated by a blank.
void append_change(std::string& out, const std::string& token, const std::string& id) {
  out += token;
  // Only a logic element has a one-character token: a vector has 'b' and at least one element, a
  // real 'r' and digits. The results look like "1!" and "b01 !".
  if (token.size() != 1) out += ' ';
  out += id;
  out += '\n';
}

}  // namespace

std::string vcd_identifier(std::size_t n) {
  std::string id;
  // The body runs at least once, so 0 gives "!"; 93 gives "~", and 94 gives '!' (94 % 94) followed
  // by '"' (94 / 94 = 1).
  do {
    id += static_cast<char>(first_id_char + n % id_digits);
    n /= id_digits;
  } while (n != 0);
  return id;
}

char vcd_char(std_ulogic v) {
  switch (v) {
    case std_ulogic::zero:
    case std_ulogic::L: return '0';
    case std_ulogic::one:
    case std_ulogic::H: return '1';
    case std_ulogic::Z: return 'z';
    default: return 'x';
  }
}

vcd_writer::vcd_writer(const std::string& path) : path_(path) {
  // Tried without O_CREAT first, and then with O_EXCL, so that created_ is true only for a file
  // this call made; discard() removes no other.
  fd_ = ::open(path_.c_str(), O_WRONLY);
  if (fd_ < 0 && errno == ENOENT) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    created_ = fd_ >= 0;
    // A symbolic link to a file not there yet: created through it, and not removed again.
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0666);
  }
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) report::fatal("open: cannot open file " + path_);
  // A device or a pipe holds no file that the dump could overwrite.
  if (!S_ISREG(st.st_mode)) return;
  id_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  reserve_file(id_, "value change dump " + path_);
  reserved_ = true;
}

vcd_writer::vcd_writer(const std::string& path, const instance* root, std::string_view version) : vcd_writer(path) {
  start(root, version);
}

void vcd_writer::discard() {
  // start() clears created_, so after it this does nothing.
  if (!created_) return;
  ::unlink(path_.c_str());
  created_ = false;
}

void vcd_writer::start(const instance* root, std::string_view version) {
  struct stat st {};
  // Truncated as an open for writing does: a device or a pipe is left as it is.
  const bool truncated = fstat(fd_, &st) == 0 && (!S_ISREG(st.st_mode) || ftruncate(fd_, 0) == 0);
  if (truncated) file_ = fdopen(fd_, "w");
  if (file_ == nullptr) report::fatal("open: cannot open file " + path_);
  created_ = false;  // the dump has begun: it stays, whatever ends the run
  // Has to precede the first output on the stream.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  out_ = "$date\n  ";
  out_ += current_date();
  out_ += "\n$end\n$version\n  ";
  out_ += version;
  out_ += "\n$end\n";
  out_ += "$timescale 1 fs $end\n";
  if (root && has_signals_below(*root)) declare_scope(*root);
  out_ += "$enddefinitions $end\n";
  write_initial_values();
  write_out();
}

vcd_writer::~vcd_writer() {
  // fclose also closes the descriptor under the stream, so fd_ is closed directly only when
  // start() never wrapped it.
  if (file_ != nullptr) std::fclose(file_);
  else if (fd_ >= 0) ::close(fd_);
  if (reserved_) release_file(id_);
}

void vcd_writer::declare_scope(const instance& inst) {
  out_ += "$scope module ";
  out_ += vcd_name(inst.name());
  out_ += " $end\n";
  for (const signal_base* s : inst.signals()) declare_signal(*s);
  for (const auto& c : inst.children())
    if (has_signals_below(*c)) declare_scope(*c);
  out_ += "$upscope $end\n";
}

void vcd_writer::declare_signal(const signal_base& s) {
  std::vector<parts_visitor::declaration> declarations;
  parts_visitor parts(tokens_, &declarations);
  s.visit_value(parts);
  if (declarations.empty()) return;  // nothing a dump can show (a null array)
  // Taken before the loop below adds to variables_: with 5 variables so far, a signal of 3 rows
  // gets first_variable 5 and owns 5 to 7.
  dumped_signal d{&s, variables_.size(), declarations.size()};
  const std::string name = vcd_name(s.name());
  for (std::size_t k = 0; k < declarations.size(); ++k) {
    const auto& decl = declarations[k];
    // The current token becomes the last written one, which write_initial_values then puts in the
    // file.
    variable v{vcd_identifier(variables_.size()), tokens_[k]};
    out_ += "$var ";
    out_ += decl.type;
    out_ += ' ';
    out_ += std::to_string(decl.width);
    out_ += ' ';
    out_ += v.id;
    out_ += ' ';
    out_ += name;
    out_ += decl.suffix;
    out_ += decl.range;
    out_ += " $end\n";
    variables_.push_back(std::move(v));
  }
  // Maps to a position and not a pointer, because signals_ may move its elements as it grows.
  index_.emplace(&s, signals_.size());
  signals_.push_back(d);
}

void vcd_writer::write_initial_values() {
  out_ += "#0\n$dumpvars\n";
  for (const variable& v : variables_) append_change(out_, v.last, v.id);
  out_ += "$end\n";
}

void vcd_writer::cycle_begin(time_fs now, std::uint64_t /*delta*/) {
  // Further delta cycles at the same time belong to the same step. When time does change, this
  // must run before any signal takes a new value, since write_step reads the values as they are
  // now.
  if (now == step_time_) return;
  write_step();
  step_time_ = now;
}

void vcd_writer::signal_event(const signal_base& s) {
  const auto it = index_.find(&s);
  if (it == index_.end()) return;  // declared outside the instance tree
  dumped_signal& d = signals_[it->second];
  // A signal with events in several deltas is listed once per step.
  if (d.changed) return;
  d.changed = true;
  changed_.push_back(it->second);
}

void vcd_writer::run_end() {
  if (failed_ || file_ == nullptr) return;
  write_step();
  if (std::fflush(file_) != 0) write_failed(errno);
}

void vcd_writer::close() {
  if (failed_ || file_ == nullptr) return;
  std::FILE* f = file_;
  // Cleared before fclose, which ends the stream even when it fails: run_end() and the destructor
  // then leave it alone.
  file_ = nullptr;
  fd_ = -1;
  if (reserved_) release_file(id_);
  reserved_ = false;
  if (std::fclose(f) != 0) write_failed(errno);
}

void vcd_writer::write_step() {
  if (changed_.empty()) return;
  // Both times start at 0, so changes at time 0 get no second "#0" after the one of the initial
  // values.
  if (step_time_ != written_time_) {
    out_ += '#';
    out_ += std::to_string(step_time_);
    out_ += '\n';
  }
  // Marks where the changes would start. If a signal went 0, 1, 0 within the step, nothing is
  // appended and the time line is dropped with the rest of out_.
  const std::size_t header = out_.size();
  for (std::size_t i : changed_) {
    dumped_signal& d = signals_[i];
    d.changed = false;
    append_changes(d);
  }
  changed_.clear();
  if (out_.size() == header) {  // every value is back where it was: nothing to write
    out_.clear();
    return;
  }
  written_time_ = step_time_;
  write_out();
}

void vcd_writer::append_changes(const dumped_signal& d) {
  parts_visitor parts(tokens_, nullptr);
  d.signal->visit_value(parts);
  // The scratch tokens come in declaration order, so token k belongs to variable first_variable +
  // k.
  for (std::size_t k = 0; k < d.variables && k < parts.count(); ++k) {
    variable& v = variables_[d.first_variable + k];
    if (tokens_[k] == v.last) continue;
    v.last = tokens_[k];
    append_change(out_, v.last, v.id);
  }
}

void vcd_writer::write_out() {
  if (failed_) return;
  // fwrite may only fill the stream's buffer, so a full disk can show up as late as the flush in
  // run_end() or the fclose in close().
  if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) write_failed(errno);
  out_.clear();
}

void vcd_writer::write_failed(int error) {
  // Set before fatal(), which runs the exit hook: if that calls run_end() or close(), they return
  // at once instead of failing again.
  failed_ = true;
  report::fatal("write: cannot write file " + path_ + ": " + std::strerror(error));
}

}  // namespace kernel
