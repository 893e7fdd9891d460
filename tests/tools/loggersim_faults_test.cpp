// The simulated logger's fault script: which occurrences of its kind each scripted fault fires
// on, and which texts it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loggersim/fault_plan.h"

namespace {

// Fires two kinds on each of the first `n` occurrences: "x" where the fault fires, "." where not.
struct Fired {
    std::string nak;
    std::string badCheck;
};
Fired FireBoth(sim::FaultPlan& plan, int n) {
    Fired out;
    for (int i = 0; i < n; ++i) {
        out.nak += plan.Fire(sim::Fault::Nak) ? 'x' : '.';
        out.badCheck += plan.Fire(sim::Fault::BadCheck) ? 'x' : '.';
    }
    return out;
}

TEST(LoggerSimFaultPlan, EachWindowFiresOnItsOccurrencesOfItsOwnKind) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;  // added in this order, each accepted
        const char* nak;                 // occurrences 1..12 of each kind
        const char* badCheck;
    };
    const Case cases[] = {
        {"nothing scripted", {}, "............", "............"},
        {"the first occurrence by default", {"nak"}, "x...........", "............"},
        {"from an occurrence, once", {"nak:3"}, "..x.........", "............"},
        {"from an occurrence, for a count", {"nak:3:2"}, "..xx........", "............"},
        {"count 0: every one from the first on", {"nak:10:0"}, ".........xxx", "............"},
        {"a fault given twice keeps both windows", {"nak:2", "nak:6:2"}, ".x...xx.....", "............"},
        {"the later window given first", {"nak:11", "nak:1"}, "x.........x.", "............"},
        {"overlapping windows fire once an occurrence",
         {"nak:4:3", "nak:5:3"},
         "...xxxx.....",
         "............"},
        {"kinds count apart", {"bad-check:2:2", "nak:3", "bad-check:9:0"}, "..x.........", ".xx.....xxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultPlan plan;
        for (const char* t : c.texts) ASSERT_TRUE(plan.Add(t)) << t;
        const Fired fired = FireBoth(plan, 12);
        EXPECT_EQ(fired.nak, c.nak);
        EXPECT_EQ(fired.badCheck, c.badCheck);
        // The count a run reads afterwards to tell whether a fault came into play at all.
        EXPECT_EQ(plan.Fired(sim::Fault::Nak), std::count(fired.nak.begin(), fired.nak.end(), 'x'));
        EXPECT_EQ(plan.Fired(sim::Fault::BadCheck),
                  std::count(fired.badCheck.begin(), fired.badCheck.end(), 'x'));
        // Occurrences count whether a fault is scripted or not: a clean run tells where they lie.
        EXPECT_EQ(plan.Seen(sim::Fault::Nak), 12);
        EXPECT_EQ(plan.Seen(sim::Fault::BadCheck), 12);
    }
}

// A text that is no fault is refused and leaves the plan as it was: the fault it names is not
// armed by it and its windows fire as before.
TEST(LoggerSimFaultPlan, RefusesTextsThatAreNoFault) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"nak", true},        {"nak:7", true},   {"nak:7:0", true}, {"nak:100:1", true},
        {"", false},          {"naks", false},   {"nak:", false},   {"nak:0", false},
        {"nak:-1", false},    {"nak:x", false},  {"nak:1:", false}, {"nak:1:-2", false},
        {"nak:1:2:3", false}, {"nak:2x", false}, {"nak 1", false},  {":1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim::FaultPlan plan;
        EXPECT_EQ(plan.Add(c.text), c.accepted);
        EXPECT_EQ(plan.Armed(sim::Fault::Nak), c.accepted);

        sim::FaultPlan scripted;
        ASSERT_TRUE(scripted.Add("nak:2"));
        EXPECT_EQ(scripted.Add(c.text), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(FireBoth(scripted, 4).nak, ".x..");
        }
    }
}

}  // namespace
