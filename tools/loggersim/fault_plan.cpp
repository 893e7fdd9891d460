/*
 * Parses scripted fault windows from text and decides, one occurrence at a time, whether a fault
 * fires. Add matches the text before the first ':' against kFaultNames and stores a window, which
 * Fire later checks against that fault's running occurrence count.
 */
#include "fault_plan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace sim {
namespace {

// Fails unless the whole text is a non-negative decimal number, so an empty field is rejected.
bool ParseInt(std::string_view s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= 0;
}

}  // namespace

bool FaultPlan::Add(std::string_view text) {
    std::string_view name = text.substr(0, text.find(':'));
    for (const FaultName& fn : kFaultNames) {
        if (fn.name != name) continue;
        Window w;
        // With no ':' the window keeps its defaults, first 1 and count 1: only the first
        // occurrence.
        if (name.size() < text.size()) {
            std::string_view rest = text.substr(name.size() + 1);
            std::string_view first = rest.substr(0, rest.find(':'));
            if (!ParseInt(first, w.first) || w.first < 1) return false;
            // "nak:3:2" gives first 3 and count 2, so occurrences 3 and 4 fire.
            if (first.size() < rest.size() && !ParseInt(rest.substr(first.size() + 1), w.count)) return false;
        }
        slot(fn.fault).windows.push_back(w);
        return true;
    }
    return false;
}

bool FaultPlan::Fire(Fault f) {
    Slot& s = slot(f);
    // The count goes up before the windows are checked, so occurrences are counted even when
    // nothing is scripted.
    ++s.seen;
    if (s.windows.empty()) return false;
    const bool fires = std::any_of(s.windows.begin(), s.windows.end(), [&](const Window& w) {
        return s.seen >= w.first && (w.count == 0 || s.seen < w.first + w.count);
    });
    if (fires) ++s.fired;
    if (fires && verbose)
        std::fprintf(stderr, "loggersim: fault %s (occurrence %d)\n",
                     std::string(kFaultNames[static_cast<std::size_t>(f)].name).c_str(), s.seen);
    return fires;
}

}  // namespace sim
