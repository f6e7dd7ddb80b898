// The hierarchy display: the exact text for a small design in-process, and the default
// filter's tree (33 taps in chain order) printed by the binary, with and without a run.
#include "kernel/hierarchy.hpp"

#include "fixed_pt/fixed_pt_types.hpp"
#include "kernel/kernel.hpp"
#include "observe_support.hpp"

namespace {

using namespace std_logic_1164;

// Checks the printed instance tree in two ways. A small design made of shapes_unit and leaf_unit
// is compared whole with a literal, which covers scalar, vector, real and array signals, both
// range directions, both process kinds and nested instances. The program's output is compared with
// tb_lines for its opening part, and parse_hierarchy turns its instance lines into paths so that
// the order of the fir_stage instances can be checked without spelling out their signals. The
// in-process test works on global kernel state, so it resets the kernel before building and again
// at the end.
struct shapes_unit {
  kernel::signal<std_ulogic> bit;
  kernel::signal<logic_array> down;
  kernel::signal<logic_array> up;
  kernel::signal<double> level;
  kernel::signal<fixed_pt::sfixed_array_t> table;
  explicit shapes_unit(kernel::instance& inst)
      : bit(inst, "bit", '0'_sl),
        down(inst, "down", logic_array(7, direction::downto, 0)),
        up(inst, "up", logic_array(-2, direction::to, 1)),
        level(inst, "level", 0.0),
        table(inst, "table", fixed_pt::sfixed_array_t(0, direction::to, 4, 1, direction::downto, -15)) {
    // The process kind shown follows from the registration call: add_method gives "sensitivity
    // list", add_thread gives "waits".
    kernel::add_method<&shapes_unit::follow>(this, inst, "follow", bit);
    kernel::add_thread(inst, "stim", stim());
  }
  // The test never starts a run, so an empty body is enough: the text comes from what was
  // registered.
  void follow() {}
  kernel::task stim() { co_await kernel::wait_forever(); }
};

struct leaf_unit {
  kernel::signal<std_ulogic> q;
  explicit leaf_unit(kernel::instance& inst) : q(inst, "q", '0'_sl) {}
};

TEST(HierarchyText, ShowsUnitsShapesAndProcessKindsIndentedByLevel) {
  kernel::reset();
  kernel::instance& top = kernel::create_root("top", "top_unit");
  // The unit declares its signals and processes on the instance it is given, so they appear one
  // level below the root's line.
  kernel::make_unit<shapes_unit>(top);
  // No unit is made for this instance, so it shows no signals or processes of its own, only the
  // nested leaf.
  kernel::instance& gen = top.add_child("gen(3)", "generate");
  kernel::make_unit<leaf_unit>(gen.add_child("leaf", "leaf_unit"));
  EXPECT_EQ(kernel::hierarchy_text(top),
            "instance top : top_unit\n"
            "  signal bit : std_logic\n"
            "  signal down : vector(7 downto 0)\n"
            "  signal up : vector(-2 to 1)\n"
            "  signal level : real\n"
            "  signal table : array(0 to 4) of vector(1 downto -15)\n"
            "  process follow : sensitivity list\n"
            "  process stim : waits\n"
            "  instance gen(3) : generate\n"
            "    instance leaf : leaf_unit\n"
            "      signal q : std_logic\n");
  kernel::reset();
}

// One instance line of the display: its path from the indentation, its unit, and the lines
// below it that belong to it directly.
struct shown_instance {
  // Names from the root down, each led by a slash, such as /top/gen(3)/leaf.
  std::string path;
  std::string unit;
  std::vector<std::string> signals, processes;
};

// Relies on two spaces of indentation per level and on an instance's signals and processes being
// printed before its child instances.
std::vector<shown_instance> parse_hierarchy(const std::string& text) {
  std::vector<shown_instance> found;
  std::vector<std::string> stack;
  for (const std::string& line : e2e::split_lines(text)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const std::string body = line.substr(indent);
    if (body.rfind("instance ", 0) == 0) {
      const std::size_t colon = body.find(" : ");
      // Half the indentation is the number of ancestors, so the resize drops finished siblings and
      // their subtrees. At indent 4 the stack keeps two names and the new one becomes the third.
      stack.resize(indent / 2);
      // 9 is the length of "instance ", so this takes the name up to the separator.
      stack.push_back(body.substr(9, colon - 9));
      std::string path;
      for (const std::string& s : stack) path += "/" + s;
      found.push_back({path, body.substr(colon + 3), {}, {}});
    } else if (!found.empty() && body.rfind("signal ", 0) == 0) {
      // A signal belongs to the latest instance line; its own indentation is not compared.
      found.back().signals.push_back(body.substr(7));
    } else if (!found.empty() && body.rfind("process ", 0) == 0) {
      found.back().processes.push_back(body.substr(8));
    }
  }
  return found;
}

// Ends with the line of uut_fir_parallel, so a prefix comparison leaves that instance's contents
// open.
const std::string tb_lines =
    "instance tb_fir_parallel : tb_fir_parallel\n"
    "  signal clk : std_logic\n"
    "  signal srst : std_logic\n"
    "  signal in_valid : std_logic\n"
    "  signal x_in : vector(0 downto -15)\n"
    "  signal y_out : vector(0 downto -15)\n"
    "  signal out_valid : std_logic\n"
    "  signal fileout_enable : std_logic\n"
    "  signal coeff_in : array(0 to 32) of vector(1 downto -15)\n"
    "  signal xi : real\n"
    "  signal yo : real\n"
    "  process xi_monitor : sensitivity list\n"
    "  process yo_monitor : sensitivity list\n"
    "  process tb_clk : waits\n"
    "  process tb : waits\n"
    "  process tb_fo : sensitivity list\n"
    "  instance uut_fir_parallel : fir_parallel\n";

TEST(DefaultHierarchy, TestbenchThenTheTapsInChainOrder) {
  const observe_test::tb_run run({}, {"--hierarchy", "--elab-only"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  // If the output is shorter than the expected text, substr returns what there is and the
  // comparison fails showing both texts.
  EXPECT_EQ(run.result.out.substr(0, tb_lines.size()), tb_lines);
  EXPECT_EQ(run.result.wav_out, std::string());  // created at elaboration, nothing run

  std::vector<std::string> expected{"/tb_fir_parallel/uut_fir_parallel/uut_first_stage"};
  // 31 middle taps with the first and last ones make 33.
  for (int i = 1; i <= 31; ++i)
    expected.push_back("/tb_fir_parallel/uut_fir_parallel/gen_stages(" + std::to_string(i) + ")/uut_stages");
  expected.push_back("/tb_fir_parallel/uut_fir_parallel/uut_last_stage");

  std::vector<std::string> taps;
  for (const shown_instance& i : parse_hierarchy(run.result.out)) {
    if (i.unit != "fir_stage") continue;
    taps.push_back(i.path);
    EXPECT_EQ(i.processes,
              (std::vector<std::string>{"proc_in_reg_y : sensitivity list", "proc_in_reg_hx : sensitivity list",
                                        "proc_pipe_reg : sensitivity list", "proc_out_reg : sensitivity list"}))
        << i.path;
  }
  // Comparing whole vectors checks the number, the names and the order of the taps together.
  EXPECT_EQ(taps, expected);
}

TEST(DefaultHierarchy, ComesBeforeTheRunWhichGoesOn) {
  const observe_test::tb_run run({7}, {"--hierarchy", "--trace-processes", "--stop-time=100ns"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
  EXPECT_EQ(run.result.out.substr(0, tb_lines.size()), tb_lines);
  const std::vector<std::string> lines = e2e::split_lines(run.result.out);
  // Starting from one past the last index makes a run without trace lines fail the second check
  // below.
  std::size_t first_trace = lines.size(), last_display = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Lines starting with @ count as trace and others as display, so one display line after the
    // first trace line makes last_display the larger index.
    if (lines[k].rfind("@", 0) == 0) first_trace = std::min(first_trace, k);
    else last_display = k;
  }
  EXPECT_LT(last_display, first_trace);
  EXPECT_LT(first_trace, lines.size());
  EXPECT_EQ(run.result.wav_out.value_or("").size(), 4u);  // the one record, at edge 80
}

}  // namespace
