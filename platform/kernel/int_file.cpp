/*
 * Moves 32-bit integers through one C stdio handle, where null means closed; open closes an
 * earlier file first, so one object can serve several files in turn.
 */
#include "int_file.hpp"

#include "report.hpp"

namespace kernel {

void int_file::open(std::string_view name, file_mode mode) {
  close();
  name_ = name;
  f_ = std::fopen(name_.c_str(), mode == file_mode::read ? "rb" : "wb");
  if (f_ == nullptr) report::fatal("open: cannot open file " + name_);
}

void int_file::close() {
  if (f_ != nullptr) std::fclose(f_);
  // Clearing the handle makes a second close, or the destructor after it, do nothing.
  f_ = nullptr;
}

bool int_file::end_of_file() {
  if (f_ == nullptr) return true;
  const int c = std::fgetc(f_);
  // A read error also yields EOF, so it counts as the end.
  if (c == EOF) return true;
  std::ungetc(c, f_);
  return false;
}

std::int32_t int_file::read() {
  unsigned char b[4];
  if (f_ == nullptr || std::fread(b, 1, sizeof b, f_) != sizeof b) report::fatal("read_scalar failed");
  // Shifts make the result independent of the host's byte order: bytes 1, 2, 0, 0 give 1 + 2 * 256
  // = 513.
  const std::uint32_t u = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                          std::uint32_t{b[3]} << 24;
  return static_cast<std::int32_t>(u);
}

void int_file::write(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  if (f_ == nullptr || std::fwrite(b, 1, sizeof b, f_) != sizeof b || std::fflush(f_) != 0)
    report::fatal("write_scalar failed");
}

}  // namespace kernel
