// Linked into the test programs of the library and of the design (see CMakeLists.txt): their
// code runs in-process, without the platform's main(), and its reports carry the design's
// program name as the design's binary prints them.
#include "report/report.hpp"

namespace {

[[maybe_unused]] const bool named = [] {
  report::settings s = report::current_settings();
  s.program_name = "tb_fir_parallel";
  report::configure(s);
  return true;
}();

}  // namespace
