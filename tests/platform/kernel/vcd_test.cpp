// The value change dump: the element mapping and identifier codes, the exact dump of a small
// design run in-process (scopes, kinds, one value per step, glitches), and the dump of the
// filter's testbench read back and checked against its timeline and its output file.
#include "kernel/vcd.hpp"

#include <sys/resource.h>

#include <csignal>
#include <set>

#include "fixed_pt/fixed_pt_types.hpp"
#include "kernel/kernel.hpp"
#include "observe_support.hpp"

namespace {

using namespace std_logic_1164;
using observe_test::parse_vcd;
using observe_test::vcd_bits;
using observe_test::vcd_file;

constexpr std::int64_t ns = kernel::ns;

TEST(VcdChar, MapsTheNineValuesToTheFourOfTheDump) {
  const struct {
    std_ulogic v;
    char expected;
  } cases[] = {{std_ulogic::U, 'x'},   {std_ulogic::X, 'x'}, {std_ulogic::zero, '0'},
               {std_ulogic::one, '1'}, {std_ulogic::Z, 'z'}, {std_ulogic::W, 'x'},
               {std_ulogic::L, '0'},   {std_ulogic::H, '1'}, {std_ulogic::dont_care, 'x'}};
  for (const auto& c : cases) EXPECT_EQ(kernel::vcd_char(c.v), c.expected) << to_char(c.v);
}

TEST(VcdIdentifier, CodesAreDistinctAndPrintable) {
  std::set<std::string> seen;
  for (std::size_t n = 0; n < 20000; ++n) {
    const std::string id = kernel::vcd_identifier(n);
    ASSERT_FALSE(id.empty());
    for (char c : id) ASSERT_TRUE(c >= '!' && c <= '~') << n;
    ASSERT_TRUE(seen.insert(id).second) << "code of " << n << " repeats: " << id;
  }
  EXPECT_EQ(kernel::vcd_identifier(0), "!");
  EXPECT_EQ(kernel::vcd_identifier(93), "~");
  EXPECT_EQ(kernel::vcd_identifier(94).size(), 2u);
}

// A small design: a scalar, an ascending vector, a real and a descending two-dimensional
// value at the top, a child without signals, and a child with one constant vector.
struct dump_unit {
  kernel::signal<std_ulogic> s;
  kernel::signal<logic_array> v;
  kernel::signal<double> r;
  kernel::signal<fixed_pt::sfixed_array_t> m;
  dump_unit(kernel::instance& inst)
      : s(inst, "s", '0'_sl),
        v(inst, "v", logic_array(0, direction::to, 3)),
        r(inst, "r", 0.0),
        m(inst, "m", fixed_pt::sfixed_array_t(1, direction::downto, 0, 0, direction::downto, -1, '0'_sl)) {
    kernel::add_thread(inst, "stim", stim());
  }
  kernel::task stim() {
    v.assign(logic_array::from_string("01ZX", 0, direction::to));
    co_await kernel::wait_for(10 * ns);
    s.assign('1'_sl);  // back to '0' one delta later: the step ends where it began
    r.assign(0.5);
    co_await kernel::wait_for(0);
    s.assign('0'_sl);
    v.assign(logic_array::from_string("HLW-", 0, direction::to));
    co_await kernel::wait_for(10 * ns);
    s.assign('0'_sl);  // active, no event
    co_await kernel::wait_for(10 * ns);
    s.assign('1'_sl);
    fixed_pt::sfixed_array_t next = m.read();
    next.row(0) = fixed_pt::sfixed_t(logic_array::from_string("1H", 0, direction::downto));
    m.assign(next);
    co_await kernel::wait_forever();
  }
};

struct constant_unit {
  kernel::signal<logic_array> w;
  explicit constant_unit(kernel::instance& inst) : w(inst, "w", logic_array(3, direction::downto, 0, '0'_sl)) {}
};

struct idle_unit {
  explicit idle_unit(kernel::instance& inst) { kernel::add_thread(inst, "idle", idle()); }
  kernel::task idle() { co_await kernel::wait_forever(); }
};

class VcdWriterTest : public ::testing::Test {
protected:
  void SetUp() override { kernel::reset(); }
  void TearDown() override {
    kernel::set_observer(nullptr);
    kernel::reset();
  }
  std::string path() const { return (dir.path() / "d.vcd").string(); }
  test_support::scratch_dir dir;
};

TEST_F(VcdWriterTest, DumpsScopesKindsAndOneValuePerStep) {
  kernel::instance& top = kernel::create_root("top", "top");
  kernel::make_unit<dump_unit>(top);
  kernel::make_unit<idle_unit>(top.add_child("empty", "idle_unit"));
  kernel::make_unit<constant_unit>(top.add_child("sub", "constant_unit"));
  {
    kernel::vcd_writer vcd(path(), kernel::root(), "test_program");
    kernel::set_observer(&vcd);
    kernel::run_limits limits;
    limits.stop_time = 40 * ns;
    kernel::run(limits);
    kernel::set_observer(nullptr);
  }
  const std::vector<std::string> lines = e2e::split_lines(e2e::read_file(path()));
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "$date");
  EXPECT_EQ(lines[2], "$end");
  const std::vector<std::string> rest(lines.begin() + 3, lines.end());
  const std::vector<std::string> expected = {"$version",
                                             "  test_program",
                                             "$end",
                                             "$timescale 1 fs $end",            //
                                             "$scope module top $end",          //
                                             "$var wire 1 ! s $end",            //
                                             "$var wire 4 \" v [0:3] $end",     //
                                             "$var real 64 # r $end",           //
                                             "$var wire 2 $ m(1) [0:-1] $end",  //
                                             "$var wire 2 % m(0) [0:-1] $end",  //
                                             "$scope module sub $end",          //
                                             "$var wire 4 & w [3:0] $end",      //
                                             "$upscope $end",
                                             "$upscope $end",
                                             "$enddefinitions $end",  //
                                             "#0",
                                             "$dumpvars",
                                             "0!",
                                             "bxxxx \"",
                                             "r0 #",
                                             "b00 $",
                                             "b00 %",
                                             "b0000 &",
                                             "$end",
                                             "b01zx \"",  // assigned in the initialisation phase
                                             "#10000000",
                                             "r0.5 #",
                                             "b10xx \"",  // s went to '1' and back within the step
                                             "#30000000",
                                             "1!",
                                             "b11 %"};  // nothing changed at 20 ns
  EXPECT_EQ(rest, expected);
}

// The testbench with an impulse: 75 records, 32767 at index 40, run until every record is
// written.
class TestbenchDump : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::vector<std::int32_t> records(75, 0);
    records[40] = 32767;
    run_ = new observe_test::tb_run(records, {"--vcd=wave.vcd", "--stop-time=900ns"});
    dump_ = new vcd_file(parse_vcd(run_->file("wave.vcd")));
    outputs_ = e2e::bytes_to_records(run_->result.wav_out.value_or(""));
  }
  static void TearDownTestSuite() {
    delete dump_;
    delete run_;
  }
  const vcd_file& dump() const { return *dump_; }

  static observe_test::tb_run* run_;
  static vcd_file* dump_;
  static std::vector<std::int32_t> outputs_;
};
observe_test::tb_run* TestbenchDump::run_ = nullptr;
vcd_file* TestbenchDump::dump_ = nullptr;
std::vector<std::int32_t> TestbenchDump::outputs_;

const std::string top = "tb_fir_parallel.";
const std::string filter = top + "uut_fir_parallel.";

TEST_F(TestbenchDump, HeaderAndScopes) {
  ASSERT_EQ(run_->result.exit_status, 0) << run_->result.err;
  EXPECT_TRUE(dump().errors.empty()) << dump().errors.front();
  EXPECT_EQ(dump().header_commands, (std::vector<std::string>{"$date", "$version", "$timescale 1 fs $end"}));
  const std::vector<std::string>& scopes = dump().scopes;
  ASSERT_GE(scopes.size(), 3u);
  EXPECT_EQ(scopes[0], "tb_fir_parallel");
  EXPECT_EQ(scopes[1], "tb_fir_parallel.uut_fir_parallel");
  EXPECT_EQ(scopes[2], filter + "uut_first_stage");
  EXPECT_EQ(scopes.back(), filter + "uut_last_stage");
  for (int i = 1; i <= 31; ++i) {
    const std::string stage = filter + "gen_stages(" + std::to_string(i) + ").uut_stages";
    EXPECT_NE(std::find(scopes.begin(), scopes.end(), stage), scopes.end()) << stage;
  }
  for (const std::string& s : scopes) EXPECT_EQ(s.find("assign_coeffs"), std::string::npos) << s;
}

TEST_F(TestbenchDump, VariablesHaveTheirKindsWidthsAndBounds) {
  const struct {
    std::string name;
    const char* type;
    int width;
    const char* range;
  } cases[] = {
      {top + "clk", "wire", 1, ""},
      {top + "x_in", "wire", 16, "[0:-15]"},
      {top + "y_out", "wire", 16, "[0:-15]"},
      {top + "coeff_in(0)", "wire", 17, "[1:-15]"},
      {top + "coeff_in(32)", "wire", 17, "[1:-15]"},
      {top + "xi", "real", 64, ""},
      {filter + "x(0)", "wire", 17, "[1:-15]"},
      {filter + "uut_first_stage.y_in", "wire", 16, "[0:-15]"},
      {filter + "gen_stages(5).uut_stages.prod", "wire", 17, "[1:-15]"},
      {filter + "uut_last_stage.p_valid", "wire", 1, ""},
  };
  for (const auto& c : cases) {
    const observe_test::vcd_variable* v = dump().find(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->type, c.type) << c.name;
    EXPECT_EQ(v->width, c.width) << c.name;
    EXPECT_EQ(v->range, c.range) << c.name;
  }
  std::set<std::string> ids;
  for (const auto& [name, v] : dump().variables) EXPECT_TRUE(ids.insert(v.id).second) << name;
}

TEST_F(TestbenchDump, EachStepWritesOnlyChangedValuesOnce) {
  for (const auto& [id, history] : dump().changes) {
    for (std::size_t k = 1; k < history.size(); ++k) {
      if (history[k].initial) continue;
      EXPECT_FALSE(history[k].time == history[k - 1].time && !history[k - 1].initial) << id << " at " << history[k].time;
      EXPECT_NE(history[k].value, history[k - 1].value) << id << " at " << history[k].time;
    }
  }
  for (std::size_t k = 1; k < dump().times.size(); ++k) EXPECT_LT(dump().times[k - 1], dump().times[k]);
}

TEST_F(TestbenchDump, ClockRisesAtZeroAndFallsAtFiveNanoseconds) {
  const auto& clk = dump().history(top + "clk");
  ASSERT_GE(clk.size(), 4u);
  EXPECT_TRUE(clk[0].initial);
  EXPECT_EQ(clk[0].value, "0");
  EXPECT_EQ((std::pair{clk[1].time, clk[1].value}), (std::pair<std::int64_t, std::string>{0, "1"}));
  EXPECT_EQ((std::pair{clk[2].time, clk[2].value}), (std::pair<std::int64_t, std::string>{5 * ns, "0"}));
  EXPECT_EQ((std::pair{clk[3].time, clk[3].value}), (std::pair<std::int64_t, std::string>{10 * ns, "1"}));
}

TEST_F(TestbenchDump, OutValidStartsUndefinedAndTheResetEdgeClearsIt) {
  const auto& v = dump().history(top + "out_valid");
  ASSERT_GE(v.size(), 2u);
  EXPECT_TRUE(v[0].initial);
  EXPECT_EQ(v[0].value, "x");
  EXPECT_FALSE(v[1].initial);
  EXPECT_EQ(v[1].time, 0);
  EXPECT_EQ(v[1].value, "0");
}

TEST_F(TestbenchDump, OutputWordMatchesTheRecordsWrittenAtEachEdge) {
  const std::string y = top + "y_out";
  EXPECT_EQ(dump().history(y).at(0).value, "bxxxxxxxxxxxxxxxx");
  EXPECT_EQ(dump().value_at(y, 0), vcd_bits(0, 16));  // the reset edge at 0 clears the sum
  ASSERT_EQ(outputs_.size(), 75u);
  // Record k is y_out as edge 80+10k finds it; the first 32 sums take in undefined products.
  for (int k = 0; k < 75; ++k) {
    const std::optional<std::string> seen = dump().value_before(y, (80 + 10 * k) * ns);
    ASSERT_TRUE(seen) << k;
    if (k < 32) EXPECT_NE(seen->find('x'), std::string::npos) << k << ": " << *seen;
    else EXPECT_EQ(*seen, vcd_bits(outputs_[k], 16)) << k;
  }
  EXPECT_NE(outputs_[56], 0);  // the centre coefficient's response
}

TEST_F(TestbenchDump, RealMonitorShowsTheSampleValue) {
  const std::string xi = top + "xi";
  EXPECT_EQ(dump().history(xi).at(0).value, "r0");
  // Record 40 (32767) is read at edge 460 and reaches x_in, then xi, in the deltas after it.
  EXPECT_EQ(dump().value_before(xi, 460 * ns), "r0");
  EXPECT_EQ(dump().value_at(xi, 460 * ns), "r0.999969482421875");
  EXPECT_EQ(dump().value_at(xi, 470 * ns), "r0");
}

TEST(TestbenchDumpFile, UnopenableFileIsAnOpenError) {
  observe_test::tb_run run({}, {"--vcd=no_such_dir/wave.vcd", "--stop-time=10ns"});
  EXPECT_EQ(run.result.exit_status, 1);
  EXPECT_EQ(run.result.err, "tb_fir_parallel:error: open: cannot open file no_such_dir/wave.vcd\n");
}

// A dump that is one of the design's files, by whatever name, is refused before either file
// is touched: an earlier "wav_out.dat" keeps its contents, and one that was not there is not
// left behind.
TEST(TestbenchDumpFile, DumpIntoAFileOfTheDesignIsRefused) {
  const struct {
    const char* vcd;   // the --vcd path
    const char* link;  // made to name target first, when not null
    bool symbolic;
    const char* target;
    bool earlier_output;  // "wav_out.dat" exists before the run
  } cases[] = {
      {"wav_in.dat", nullptr, false, "wav_in.dat", true},     {"wav_out.dat", nullptr, false, "wav_out.dat", true},
      {"./wav_out.dat", nullptr, false, "wav_out.dat", true}, {"wav_out.dat", nullptr, false, "wav_out.dat", false},
      {"in.vcd", "in.vcd", true, "wav_in.dat", true},         {"out.vcd", "out.vcd", false, "wav_out.dat", true},
  };
  const std::string input = e2e::records_to_bytes({1, 2, 3, 4, 5});
  for (const auto& c : cases) {
    test_support::scratch_dir dir;
    const std::filesystem::path d = dir.path();
    e2e::write_file(d / "wav_in.dat", input);
    if (c.earlier_output) e2e::write_file(d / "wav_out.dat", "earlier");
    if (c.link != nullptr && c.symbolic) std::filesystem::create_symlink(c.target, d / c.link);
    if (c.link != nullptr && !c.symbolic) std::filesystem::create_hard_link(d / c.target, d / c.link);
    const e2e::run_result r =
        e2e::run_in(d, observe_test::tb_binary, {std::string("--vcd=") + c.vcd, "--stop-time=1us"});
    SCOPED_TRACE(std::string(c.vcd) + (c.earlier_output ? ", earlier output" : ""));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, std::string("tb_fir_parallel:error: value change dump ") + c.vcd + " is the same file as " +
                         c.target + ", which the design opens\n");
    EXPECT_EQ(e2e::read_file(d / "wav_in.dat"), input);
    if (c.earlier_output) EXPECT_EQ(r.wav_out, std::optional<std::string>("earlier"));
    else EXPECT_FALSE(std::filesystem::exists(d / "wav_out.dat"));
  }
}

// The dump is opened before the elaboration: a path that cannot be written stops the run
// before "wav_out.dat" is truncated. A run that ends in the elaboration leaves an earlier dump
// as it was and creates none.
TEST(TestbenchDumpFile, DumpIsOpenedBeforeTheDesignsFiles) {
  test_support::scratch_dir dir;
  const std::filesystem::path d = dir.path();
  e2e::write_file(d / "wav_in.dat", e2e::records_to_bytes({1, 2, 3}));
  e2e::write_file(d / "wav_out.dat", "earlier");
  const e2e::run_result bad = e2e::run_in(d, observe_test::tb_binary, {"--vcd=no/such/dir/x.vcd", "--stop-time=1us"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_EQ(bad.err, "tb_fir_parallel:error: open: cannot open file no/such/dir/x.vcd\n");
  EXPECT_EQ(bad.wav_out, std::optional<std::string>("earlier"));

  std::filesystem::remove(d / "wav_in.dat");
  e2e::write_file(d / "old.vcd", "old dump");
  for (const char* vcd : {"old.vcd", "new.vcd"}) {
    const e2e::run_result r = e2e::run_in(d, observe_test::tb_binary, {std::string("--vcd=") + vcd, "--stop-time=1us"});
    EXPECT_EQ(r.exit_status, 1) << vcd;
    EXPECT_EQ(r.err, "tb_fir_parallel:error: open: cannot open file wav_in.dat\n") << vcd;
  }
  EXPECT_EQ(e2e::read_file(d / "old.vcd"), "old dump");
  EXPECT_FALSE(std::filesystem::exists(d / "new.vcd"));
  EXPECT_EQ(e2e::read_file(d / "wav_out.dat"), "earlier");
}

// The lines of the fatal errors on stderr.
std::vector<std::string> fatal_lines(const std::string& err) {
  return observe_test::lines_starting(err, "tb_fir_parallel:error: ");
}

// A dump that cannot be written ends the run with an error naming it; the records written
// until then stay. /dev/full fails at the first write that reaches the device.
TEST(TestbenchDumpFile, FullDeviceIsAWriteError) {
  observe_test::tb_run run(std::vector<std::int32_t>(100, 5), {"--vcd=/dev/full", "--stop-time=2us"});
  EXPECT_EQ(run.result.exit_status, 1);
  const std::vector<std::string> fatal = fatal_lines(run.result.err);
  ASSERT_FALSE(fatal.empty()) << run.result.err;
  EXPECT_EQ(fatal.front(), "tb_fir_parallel:error: write: cannot write file /dev/full: No space left on device");
}

// A file-size limit cuts the dump in the middle of the run (with SIGXFSZ ignored, the write
// fails with EFBIG): the run stops there with the write error.
TEST(TestbenchDumpFile, FileSizeLimitIsAWriteErrorInTheRun) {
  constexpr rlim_t limit = 100000;  // past the header, well before the end of the run
  std::vector<std::int32_t> input;
  for (std::int32_t k = 0; k < 150; ++k) input.push_back((k * 7919) % 60000 - 30000);
  observe_test::tb_run cut(input, {"--vcd=wave.vcd", "--stop-time=2us"}, [] {
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    signal(SIGXFSZ, SIG_IGN);
  });
  EXPECT_EQ(cut.result.exit_status, 1);
  EXPECT_EQ(fatal_lines(cut.result.err),
            (std::vector<std::string>{"tb_fir_parallel:error: write: cannot write file wave.vcd: File too large",
                                      "tb_fir_parallel:error: simulation failed"}));
  EXPECT_LE(cut.file("wave.vcd").size(), limit);
  const observe_test::tb_run whole(input, {"--stop-time=2us"});
  const std::string records = cut.result.wav_out.value_or("");
  EXPECT_FALSE(records.empty());
  EXPECT_EQ(records, whole.result.wav_out.value_or("").substr(0, records.size()));
}

}  // namespace
