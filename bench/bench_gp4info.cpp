// The GP4info block on hostile input, at growing sizes up to 10 MB: reading
// it, rewriting it (each name written with its first namesake's value) and
// deleting every entry of a name, beside the reference of copying the same
// bytes into a fresh buffer, which any rewrite does at least once. Each
// measurement is fitted to O(N) by Google Benchmark: the work per byte stays
// flat as the block grows, where a lookup per entry made it grow with the
// block (80,000 names took 53 s, 200,000 equal names 84 s).
#include "core/GP4Info.h"
#include "core/track/TrackFile.h"

#include "core/track/GP4InfoBlock.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

enum class Fields { EqualNames, DistinctNames, Bars };

// A track file whose block is about size bytes of fields.
const fileio::Bytes& TrackWithBlock(Fields kind, std::size_t size) {
    static std::map<std::pair<Fields, std::size_t>, fileio::Bytes> made;
    fileio::Bytes& track = made[{kind, size}];
    if (!track.empty())
        return track;
    std::string body(60, 'T');
    body += '\0';
    body += "#GP4INFO|";
    char name[32];
    for (std::size_t i = 0; body.size() < size;) {
        switch (kind) {
        case Fields::EqualNames:
            body += "Author|Ann|";
            break;
        case Fields::DistinctNames:
            std::snprintf(name, sizeof name, "n%07zu|v|", i++);
            body += name;
            break;
        case Fields::Bars:
            body += "||";
            break;
        }
    }
    body += '#';
    track = MakeTrack(0, 0, fileio::Bytes(body.begin(), body.end()));
    return track;
}

void SetSizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t mb : {1, 2, 4, 8, 10})
        b->Arg(mb * 1000 * 1000);
    b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

void Done(benchmark::State& state) {
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The list the editor or info would hold after reading the track file.
NameValueList ListOf(const fileio::Bytes& track) {
    return FindGP4InfoBlock(track)->entries;
}

void BM_GP4InfoReadBars(benchmark::State& state) {
    const fileio::Bytes& track =
        TrackWithBlock(Fields::Bars, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::optional<GP4InfoBlock> block = FindGP4InfoBlock(track);
        benchmark::DoNotOptimize(block->entries.Count());
    }
    Done(state);
}
BENCHMARK(BM_GP4InfoReadBars)->Apply(SetSizes);

// The block of a track holding fields rewritten from the list read out of it.
void RewriteBlock(benchmark::State& state, Fields fields) {
    const fileio::Bytes& track = TrackWithBlock(fields, static_cast<std::size_t>(state.range(0)));
    const NameValueList list = ListOf(track);
    const std::uint64_t at = FindGP4InfoBlock(track)->position;
    for (auto _ : state) {
        Refusable<GP4InfoWritePlan> outcome = PlanGP4InfoWrite(track, at, list);
        benchmark::DoNotOptimize(outcome->file.data());
    }
    Done(state);
}

void BM_GP4InfoWriteEqualNames(benchmark::State& state) {
    RewriteBlock(state, Fields::EqualNames);
}
BENCHMARK(BM_GP4InfoWriteEqualNames)->Apply(SetSizes);

void BM_GP4InfoWriteDistinctNames(benchmark::State& state) {
    RewriteBlock(state, Fields::DistinctNames);
}
BENCHMARK(BM_GP4InfoWriteDistinctNames)->Apply(SetSizes);

void BM_GP4InfoDeleteEqualNames(benchmark::State& state) {
    const fileio::Bytes& track =
        TrackWithBlock(Fields::EqualNames, static_cast<std::size_t>(state.range(0)));
    const NameValueList list = ListOf(track);
    for (auto _ : state) {
        state.PauseTiming();
        NameValueList copy = list;
        state.ResumeTiming();
        // info --delete AUTHOR: letter case aside, every entry goes.
        benchmark::DoNotOptimize(copy.RemoveAllNamed("AUTHOR"));
    }
    Done(state);
}
BENCHMARK(BM_GP4InfoDeleteEqualNames)->Apply(SetSizes);

// The reference: the same track file copied into a fresh buffer.
void BM_GP4InfoCopyReference(benchmark::State& state) {
    const fileio::Bytes& track =
        TrackWithBlock(Fields::EqualNames, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        fileio::Bytes copy(track.begin(), track.end());
        benchmark::DoNotOptimize(copy.data());
    }
    Done(state);
}
BENCHMARK(BM_GP4InfoCopyReference)->Apply(SetSizes);

} // namespace
