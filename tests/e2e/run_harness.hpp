// Runs the testbench binary in a fresh temporary folder and collects what it leaves behind:
// its exit status, its stdout and stderr, and "wav_out.dat".
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace e2e {

struct run_result {
  int exit_status = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
  std::optional<std::string> wav_out;  // raw bytes; nullopt when there is no such file
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian 32-bit records.
inline std::string records_to_bytes(const std::vector<std::int32_t>& records) {
  std::string bytes;
  for (std::int32_t v : records) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
  }
  return bytes;
}

inline std::vector<std::int32_t> bytes_to_records(const std::string& bytes) {
  std::vector<std::int32_t> records;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
    records.push_back(static_cast<std::int32_t>(u));
  }
  return records;
}

// Runs binary with args in dir; stdout and stderr go to files there, read back afterwards.
// before_exec, when given, runs in the child just before the binary starts (to close standard
// streams, redirect one, or set a resource limit): only async-signal-safe calls there.
inline run_result run_in(const std::filesystem::path& dir, const std::string& binary,
                         const std::vector<std::string>& args, const std::function<void()>& before_exec = {}) {
  const std::filesystem::path out_path = dir / ".stdout";
  const std::filesystem::path err_path = dir / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (out > 2) close(out);
    if (err > 2) close(err);
    if (before_exec) before_exec();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  run_result r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  const std::filesystem::path wav_out = dir / "wav_out.dat";
  if (std::filesystem::is_regular_file(wav_out)) r.wav_out = read_file(wav_out);
  return r;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace e2e
