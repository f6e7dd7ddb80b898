/*
 * Turns signal events and process runs into text lines on the output stream. trace_value hands a
 * text_visitor to the signal, which calls back with its value, and the visitor builds the text;
 * the tracer's flags are tested first, so a trace that is off formats nothing.
 */
#include "trace.hpp"

#include <cerrno>

#include "report/report.hpp"
#include "std/logic_array.hpp"

namespace kernel {

namespace {

using std_logic_1164::logic_array;
using std_logic_1164::std_ulogic;

class text_visitor final : public value_visitor {
public:
  std::string text;

  void logic(std_ulogic v) override { text = {'\'', std_logic_1164::to_char(v), '\''}; }
  void vector(const logic_array& v) override { text = '"' + v.image() + '"'; }
  void row(int /*index*/, const logic_array& v) override {
    // The first row opens the parenthesis and later ones add a comma; close_rows() must follow the
    // last, since no row knows it is the last.
    text += text.empty() ? "(" : ", ";
    text += '"' + v.image() + '"';
    rows_ = true;
  }
  void real(double v) override {
    char buf[32];
    // 17 significant digits identify a double exactly, so 0.1 shows as 0.10000000000000001; the
    // longest result, 24 characters, fits.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    text = buf;
  }
  void other() override { other_ = true; }

  bool is_other() const { return other_; }
  void close_rows() {
    if (rows_) text += ')';
  }

private:
  bool rows_ = false;
  bool other_ = false;
};

}  // namespace

std::string trace_time() {
  std::string t = "@";
  t += time_image(now());
  t += '+';
  t += std::to_string(delta());
  return t;
}

std::string trace_value(const signal_base& s) {
  text_visitor v;
  s.visit_value(v);
  // The visitor has no text for such a value, so the signal's own image stands in.
  if (v.is_other()) return s.image();
  v.close_rows();
  return v.text;
}

void tracer::signal_event(const signal_base& s) {
  if (signals_) write_line(trace_time() + " " + s.path() + " = " + trace_value(s) + "\n");
}

void tracer::process_run(const process_base& p) {
  if (processes_) write_line(trace_time() + " run " + p.path() + "\n");
}

void tracer::write_line(const std::string& line) {
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) report::stdout_failed(errno);
}

}  // namespace kernel
