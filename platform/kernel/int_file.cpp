/*
 * Reads and writes 32-bit integers as four bytes each, and keeps a list of reserved files that
 * open() refuses. Files are compared by device and inode, so another path or a link to a reserved
 * file is caught too. Every failure ends in report::fatal, so callers get no error code to check.
 */
#include "int_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "report/report.hpp"

namespace kernel {

namespace {

struct reserved_file {
  file_id id;
  std::string description;
};

std::vector<reserved_file>& reserved() {
  static std::vector<reserved_file> files;
  return files;
}

bool is_directory(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void reserve_file(file_id id, std::string description) { reserved().push_back({id, std::move(description)}); }

void release_file(file_id id) {
  // Removes every entry with this id; an id that is not in the list changes nothing.
  std::erase_if(reserved(), [&](const reserved_file& r) { return r.id == id; });
}

void int_file::open(std::string_view name, file_mode mode) {
  close();
  name_ = name;
  struct stat st {};
  // A file to write is truncated by its open: a reserved one must be found before.
  if (mode == file_mode::write && !reserved().empty() && stat(name_.c_str(), &st) == 0) refuse_if_reserved(st);
  f_ = std::fopen(name_.c_str(), mode == file_mode::read ? "rb" : "wb");
  // A directory opens for reading but holds no records: refused like a missing file.
  if (f_ != nullptr && mode == file_mode::read && is_directory(f_)) close();
  if (f_ == nullptr) report::fatal("open: cannot open file " + name_);
  // Opening for reading changes nothing on disk, so the check can wait and look at the very file
  // that was opened.
  if (mode == file_mode::read && !reserved().empty() && fstat(fileno(f_), &st) == 0) refuse_if_reserved(st);
}

void int_file::refuse_if_reserved(const struct stat& st) const {
  const file_id id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  for (const reserved_file& r : reserved())
    if (r.id == id) report::fatal(r.description + " is the same file as " + name_ + ", which the design opens");
}

void int_file::close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
}

bool int_file::end_of_file() {
  if (f_ == nullptr) return true;
  // C stdio reports the end only after a read has hit it, so one byte is tried; EOF also stands
  // for an error, which ferror tells apart.
  const int c = std::fgetc(f_);
  if (c == EOF) {
    if (std::ferror(f_)) read_failed(errno);
    return true;
  }
  std::ungetc(c, f_);
  return false;
}

std::int32_t int_file::read() {
  unsigned char b[4];
  if (f_ == nullptr) report::fatal("read_scalar failed");
  if (std::fread(b, 1, sizeof b, f_) != sizeof b) {
    if (std::ferror(f_)) read_failed(errno);
    report::fatal("read_scalar failed");
  }
  // Assembled by shifts, so the host's byte order does not matter: bytes FE FF FF FF give
  // 0xFFFFFFFE, which is -2.
  const std::uint32_t u =
      std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  return static_cast<std::int32_t>(u);
}

void int_file::write(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  // fwrite may only fill the buffer; the flush makes a failure such as a full disk show up at this
  // record.
  if (f_ == nullptr || std::fwrite(b, 1, sizeof b, f_) != sizeof b || std::fflush(f_) != 0)
    report::fatal("write_scalar failed");
}

void int_file::read_failed(int error) const {
  report::fatal("read: cannot read file " + name_ + ": " + std::strerror(error));
}

}  // namespace kernel
