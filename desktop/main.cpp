// The desktop executable: plays Purrdash in a window, or runs it headless, scripted
// and recorded for automation (purrdash --help).
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/Session.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseCommandLine(args, &options, &error)) {
        std::fprintf(stderr, "purrdash: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    return runSession(std::move(options));
}
