/*
 * Traces go through one process-wide sink, which at first writes to standard output with a line
 * end and a flush. A single mutex serialises both replacing the sink and calling it, so lines from
 * different threads never interleave.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <mutex>

namespace orvex::platform {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

TraceSink& CurrentSink() {
    static TraceSink sink = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    return sink;
}

}  // namespace

void SetTraceSink(TraceSink sink) {
    const std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Trace(std::string_view line) {
    const std::lock_guard lock(SinkMutex());
    // An empty sink drops the trace.
    if (CurrentSink()) {
        CurrentSink()(line);
    }
}

}  // namespace orvex::platform
