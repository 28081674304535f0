// Track rewrites against the floor of any atomic rewrite, written here: read
// the file, write a temporary beside it, fsync, rename. The insertion, the
// GP4info write and check --fix do that plus the checksum; the aim is within
// 1.25 times the floor. Then the peak memory of a real torvex4-cli insert on
// 5 MiB, 64 MiB and a sparse 1 GiB track, and the streamed checksum beside
// the bare serial chain.
#include "BenchFiles.h"
#include "core/GP4Info.h"
#include "core/InsertMagicData.h"
#include "core/KestrumVar.h"
#include "core/file/FileIO.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackRewrite.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct SizedTrack {
    std::string track, magic, copy;
};

// A track of size bytes whose record goes in 1 KiB from the start, so that
// nearly all of it is the tail carried along.
const SizedTrack& TrackOf(std::size_t size) {
    static std::vector<std::pair<std::size_t, SizedTrack>> made;
    for (const auto& [s, t] : made)
        if (s == size)
            return t;
    SizedTrack t;
    const std::string n = std::to_string(size >> 20);
    t.track = BenchDir() / ("t" + n + ".dat");
    t.magic = BenchDir() / "m.md3";
    t.copy = BenchDir() / ("copy" + n + ".dat");
    fileio::Bytes body = PseudoRandomBytes(size - kTrackHeaderSize - kChecksumSize);
    // The byte before the checksum is 0x00, so a GP4info block fits there.
    body.back() = 0;
    WriteBytes(t.track, MakeTrack(0, 1024, body));
    WriteText(t.magic, MakeMagicText({1, 2, 3}, {"5,7", "300,400"}));
    made.emplace_back(size, t);
    return made.back().second;
}

// The floor: the file read through a 1 MiB buffer into a temporary beside the
// copy, synced and renamed.
void AtomicCopy(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string temp = to + ".floor.tmp";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::uint8_t> buffer(1u << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n)
            break;
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
    ::rename(temp.c_str(), to.c_str());
}

void BM_AtomicCopyFloor(benchmark::State& state) {
    const SizedTrack& t = TrackOf(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state)
        AtomicCopy(t.track, t.copy);
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_AtomicCopyFloor)->Arg(5)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Insertion(benchmark::State& state) {
    const SizedTrack& t = TrackOf(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state)
        if (!InsertMagicData(t.magic, t.track))
            state.SkipWithError("the insertion was refused");
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_Insertion)->Arg(5)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GP4InfoWrite(benchmark::State& state) {
    const SizedTrack& t = TrackOf(static_cast<std::size_t>(state.range(0)) << 20);
    int round = 0;
    for (auto _ : state) {
        kestrum::GP4InfoList.Clear();
        ReadGP4Info(t.track);
        kestrum::GP4InfoList.SetValue("round", std::to_string(++round % 2));
        if (!WriteGP4Info(t.track))
            state.SkipWithError("the GP4info write was refused");
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_GP4InfoWrite)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckFix(benchmark::State& state) {
    const SizedTrack& t = TrackOf(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        state.PauseTiming();
        // A wrong checksum, so that every round repairs.
        const int fd = ::open(t.track.c_str(), O_WRONLY);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        const std::uint8_t wrong[4] = {1, 2, 3, 4};
        [[maybe_unused]] ssize_t w = ::pwrite(fd, wrong, 4, end - 4);
        ::close(fd);
        state.ResumeTiming();
        if (RepairTrackFile(t.track).value().AllRight())
            state.SkipWithError("nothing to repair");
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_CheckFix)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The streamed checksum in 1 MiB pieces, beside the bare chain in
// bench_checksum.cpp (BM_SerialRotateAddReference).
void BM_ChecksumStreamed(benchmark::State& state) {
    static const fileio::Bytes data = PseudoRandomBytes(kBigTrackSize);
    for (auto _ : state) {
        ChecksumStream sum;
        for (std::size_t at = 0; at < data.size() - kChecksumSize; at += kRewriteBufferSize)
            sum.Add(std::span(data.data() + at,
                              std::min(kRewriteBufferSize, data.size() - kChecksumSize - at)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ChecksumStreamed)->Unit(benchmark::kMillisecond);

// The command is started by a helper process forked before the benchmarks
// allocate anything: a child forked from this large process would count the
// parent's pages in its peak until it execs.
class SmallSpawner {
  public:
    SmallSpawner() {
        int request[2], response[2];
        if (::pipe(request) != 0 || ::pipe(response) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(request[1]);
            ::close(response[0]);
            Serve(request[0], response[1]);
            ::_exit(0);
        }
        ::close(request[0]);
        ::close(response[1]);
        to_ = request[1];
        from_ = response[0];
    }
    ~SmallSpawner() {
        if (to_ >= 0) {
            ::close(to_);
            ::close(from_);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Runs torvex4-cli insert track magic; gives back its peak resident
    // memory in KiB, or -1 when it failed.
    long Insert(const std::string& track, const std::string& magic) {
        const std::string line = track + "\n" + magic + "\n";
        if (to_ < 0 || ::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return -1;
        long answer = -1;
        return ::read(from_, &answer, sizeof answer) == sizeof answer ? answer : -1;
    }

  private:
    static std::string ReadLine(int fd) {
        std::string line;
        char c;
        while (::read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    static void Serve(int in, int out) {
        for (;;) {
            const std::string track = ReadLine(in), magic = ReadLine(in);
            if (track.empty())
                return;
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::execl(TORVEX4_CLI_EXE, TORVEX4_CLI_EXE, "insert", track.c_str(), magic.c_str(),
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            struct rusage usage {};
            ::wait4(pid, &status, 0, &usage);
            const long answer =
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
            [[maybe_unused]] ssize_t w = ::write(out, &answer, sizeof answer);
        }
    }
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};
SmallSpawner gSpawner;

// The peak resident memory of a real `torvex4-cli insert` (wait4's rusage of
// the child), on 5 MiB, 64 MiB and a sparse 1 GiB track.
void BM_InsertPeakMemory(benchmark::State& state) {
    const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) << 20;
    const std::string track = BenchDir() / "peak.dat";
    const std::string magic = BenchDir() / "m.md3";
    WriteText(magic, MakeMagicText({1, 2, 3}, {"5,7", "300,400"}));
    long peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Header and checksum written, the rest a hole.
        WriteBytes(track, MakeTrack(0, 4, fileio::Bytes(16, 0)));
        ::truncate(track.c_str(), static_cast<off_t>(size));
        state.ResumeTiming();
        const long kib = gSpawner.Insert(track, magic);
        if (kib < 0)
            state.SkipWithError("the insertion failed");
        peakKiB = std::max(peakKiB, kib);
    }
    ::unlink(track.c_str());
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_InsertPeakMemory)
    ->Arg(5)
    ->Arg(64)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
