// Typed binary files of 32-bit integers.
#include "kernel/int_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Exercises int_file against real files in a scratch directory, comparing raw bytes on one side
// with integers on the other. Tests of reading prepare a file with write_bytes and open it through
// int_file; tests of writing go through int_file and look at the result with read_bytes or the
// file size, often while the writer is still open. Errors end the process, so those cases run
// inside EXPECT_EXIT in a child process, and the parent then inspects the files the child left
// behind.
class IntFileTest : public ::testing::Test {
protected:
  std::string path(const char* name) const { return (dir / name).string(); }
  void write_bytes(const char* name, const std::vector<unsigned char>& bytes) const {
    // The stream is a local, so the bytes are flushed and the file closed before the test opens it
    // again.
    std::ofstream f(path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> read_bytes(const char* name) const {
    std::ifstream f(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  test_support::scratch_dir scratch{"int_file_test"};
  // Bound to the member above, so scratch has to stay declared first.
  const fs::path& dir = scratch.path();
};

TEST_F(IntFileTest, RecordsAreLittleEndianTwosComplement) {
  kernel::int_file out;
  out.open(path("w.dat"), kernel::file_mode::write);
  out.write(0x01020304);
  out.write(-2);
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest value has no
  // direct literal. Its bytes are 0, 0, 0, 0x80.
  out.write(-2147483647 - 1);
  // The writer is still open here, so the comparison also depends on each record having reached
  // the file.
  EXPECT_EQ(read_bytes("w.dat"), (std::vector<unsigned char>{4, 3, 2, 1, 0xfe, 0xff, 0xff, 0xff, 0, 0, 0, 0x80}));
}

TEST_F(IntFileTest, EveryWriteIsFlushedAtOnce) {
  kernel::int_file out;
  out.open(path("w.dat"), kernel::file_mode::write);
  out.write(7);
  EXPECT_EQ(fs::file_size(path("w.dat")), 4u);  // while the file is still open
  out.write(8);
  EXPECT_EQ(fs::file_size(path("w.dat")), 8u);
}

TEST_F(IntFileTest, OpeningForWritingTruncates) {
  // Nine bytes, so leftovers would show even though nothing is written after the open.
  write_bytes("w.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  kernel::int_file out;
  out.open(path("w.dat"), kernel::file_mode::write);
  EXPECT_EQ(fs::file_size(path("w.dat")), 0u);
}

TEST_F(IntFileTest, ReadsRecordsUntilNoByteIsLeft) {
  write_bytes("r.dat", {0xff, 0x7f, 0, 0, 0x00, 0x80, 0xff, 0xff});
  kernel::int_file in;
  in.open(path("r.dat"), kernel::file_mode::read);
  std::vector<std::int32_t> got;
  while (!in.end_of_file()) got.push_back(in.read());
  // The bytes ff 7f 00 00 form 0x00007fff, which is 32767; 00 80 ff ff form 0xffff8000, which is
  // -32768 as a signed value.
  EXPECT_EQ(got, (std::vector<std::int32_t>{32767, -32768}));
  EXPECT_TRUE(in.end_of_file());
}

TEST_F(IntFileTest, EmptyFileIsAtEndAtOnce) {
  write_bytes("r.dat", {});
  kernel::int_file in;
  in.open(path("r.dat"), kernel::file_mode::read);
  EXPECT_TRUE(in.end_of_file());
}

TEST_F(IntFileTest, EndTestDoesNotConsumeTheByteItLooksAt) {
  write_bytes("r.dat", {5, 0, 0, 0});
  kernel::int_file in;
  in.open(path("r.dat"), kernel::file_mode::read);
  // Asked twice on purpose: if the test used up a byte, the read below would lack part of its
  // record and could not give 5.
  EXPECT_FALSE(in.end_of_file());
  EXPECT_FALSE(in.end_of_file());
  EXPECT_EQ(in.read(), 5);
}

using IntFileDeathTest = IntFileTest;

TEST_F(IntFileDeathTest, PartialTrailingRecordIsAFailedRead) {
  write_bytes("r.dat", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0});  // 10 bytes
  kernel::int_file in;
  in.open(path("r.dat"), kernel::file_mode::read);
  EXPECT_EQ(in.read(), 1);
  EXPECT_EQ(in.read(), 2);
  // Two bytes are left after two records. The end test asks only whether any byte remains, not
  // whether a whole record does, so the error comes from the next read.
  EXPECT_FALSE(in.end_of_file());
  EXPECT_EXIT(in.read(), ::testing::ExitedWithCode(1), "^program:error: read_scalar failed\n$");
}

TEST_F(IntFileDeathTest, MissingFileIsAnOpenError) {
  kernel::int_file in;
  const std::string name = path("missing.dat");
  EXPECT_EXIT(in.open(name, kernel::file_mode::read), ::testing::ExitedWithCode(1),
              "^program:error: open: cannot open file " + name + "\n$");
}

TEST_F(IntFileDeathTest, DirectoryToReadIsAnOpenError) {
  kernel::int_file in;
  // Joining an empty name gives the directory's own path with a trailing separator, and the
  // message must repeat it in that form.
  const std::string name = path("");
  EXPECT_EXIT(in.open(name, kernel::file_mode::read), ::testing::ExitedWithCode(1),
              "^program:error: open: cannot open file " + name + "\n$");
}

// A read that fails is an error naming the file and the reason, whether the end test or a
// record read meets it, at the start or after some records. The failure is made by putting
// a directory under the open file's descriptor: reading it then fails with EISDIR.
TEST_F(IntFileDeathTest, FailedReadIsAReadErrorNotTheEnd) {
  std::vector<unsigned char> bytes;
  // 20000 records make 80000 bytes. The file must be larger than what the reader buffers at once,
  // or the end would be reached without another read of the descriptor. Values wrap at 256, so the
  // first byte of record 256 is 0 again.
  for (int k = 0; k < 20000; ++k) bytes.insert(bytes.end(), {static_cast<unsigned char>(k), 0, 0, 0});
  write_bytes("r.dat", bytes);
  const std::string name = path("r.dat");
  const std::string message = "^program:error: read: cannot read file " + name + ": Is a directory\n$";
  const struct {
    const char* name;
    int records_before;
    bool end_test;
  } cases[] = {
      {"end test at once", 0, true}, {"read at once", 0, false}, {"end test later", 3, true}, {"read later", 3, false}};
  // Each case opens w.dat for writing again, which clears the records of the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // POSIX gives out the lowest free descriptor, so the number found by dup and closed again is
    // the one the input file gets, provided nothing else is opened in between. dup2 then puts the
    // directory under that same number without int_file taking part.
    EXPECT_EXIT(
        {
          kernel::int_file out;
          out.open(path("w.dat"), kernel::file_mode::write);
          const int free_fd = ::dup(0);  // the descriptor the next open takes
          ::close(free_fd);
          kernel::int_file in;
          in.open(name, kernel::file_mode::read);
          for (int k = 0; k < c.records_before; ++k) out.write(in.read());
          const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
          if (dir_fd < 0 || ::dup2(dir_fd, free_fd) != free_fd) std::abort();
          // Records still buffered come first; the next refill meets the directory.
          for (;;) {
            // Leaving the loop means the failure was taken for the end of the file; the child then
            // exits with 0 and the expectation of exit code 1 fails.
            if (c.end_test && in.end_of_file()) break;
            out.write(in.read());
          }
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), message);
    // The records copied before the failure stay.
    const std::vector<unsigned char> copied = read_bytes("w.dat");
    // Only a lower bound, because the number of records still buffered at the switch depends on
    // the buffer size.
    EXPECT_GE(copied.size(), 4u * static_cast<std::size_t>(c.records_before));
    // Whatever was copied must be an unchanged prefix of the input.
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), bytes.begin()));
  }
}

// A reserved file is refused by any name that reaches it, for reading and before the
// truncation of an open for writing; once released it opens as any file.
TEST_F(IntFileDeathTest, ReservedFileIsRefusedByAnyName) {
  write_bytes("r.dat", {1, 0, 0, 0});
  fs::create_symlink(path("r.dat"), path("link.dat"));
  struct stat st {};
  ASSERT_EQ(::stat(path("r.dat").c_str(), &st), 0);
  // Device and inode number identify the file itself, which is why the link and the path with /./
  // are refused as well.
  const kernel::file_id id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  kernel::reserve_file(id, "the dump");
  const std::pair<std::string, kernel::file_mode> cases[] = {{path("r.dat"), kernel::file_mode::read},
                                                             {path("link.dat"), kernel::file_mode::read},
                                                             {path("r.dat"), kernel::file_mode::write},
                                                             {dir.string() + "/./r.dat", kernel::file_mode::write}};
  for (const auto& [name, mode] : cases) {
    kernel::int_file f;
    // The refusal ends only the child, so the reservation made in the parent still holds for the
    // next name.
    EXPECT_EXIT(f.open(name, mode), ::testing::ExitedWithCode(1),
                "^program:error: the dump is the same file as " + name + ", which the design opens\n$");
    // Unchanged contents show that the write cases were refused before the file was truncated.
    EXPECT_EQ(read_bytes("r.dat"), (std::vector<unsigned char>{1, 0, 0, 0})) << name;
  }
  kernel::int_file other;
  other.open(path("other.dat"), kernel::file_mode::write);  // not reserved
  kernel::release_file(id);
  kernel::int_file out;
  out.open(path("r.dat"), kernel::file_mode::write);
  // An empty file proves that the open for writing went through after the release.
  EXPECT_EQ(fs::file_size(path("r.dat")), 0u);
}

TEST_F(IntFileDeathTest, UnwritablePathIsAnOpenError) {
  kernel::int_file out;
  const std::string name = path("no_such_dir/out.dat");
  EXPECT_EXIT(out.open(name, kernel::file_mode::write), ::testing::ExitedWithCode(1),
              "open: cannot open file .*no_such_dir/out.dat\n$");
}

TEST_F(IntFileDeathTest, RecordsWrittenBeforeAFatalErrorStayInTheFile) {
  const std::string name = path("w.dat");
  EXPECT_EXIT(
      {
        kernel::int_file out;
        out.open(name, kernel::file_mode::write);
        out.write(1);
        out.write(2);
        kernel::int_file missing;
        missing.open(path("missing.dat"), kernel::file_mode::read);
      },
      ::testing::ExitedWithCode(1), "cannot open file");
  // The child ended in a fatal error with its writer still open, so both records must have been in
  // the file already.
  EXPECT_EQ(read_bytes("w.dat"), (std::vector<unsigned char>{1, 0, 0, 0, 2, 0, 0, 0}));
}

}  // namespace
