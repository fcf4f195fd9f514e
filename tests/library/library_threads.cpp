// Threads that make the process's first library calls at the same moment.
// The library picks its instruction set at its first call (the processor's
// answer, and the cap that TARNEX_SET gives), so every thread's first call
// makes that choice while the others make it too; each thread then converts
// the text with a stream of its own, in pieces and room of its own, and once
// more in one call. Built with ThreadSanitizer (TARNEX_TSAN), a data race
// there or anywhere in the calls is a report, and the report fails the
// test; built without, the threads' bytes are still checked.
//
// Nothing calls the library before the threads do: the bytes are checked
// against the model once they have joined, and against tarnex_convert_all
// made then, after the choice.
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lib/tarnex.h"
#include "reference_convert.h"
#include "text_in_runs.h"

namespace {

constexpr int THREADS = 8;

// Holds each thread until all have come, so that none makes its first
// call before the others are there to make theirs.
std::atomic<int> arrived{0};

void wait_for_all()
{
    arrived.fetch_add(1);
    while (arrived.load() < THREADS)
        std::this_thread::yield();
}

struct work {
    unsigned flags;
    std::size_t piece, room;  // this thread's sizes; the first call is in bulk
    std::string streamed, whole;
    int status = TARNEX_DONE;
};

void convert_in_pieces(const std::string &text, work *w)
{
    tarnex_stream s;
    tarnex_init(&s, w->flags);
    std::vector<char> room(w->room);
    std::size_t at = 0;
    for (;;) {
        std::size_t n = std::min(w->piece, text.size() - at), m = room.size();
        bool last = at + n == text.size();
        w->status = tarnex_convert(&s, text.data() + at, &n, room.data(), &m, last);
        w->streamed.append(room.data(), m);
        at += n;
        if (w->status != TARNEX_INPUT_EMPTY && w->status != TARNEX_OUTPUT_FULL)
            return;
    }
}

void convert_whole(const std::string &text, work *w)
{
    std::string out(tarnex_max_output(text.size(), w->flags), '\0');
    std::size_t n = text.size(), m = out.size();
    int status = tarnex_convert_all(w->flags, text.data(), &n, &out[0], &m);
    w->whole = status == TARNEX_DONE ? out.substr(0, m) : "(status " + std::to_string(status) + ")";
}

void run_thread(const std::string &text, work *w)
{
    wait_for_all();
    convert_in_pieces(text, w);
    convert_whole(text, w);
}

bool check(const char *what, int thread, const std::string &got, const std::string &want)
{
    if (got == want)
        return true;
    std::fprintf(stderr, "library_threads: thread %d: the %s bytes differ (%zu bytes, %zu expected)\n",
                 thread, what, got.size(), want.size());
    return false;
}

}  // namespace

int main()
{
    std::mt19937 rng(61);
    const std::string text = text_in_runs(rng, 1 << 16);
    std::vector<work> works;
    for (int i = 0; i < THREADS; i++)
        works.push_back({(unsigned)i % 8, 3000 + 701 * (std::size_t)i, 2000 + 997 * (std::size_t)i, "", ""});
    std::vector<std::thread> threads;
    for (work &w : works)
        threads.emplace_back(run_thread, std::cref(text), &w);
    for (std::thread &t : threads)
        t.join();

    bool right = true;
    for (int i = 0; i < THREADS; i++) {
        const work &w = works[i];
        work after = w;  // the one-shot call again, now that the threads have joined
        convert_whole(text, &after);
        std::string want = reference_library(text, w.flags);
        if (w.status != TARNEX_DONE) {
            std::fprintf(stderr, "library_threads: thread %d: the stream ended with %d\n", i, w.status);
            right = false;
        }
        right &= check("streamed", i, w.streamed, want);
        right &= check("one-shot", i, w.whole, want);
        right &= check("joined thread's one-shot", i, after.whole, want);
    }
    return right ? 0 : 1;
}
