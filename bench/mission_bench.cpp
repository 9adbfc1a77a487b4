// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "quillwright/mission_file.h"
#include "quillwright/mission_open.h"

namespace {

using namespace quillwright;

// Times three paths of the mission file code with Google Benchmark: writing a whole started-up
// form to disk, wrapping one paragraph of generated prose, and loading a written file and applying
// it back into a form. Every case keeps its files in one folder under the system temp directory,
// which benchFolder makes on demand. The open case writes its input once before timing, so only
// loading and applying are measured.
std::filesystem::path benchFolder()
{
    auto folder = std::filesystem::temp_directory_path() / "quillwright-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

void writeMissionFile(benchmark::State& state)
{
    const auto folder = benchFolder();
    const ScratchFile scratch(folder / "ya.qvx");
    const std::string out = (folder / "Mission-Info.txt").string();
    MissionForm form;
    form.setText("txtGenDate", "Jun 12, 1999");
    form.setText("txtGenReleaseDate", "Jun 12, 1999");
    fillListsAndDefaults(form);
    for (auto _ : state) {
        const WriteOutcome outcome = WriteMissionFile(form, out, scratch);
        // A failed write reports describe's sentence as the case's error.
        if (!outcome.ok())
            state.SkipWithError(describe(*outcome.error).c_str());
    }
}
BENCHMARK(writeMissionFile)->Unit(benchmark::kMicrosecond);

// Words of mixed length with the odd double space and typed line break.
std::string prose(std::size_t size)
{
    static const std::string kSample =
        "The keep stands on a cliff above the sea;  its gates open at dawn\r\nand close "
        "when the bell rings. Bring rope, a lantern and patience. ";
    std::string text;
    // The sample is repeated until there is at least `size` bytes and then cut to exactly `size`,
    // so the cut may fall mid-word or between "\r" and "\n".
    while (text.size() < size)
        text += kSample;
    text.resize(size);
    return text;
}

void writeWrappedParagraph(benchmark::State& state)
{
    const auto folder = benchFolder();
    const ScratchFile scratch(folder / "ya.qvx");
    const std::string text = prose(static_cast<std::size_t>(state.range(0)));
    std::string out;
    for (auto _ : state) {
        // Clearing makes each pass wrap into an empty string rather than appending to the last
        // pass's lines.
        out.clear();
        WriteWrappedParagraph(text, FlushTest::Paragraph, "", out, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts input bytes: at 1 << 20 each iteration adds one MiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(writeWrappedParagraph)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// Opening a file of about `size` bytes, most of it in the two long paragraphs, from disk into
// a started-up form.
void openMissionFile(benchmark::State& state)
{
    const auto folder = benchFolder();
    const ScratchFile scratch(folder / "ya.qvx");
    const std::string path = (folder / "Open-Info.txt").string();
    const auto size = static_cast<std::size_t>(state.range(0));
    MissionForm written;
    fillListsAndDefaults(written);
    written.setText("txtGenDescription", prose(2000));
    // Each long paragraph gets half of `size`: at 16 << 10 that is two 8 KiB paragraphs plus the
    // 2000-byte description.
    written.setText("txtLoaInstructions", prose(size / 2));
    written.setText("txtCopPart2", prose(size / 2));
    const WriteOutcome outcome = WriteMissionFile(written, path, scratch);
    if (!outcome.ok())
        state.SkipWithError(describe(*outcome.error).c_str());
    // A separate form, holding only the defaults, receives what is read.
    MissionForm form;
    fillListsAndDefaults(form);
    for (auto _ : state) {
        const ReadOutcome read = loadMissionFile(path);
        if (!read.ok())
            state.SkipWithError(describe(*read.error).c_str());
        applyMissionFile(form, read);
        benchmark::DoNotOptimize(form.text("txtCopPart2").data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.SetComplexityN(state.range(0));
}
// Multiplier 4 from 16 KiB to 4 MiB runs 16 KiB, 64 KiB, 256 KiB, 1 MiB and 4 MiB, and oN fits
// time against range(0).
BENCHMARK(openMissionFile)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
