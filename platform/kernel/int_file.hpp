// Typed binary files of 32-bit integers: raw 4-byte little-endian records, no header.
// Built on C stdio, so report::exit_program's fflush(nullptr) flushes them on every exit.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kernel {

enum class file_mode { read, write };

// A file as the system knows it, whatever path names it: its device and inode numbers.
struct file_id {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const file_id&) const = default;
};

// Files the platform writes itself (the waveform dump), opened before the design's: a typed
// file that is one of them is refused before anything is read or truncated, with the fatal
// error "<description> is the same file as <name>, which the design opens". description
// names the file for that message ("value change dump wave.vcd").
void reserve_file(file_id id, std::string description);
void release_file(file_id id);

class int_file {
public:
  int_file() = default;
  int_file(const int_file&) = delete;
  int_file& operator=(const int_file&) = delete;
  ~int_file() { close(); }

  // Opens name for reading, or for writing (created or truncated). Failure, or a directory
  // to read, is the fatal error "open: cannot open file <name>"; a reserved file is refused.
  void open(std::string_view name, file_mode mode);
  bool is_open() const { return f_ != nullptr; }
  const std::string& file_name() const { return name_; }
  void close();

  // True when no byte is left (reads one byte ahead and puts it back). A failed read is the
  // fatal error "read: cannot read file <name>: <reason>", never the end of the file.
  bool end_of_file();
  // One record; fewer than 4 bytes left is the fatal error "read_scalar failed", a failed
  // read the fatal error of end_of_file().
  std::int32_t read();
  // One record, flushed at once; a failed write is the fatal error "write_scalar failed".
  void write(std::int32_t value);

private:
  [[noreturn]] void read_failed(int error) const;
  // The fatal error when st is a reserved file.
  void refuse_if_reserved(const struct stat& st) const;

  std::FILE* f_ = nullptr;
  std::string name_;
};

}  // namespace kernel
