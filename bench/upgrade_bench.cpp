// Upgrade time of UpgradeFile against a reference that rewrites the whole
// file from two in-memory copies, as a naive upgrader would; and the time
// of ReadMapHeader, what zarnik-cli --info does per file.
//
// The files are made in the folder named by ZARNIK_BENCH_DIR, or the
// current one; the 4 GiB file is sparse.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bsp/map_header.h"
#include "engine/bsp/signature.h"
#include "engine/upgrade/upgrade_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;
constexpr std::int64_t kGiB = 1024 * kMiB;

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

fs::path BenchFolder() {
  const char* folder = std::getenv("ZARNIK_BENCH_DIR");
  return folder != nullptr ? fs::path(folder) : fs::current_path();
}

// A version-46 map of `size` bytes: filled with data up to 100 MiB, sparse
// beyond, as a file system holds a file that big without the disk space.
fs::path MakeMap(std::int64_t size) {
  const fs::path path = BenchFolder() / ("zarnik-bench-" + std::to_string(size) + ".bsp");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0, "cannot create " + path.string());
  if (size <= 100 * kMiB) {
    std::vector<char> block(kMiB, 'x');
    for (std::int64_t done = 0; done < size; done += kMiB) {
      const auto length = static_cast<std::size_t>(std::min(kMiB, size - done));
      Check(::write(fd, block.data(), length) == static_cast<ssize_t>(length), "cannot fill " + path.string());
    }
  } else {
    Check(::ftruncate(fd, size) == 0, "cannot size " + path.string());
  }
  Check(::pwrite(fd, zarnik::bsp::OldSignature.data(), zarnik::bsp::OldSignature.size(), 0) == 5, "cannot sign");
  Check(::fsync(fd) == 0 && ::close(fd) == 0, "cannot flush " + path.string());
  return path;
}

void MakeVersion46Again(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  Check(fd >= 0 && ::pwrite(fd, ".", 1, zarnik::bsp::kVersionOffset) == 1 && ::close(fd) == 0, "cannot reset");
}

// Reads the whole file into one buffer, builds the upgraded contents in a
// second, writes all of it back and flushes.
void UpgradeWholeFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR);
  Check(fd >= 0, "cannot open " + path.string());
  const auto length = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
  std::vector<char> as_read(length);
  Check(::pread(fd, as_read.data(), length, 0) == static_cast<ssize_t>(length), "short read");
  std::vector<char> upgraded(as_read);
  if (std::string_view(upgraded.data(), std::min<std::size_t>(length, 5)) == zarnik::bsp::OldSignature) {
    upgraded[zarnik::bsp::kVersionOffset] = zarnik::bsp::NewSignature[zarnik::bsp::kVersionOffset];
  }
  Check(::pwrite(fd, upgraded.data(), length, 0) == static_cast<ssize_t>(length), "short write");
  Check(::fsync(fd) == 0 && ::close(fd) == 0, "cannot flush");
}

template <typename Upgrade>
void RunUpgrades(benchmark::State& state, Upgrade upgrade) {
  const fs::path path = MakeMap(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    MakeVersion46Again(path);
    state.ResumeTiming();
    upgrade(path);
  }
  state.SetLabel(std::to_string(state.range(0) / kKiB) + " KiB");
  fs::remove(path);
}

void BM_UpgradeFile(benchmark::State& state) {
  RunUpgrades(state, [](const fs::path& path) {
    if (zarnik::upgrade::UpgradeFile(path) != zarnik::upgrade::UpgradeOutcome::Upgraded)
      throw std::runtime_error("not upgraded");
  });
}

void BM_WholeFileReference(benchmark::State& state) { RunUpgrades(state, UpgradeWholeFile); }

void BM_ReadMapHeader(benchmark::State& state) {
  const fs::path path = MakeMap(state.range(0));
  for (auto _ : state) {
    if (zarnik::upgrade::ReadMapHeader(path).format != zarnik::bsp::MapFormat::Ibsp)
      throw std::runtime_error("not a map");
  }
  state.SetLabel(std::to_string(state.range(0) / kKiB) + " KiB");
  fs::remove(path);
}

BENCHMARK(BM_UpgradeFile)->Arg(kKiB)->Arg(100 * kMiB)->Arg(4 * kGiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFileReference)->Arg(kKiB)->Arg(100 * kMiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMapHeader)->Arg(kKiB)->Arg(100 * kMiB)->Arg(4 * kGiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
