// How the test download counts a suite: from the lines GoogleTest prints
// for each test ("[       OK ] Name (N ms)", "[  FAILED  ] ...",
// "[  SKIPPED ] ..." with the reason before it), and how the closing line
// adds up the suites' lines in results.txt. Portable, so that the counting
// is unit-tested natively (tests/unit/proof_outcome_test.cpp); qv-proof.exe
// uses it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace proof {

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

inline bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
inline bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Outcome {
    int passed = 0, failed = 0, skipped = 0;
    bool finished = false;           // GoogleTest printed its closing "[==========] N tests ... ran."
    std::vector<std::string> notes;  // "  failed: X", "  skipped: X: why", "  rule: ..."
};

// One suite's output. A test's own line ends with its time, " (N ms)"; the
// summary at the end repeats failed and skipped names without it, and is
// not counted again. Lines "[ RULE     ] ..." are what a test says it
// showed of a rule Windows enforces.
inline Outcome parse(const std::string& log) {
    Outcome o;
    std::string running;
    std::vector<std::string> body;  // lines since "[ RUN      ]"
    for (const std::string& line : lines(log)) {
        if (startsWith(line, "[ RUN      ] ")) {
            running = line.substr(13);
            body.clear();
            continue;
        }
        if (startsWith(line, "[ RULE     ] ")) {
            o.notes.push_back("  rule: " + line.substr(13));
            continue;
        }
        if (startsWith(line, "[==========] ") && line.find(" ran.") != std::string::npos) o.finished = true;
        const bool result = endsWith(line, " ms)");
        if (result && startsWith(line, "[       OK ] ")) {
            ++o.passed;
        } else if (result && startsWith(line, "[  FAILED  ] ")) {
            ++o.failed;
            o.notes.push_back("  failed: " + running);
        } else if (result && startsWith(line, "[  SKIPPED ] ")) {
            ++o.skipped;
            // GoogleTest prints "<file>:<line>: Skipped" and then the reason.
            std::string why;
            bool after = false;
            for (const std::string& b : body) {
                if (after && !b.empty()) why += (why.empty() ? "" : " ") + b;
                if (endsWith(b, ": Skipped")) after = true;
            }
            o.notes.push_back("  skipped: " + running + (why.empty() ? "" : ": " + why));
        } else if (!running.empty()) {
            body.push_back(line);
        }
    }
    return o;
}

struct Totals {
    long passed = 0, failed = 0, skipped = 0;
    int suites = 0;
};

// Adds up the lines "<suite>: N passed, N failed, N skipped" of results.txt
// (a suite's name has no space; every other line is left alone).
inline Totals sumSuites(const std::string& results) {
    Totals t;
    for (const std::string& line : lines(results)) {
        if (line.empty() || line[0] == ' ') continue;
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || line.find(' ') < colon) continue;
        long p = 0, f = 0, s = 0;
        char tail = 0;
        if (std::sscanf(line.c_str() + colon + 2, "%ld passed, %ld failed, %ld skipped%c", &p, &f, &s, &tail) != 3)
            continue;
        t.passed += p;
        t.failed += f;
        t.skipped += s;
        ++t.suites;
    }
    return t;
}

}  // namespace proof
