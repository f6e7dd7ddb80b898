/*
 * Renders an instance tree as text by recursive descent, parents before children. For each signal,
 * shape_text hands a fresh shape_visitor to visit_value, whose callbacks record what kind of value
 * it holds. Rows are only gathered during the visit, so finish has to run afterwards to turn them
 * into the array text.
 */
#include "hierarchy.hpp"

#include "process.hpp"
#include "std/logic_array.hpp"

namespace kernel {

namespace {

using std_logic_1164::logic_array;
using std_logic_1164::std_ulogic;

std::string range_text(int left, bool ascending, int right) {
  std::string r = "(";
  r += std::to_string(left);
  r += ascending ? " to " : " downto ";
  r += std::to_string(right);
  r += ')';
  return r;
}

std::string vector_text(const logic_array& v) { return "vector" + range_text(v.left(), v.ascending(), v.right()); }

class shape_visitor final : public value_visitor {
public:
  std::string text = "value";

  void logic(std_ulogic /*v*/) override { text = "std_logic"; }
  void vector(const logic_array& v) override { text = vector_text(v); }
  // Only the first row's range is kept, so it stands for the whole array; the indices are
  // remembered in the order they arrive.
  void row(int index, const logic_array& v) override {
    if (rows_ == 0) {
      first_ = index;
      row_ = vector_text(v);
    }
    last_ = index;
    ++rows_;
  }
  void real(double /*v*/) override { text = "real"; }

  void finish() {
    // Visiting order gives the direction: first 0 and last 32 print "(0 to 32)", first 3 and last
    // 0 print "(3 downto 0)", and a single row counts as ascending.
    if (rows_ > 0) text = "array" + range_text(first_, last_ >= first_, last_) + " of " + row_;
  }

private:
  int rows_ = 0;
  int first_ = 0;
  int last_ = 0;
  std::string row_;
};

void append_instance(std::string& out, const instance& inst, int depth) {
  const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
  out += indent + "instance " + inst.name() + " : " + inst.unit() + "\n";
  for (const signal_base* s : inst.signals()) out += indent + "  signal " + s->name() + " : " + shape_text(*s) + "\n";
  for (const process_base* p : inst.processes())
    out += indent + "  process " + p->name() + " : " + (p->is_thread() ? "waits" : "sensitivity list") + "\n";
  for (const auto& c : inst.children()) append_instance(out, *c, depth + 1);
}

}  // namespace

std::string shape_text(const signal_base& s) {
  shape_visitor v;
  s.visit_value(v);
  v.finish();
  return v.text;
}

std::string hierarchy_text(const instance& inst) {
  std::string out;
  append_instance(out, inst, 0);
  return out;
}

}  // namespace kernel
