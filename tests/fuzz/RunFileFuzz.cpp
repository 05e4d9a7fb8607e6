// Fuzzes the run file reader with arbitrary contents: it must refuse or
// accept without a crash or a hang, and what it accepts must write out and
// read back the same (header and passes), pass for pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RunFile.h"

namespace {

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "run file reader: %s\n", what);
    std::abort();
}

std::string passesOf(const std::string& body, long long& count) {
    RunTapeReader reader(body);
    RunTapeReader::Pass pass;
    std::string trace;
    while (reader.next(pass)) {
        trace += pass.actions;
        if (pass.steer)
            trace += "S" + std::to_string(pass.steerX) + "," + std::to_string(pass.steerY);
        trace += "#" + std::to_string(pass.elapsed) + ";";
    }
    if (!reader.why().empty())
        mismatch("a body it accepted reads with a fault");
    count = reader.passesRead();
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    RunFile file;
    std::string why;
    const bool read = RunFile::parse(content, file, why);
    if (!read) {
        if (why.empty())
            mismatch("refused without a reason");
        if (why.find('\n') != std::string::npos)
            mismatch("a reason of more than one line");
        return 0;
    }
    long long count = 0;
    const std::string trace = passesOf(file.body, count);
    if (count != file.passes)
        mismatch("accepted with another number of passes than its header's");
    // Written out again, it reads back as the same run.
    RunFile again;
    if (!RunFile::parse(file.text(), again, why))
        mismatch("what it accepted does not read back once written");
    long long againCount = 0;
    if (again.seed != file.seed || again.start != file.start || again.passes != file.passes ||
        again.daily != file.daily || again.date != file.date || again.points != file.points ||
        again.distance != file.distance || again.time != file.time ||
        again.cause != file.cause || again.check != file.check ||
        passesOf(again.body, againCount) != trace)
        mismatch("written out and read back, the run is another");
    return 0;
}
