// Device events: each carries what it runs, runs in time order (keys
// first at their tick, other ties in the order scheduled), and is
// cancelled by the id schedule gave, never by what it runs.
#include <string>

#include "machine_fixture.h"

namespace {

class Events : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        outportb(0x43, 0x30); // counter 0 stopped: no timer ticks
        trace.clear();
    }
    // An event that notes its name when it runs.
    pc::EventId note_at(uint64_t when, char name) {
        return pc::schedule(when, [this, name] { trace += name; });
    }
    std::string trace;
};

TEST_F(Events, RunInTimeOrderKeysFirstOtherTiesAsScheduled) {
    note_at(30, 'c');
    note_at(20, 'a');
    note_at(20, 'b');
    pc::schedule_input(20, [this] { trace += 'k'; });
    run_for(40);
    EXPECT_EQ(trace, "kabc");
}

TEST_F(Events, CancelledByIdAloneAmongEventsOfTheSameCode) {
    const pc::EventId a = note_at(10, 'a');
    pc::EventId b = note_at(20, 'b');
    note_at(30, 'c');
    pc::cancel(b);
    EXPECT_FALSE(b);
    EXPECT_TRUE(a);
    run_for(40);
    EXPECT_EQ(trace, "ac");
}

TEST_F(Events, AnIdWhoseEventRanOrFromBeforeAResetCancelsNothing) {
    pc::EventId ran = note_at(10, 'a');
    run_for(20);
    pc::EventId stale = note_at(100, 'x');
    pc::reset();
    outportb(0x43, 0x30);
    note_at(10, 'b');
    note_at(20, 'c');
    pc::cancel(ran);
    pc::cancel(stale);
    run_for(30);
    EXPECT_EQ(trace, "abc");
}

} // namespace
