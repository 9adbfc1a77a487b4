// SPDX-License-Identifier: MIT
// Reading a mission information file of the largest size the reader accepts, one case per kind
// of text that makes reading costly, with the time and the memory each may take. Every allocation
// of the process passes through the counting operator new below, so the peak is counted in bytes,
// the same on every run. The program exits with 1 when a case goes over its budget.
//
//   read_bench [--time-slack=N] [Google Benchmark options]
//
// --time-slack multiplies the time budget (for a machine busy with other work); the memory
// budget is never relaxed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillwright/cp1252.h"
#include "quillwright/mission_file.h"
#include "quillwright/mission_reader.h"

// The compiler cannot see that every block reaching free() came from malloc() in counted().
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

namespace {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

// Each block carries its size in front, so that freeing it is counted too.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    const std::size_t now = g_current.fetch_add(size) + size;
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

void uncounted(void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    g_current.fetch_sub(size);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

using namespace quillwright;

constexpr std::size_t kSize = kMaxMissionFileSize;
// The budget of every kind: read at 5 ms a MiB or faster, in at most twice its size.
constexpr double kBudgetMs = 5.0 * static_cast<double>(kSize) / (1 << 20);
constexpr double kBudgetPeak = 2.0;

enum class Kind {
    Paragraph,
    Cjk,
    Utf16,
    OneCharLines,
    LineFeeds,
    Cp1252Accents,
    TrimmedOneCharLines
};

std::string prose(std::size_t size, std::string_view sample)
{
    std::string text;
    while (text.size() < size)
        text += sample;
    text.resize(size);
    return text;
}

// A file as the writer leaves it, with `body` standing in the instructions paragraph's place:
// the rest of the file is the start-up form's.
std::string fileAround(const std::string& body, std::size_t size)
{
    static const std::string kMark = "@@INSTRUCTIONS@@";
    // The user's own scratch folder: a fixed folder in /tmp may be another user's.
    const ScratchFile scratch = ScratchFile::inUserFolder();
    MissionForm form;
    form.setText("txtGenDate", "Jun 12, 1999");
    form.setText("txtGenReleaseDate", "Jun 12, 1999");
    fillListsAndDefaults(form);
    form.setText("txtLoaInstructions", kMark);
    WriteOutcome outcome;
    std::string file = buildMissionFile(form, scratch, outcome);
    const std::size_t at = file.find(kMark);
    if (at == std::string::npos)
        throw std::runtime_error("the start-up file could not be written: " +
                                 (outcome.error ? describe(*outcome.error) : std::string()));
    file.replace(at, kMark.size(), "");
    const std::size_t room = size - file.size();
    std::string fill = body.substr(0, std::min(room, body.size()));
    // The paragraph ends at a line end.
    fill.resize(fill.rfind("\r\n") == std::string::npos ? 0 : fill.rfind("\r\n"));
    return file.insert(at, fill);
}

std::string wrappedBody(std::size_t size, std::string_view word)
{
    std::string body;
    std::string line;
    while (body.size() < size) {
        line += word;
        if (line.size() >= 74) {
            body += line + "\r\n";
            line.clear();
        }
    }
    return body;
}

std::string toUtf16Le(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (std::size_t at = 0; at < utf8.size();) {
        const DecodedChar c = decodeUtf8(utf8, at);
        at += c.length;
        out.push_back(static_cast<char>(c.codePoint & 0xFF));
        out.push_back(static_cast<char>((c.codePoint >> 8) & 0xFF));
    }
    return out;
}

std::string makeFile(Kind kind)
{
    switch (kind) {
    case Kind::Paragraph:
        return fileAround(wrappedBody(kSize, "The keep stands on a cliff above the sea; bring "
                                             "rope, a lantern and patience. "),
                          kSize);
    case Kind::Cp1252Accents:
        return fileAround(wrappedBody(kSize, "Caf\xE9 na\xEFve \x80 \x97 r\xE9sum\xE9 "), kSize);
    case Kind::Cjk: {
        // Well-formed UTF-8 without a byte-order mark, every character beyond the code page.
        std::string file = fromCp1252(fileAround("", kSize));
        const std::size_t at = file.find("\r\n\r\n", file.find("* Loading Information *")) + 4;
        const std::string body = wrappedBody(kSize, "\xE6\x9E\x97\xE6\xAA\x8E\xE5\xBA\x97 ");
        std::string fill = body.substr(0, kSize - file.size());
        fill.resize(fill.rfind("\r\n"));
        return file.insert(at, fill + "\r\n");
    }
    case Kind::Utf16:
        return toUtf16Le(fromCp1252(
            fileAround(wrappedBody(kSize / 2, "Bring rope and a lantern. "), kSize / 2 - 1)));
    case Kind::OneCharLines: return fileAround(prose(kSize, "a\r\n"), kSize);
    case Kind::TrimmedOneCharLines: {
        // The copyright line that ends in a space tells an editor trimmed the file.
        std::string file = fileAround(prose(kSize, "a\r\n"), kSize);
        return file.replace(file.find("Pemberine \r\n"), 12, "Pemberine\r\n");
    }
    case Kind::LineFeeds: {
        std::string file = fileAround("", kSize);
        file.erase(std::remove(file.begin(), file.end(), '\r'), file.end());
        const std::size_t at = file.find("\n\n", file.find("* Loading Information *")) + 2;
        return file.insert(at, prose(kSize - file.size(), "a\n"));
    }
    }
    return {};
}

void readKind(benchmark::State& state, Kind kind)
{
    const std::string bytes = makeFile(kind);
    std::size_t worst = 0;
    for (auto _ : state) {
        const std::size_t before = g_current.load();
        g_peak.store(before);
        const ReadOutcome read = readMissionFile(bytes);
        worst = std::max(worst, g_peak.load() - before);
        if (!read.ok()) {
            state.SkipWithError(describe(*read.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(read.values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["peak_bytes"] = static_cast<double>(worst);
    state.counters["peak_x"] = static_cast<double>(worst) / static_cast<double>(bytes.size());
}

BENCHMARK_CAPTURE(readKind, paragraph, Kind::Paragraph)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readKind, cp1252_accents, Kind::Cp1252Accents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readKind, cjk_utf8, Kind::Cjk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readKind, utf16, Kind::Utf16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readKind, one_char_lines, Kind::OneCharLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readKind, line_feeds, Kind::LineFeeds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readKind, trimmed_one_char_lines, Kind::TrimmedOneCharLines)
    ->Unit(benchmark::kMillisecond);

// Holds each case to its budget: the fastest of its runs (the one least disturbed by other
// work on the machine) against the time, and its peak against the memory.
class BudgetReporter : public benchmark::ConsoleReporter {
public:
    explicit BudgetReporter(double timeSlack) : m_timeSlack(timeSlack) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (run.error_occurred) {
                m_failures.push_back(run.benchmark_name() + ": " + run.error_message);
                continue;
            }
            Case& c = m_cases[run.run_name.str()];
            const double ms = run.GetAdjustedCPUTime();
            c.fastestMs = c.seen ? std::min(c.fastestMs, ms) : ms;
            c.seen = true;
            const auto peak = run.counters.find("peak_x");
            if (peak != run.counters.end())
                c.peak = std::max(c.peak, peak->second.value);
        }
    }

    bool withinBudget()
    {
        for (const auto& [name, c] : m_cases) {
            const double timeBudget = kBudgetMs * m_timeSlack;
            const bool ok = c.fastestMs < timeBudget && c.peak <= kBudgetPeak;
            std::printf("%-34s %7.3f ms (budget %.2f)  peak %.2fx (budget %.1fx)  %s\n",
                        name.c_str(), c.fastestMs, timeBudget, c.peak, kBudgetPeak,
                        ok ? "ok" : "OVER BUDGET");
            if (!ok)
                m_failures.push_back(name);
        }
        for (const std::string& failure : m_failures)
            std::fprintf(stderr, "over budget or failed: %s\n", failure.c_str());
        return !m_cases.empty() && m_failures.empty();
    }

private:
    struct Case {
        bool seen = false;
        double fastestMs = 0;
        double peak = 0;
    };
    double m_timeSlack;
    std::map<std::string, Case> m_cases;
    std::vector<std::string> m_failures;
};

}  // namespace

int main(int argc, char** argv)
{
    double slack = 1.0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--time-slack="))
            slack = std::atof(argv[i] + std::strlen("--time-slack="));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BudgetReporter reporter(slack);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.withinBudget() ? 0 : 1;
}
