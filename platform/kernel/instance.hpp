// The instance tree: one record per unit instance (and per generate iteration), holding its
// name, its unit, its parent and children, and the signals and processes created in it.
// Displays (hierarchy, waveform dumps, traces) walk this tree; the scheduler never does.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

class signal_base;
class process_base;

class instance {
public:
  instance(std::string_view name, std::string_view unit, instance* parent);
  instance(const instance&) = delete;
  instance& operator=(const instance&) = delete;

  // The instance label ("uut_fir_parallel", "gen_stages(5)") and its unit ("fir_stage").
  const std::string& name() const { return name_; }
  const std::string& unit() const { return unit_; }
  instance* parent() const { return parent_; }
  // "/tb_fir_parallel/uut_fir_parallel/gen_stages(5)".
  std::string path() const;

  // A new child, appended after the existing ones (elaboration order).
  instance& add_child(std::string_view name, std::string_view unit);
  const std::vector<std::unique_ptr<instance>>& children() const { return children_; }
  // The child of that name, or nullptr.
  instance* find_child(std::string_view name) const;

  // In creation order; filled by signal::declare and the process registration functions.
  const std::vector<signal_base*>& signals() const { return signals_; }
  const std::vector<process_base*>& processes() const { return processes_; }
  void add_signal(signal_base& s) { signals_.push_back(&s); }
  void add_process(process_base& p) { processes_.push_back(&p); }

private:
  std::string name_;
  std::string unit_;
  instance* parent_;
  std::vector<std::unique_ptr<instance>> children_;
  std::vector<signal_base*> signals_;
  std::vector<process_base*> processes_;
};

// The top of the tree, created once per run (kernel::reset clears it).
instance& create_root(std::string_view name, std::string_view unit);
// The top instance, or nullptr before create_root.
instance* root();

namespace detail {
// Destroys the tree (kernel::reset, after the units and before the signals).
void reset_root();
}  // namespace detail

}  // namespace kernel
