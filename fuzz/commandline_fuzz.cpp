// The desktop command line (parseCommandLine) on arbitrary arguments: the input split
// at NUL bytes, one argument each. Promises checked: a refusal is one non-empty
// message and leaves the options untouched, an acceptance says nothing; and
// "--name=value" means exactly what "--name value" means for every option that
// takes a value.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Every field of the options, as text to compare.
std::string describe(const Options& o) {
    std::string s = o.assetsDir + '\1' + o.dataDir + '\1' + o.screenshot + '\1' + o.script + '\1' + o.record + '\1' +
                    o.frameStats + '\1';
    s += std::to_string(o.headless) + std::to_string(o.frames) + ',' + (o.clock ? std::to_string(*o.clock) : "-");
    s += ',' + std::to_string(o.host.hostSwitch) + ',' + std::to_string(o.host.selfSwitch) + ',' +
         std::to_string(o.host.switchDelaySeconds) + ',' + std::to_string(o.host.silent) +
         std::to_string(static_cast<int>(o.host.answer)) + std::to_string(static_cast<int>(o.host.ad2)) + ',' +
         std::to_string(o.host.reward) + std::to_string(o.hostAnswerGiven) + std::to_string(o.reportStartup) +
         std::to_string(o.autoplay) + std::to_string(o.help) + ',' + std::to_string(o.autoplayDieSeconds) + ',' +
         std::to_string(static_cast<int>(o.renderer)) + '\1' + o.captureFrames + '\1' + o.storeLog;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    const std::string text = fuzz::textOf(data, size);
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size() && args.size() < 64; ++i) {
        if (i == text.size() || text[i] == '\0') {
            args.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }

    Options untouched;
    untouched.assetsDir = "untouched";
    Options o = untouched;
    std::string error;
    const bool ok = parseCommandLine(args, &o, &error);
    if (ok) {
        FUZZ_CHECK(error.empty(), "accepted with a message: " + error);
    } else {
        FUZZ_CHECK(!error.empty(), "refused without a message");
        FUZZ_CHECK(describe(o) == describe(untouched), "a refused command line changed the options");
    }

    // The same arguments with every "--name=value" of a valued option split in two
    // (only where an option stands: the value of "--script" may itself hold a '=').
    std::vector<std::string> split;
    bool changed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos && optionTakesValue(a.substr(0, eq))) {
            split.push_back(a.substr(0, eq));
            split.push_back(a.substr(eq + 1));
            changed = true;
            continue;
        }
        split.push_back(a);
        if (optionTakesValue(a) && i + 1 < args.size()) split.push_back(args[++i]);   // its value, as it is
    }
    if (changed) {
        Options o2 = untouched;
        std::string error2;
        const bool ok2 = parseCommandLine(split, &o2, &error2);
        FUZZ_CHECK(ok2 == ok, std::string("--name=value ") + (ok ? "accepted" : "refused: " + error) +
                                  " but --name value " + (ok2 ? "accepted" : "refused: " + error2));
        FUZZ_CHECK(describe(o2) == describe(o), "--name=value and --name value give other options");
    }
    fuzz::endInput();
    return 0;
}
