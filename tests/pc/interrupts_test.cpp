// Interrupt delivery: the PIC pair's masks, priorities and EOI, and the
// CPU's flag and yield points.
#include <string>

#include "machine_fixture.h"

namespace {

std::string trace;

void isr_line3() {
    trace += "3";
    outportb(0x20, 0x20);
}
// Line 3 without EOI: keeps itself and every lower line in service.
void isr_line3_no_eoi() {
    trace += "3";
}
void isr_line4() {
    trace += "4";
    outportb(0x20, 0x20);
}
void isr_slave_10() {
    trace += "S";
    outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
}
// Re-enables interrupts and gives a higher line the chance to come in.
void isr_line4_nesting() {
    trace += "4(";
    pc::raise_irq(3);
    inportb(0x80); // flag still clear: 3 must wait
    trace += "e";
    enable();
    trace += ")";
    outportb(0x20, 0x20);
}

class Interrupts : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        trace.clear();
        outportb(0x43, 0x30); // counter 0 stopped: no timer ticks in these tests
        setvect(0x0B, isr_line3);
        setvect(0x0C, isr_line4);
        outportb(0x21, 0xE6); // open lines 0, 3, 4 (1 and 2 masked)
    }
};

TEST_F(Interrupts, DisableHoldsOffUntilEnable) {
    disable();
    pc::raise_irq(3);
    inportb(0x80);
    pc::idle();
    EXPECT_EQ(trace, "");
    enable();
    EXPECT_EQ(trace, "3");
}

TEST_F(Interrupts, DeliveredAtTheNextYield) {
    pc::raise_irq(4);
    EXPECT_EQ(trace, "");
    inportb(0x80);
    EXPECT_EQ(trace, "4");
}

TEST_F(Interrupts, MaskedLineStaysPendingUntilUnmasked) {
    outportb(0x21, 0xEE); // mask line 3
    pc::raise_irq(3);
    run_for(1000);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(inportb(0x20) & 0x08, 0x08); // still requested (IRR)
    outportb(0x21, 0xE6);
    EXPECT_EQ(trace, "3");
}

TEST_F(Interrupts, HigherPriorityFirstAndEdgesMerge) {
    disable();
    pc::raise_irq(4);
    pc::raise_irq(3);
    pc::raise_irq(3); // a second edge before service is the same request
    enable();
    EXPECT_EQ(trace, "34");
}

TEST_F(Interrupts, InServiceLineBlocksItselfAndLowerUntilEoi) {
    setvect(0x0B, isr_line3_no_eoi);
    pc::raise_irq(3);
    inportb(0x80);
    pc::raise_irq(3);
    pc::raise_irq(4);
    run_for(100);
    EXPECT_EQ(trace, "3");
    outportb(0x20, 0x0B); // OCW3: read ISR
    EXPECT_EQ(inportb(0x20), 0x08);
    outportb(0x20, 0x63); // specific EOI of line 3: the second request comes in
    EXPECT_EQ(trace, "33");
    outportb(0x20, 0x20);
    EXPECT_EQ(trace, "334");
}

TEST_F(Interrupts, NestedOnlyAfterTheRoutineEnables) {
    setvect(0x0C, isr_line4_nesting);
    pc::raise_irq(4);
    inportb(0x80);
    EXPECT_EQ(trace, "4(e3)");
}

TEST_F(Interrupts, LowerLineWaitsForTheRunningRoutine) {
    setvect(0x0B, [] {
        trace += "3(";
        pc::raise_irq(4);
        enable();
        inportb(0x80);
        trace += ")";
        outportb(0x20, 0x20);
    });
    pc::raise_irq(3);
    inportb(0x80);
    EXPECT_EQ(trace, "3()4");
}

TEST_F(Interrupts, SlaveLineCascadesThroughMasterLineTwo) {
    setvect(0x72, isr_slave_10);
    pc::raise_irq(10);
    run_for(100);
    EXPECT_EQ(trace, ""); // BIOS state: slave lines masked
    outportb(0xA1, 0xFB); // open line 10 on the slave
    EXPECT_EQ(trace, ""); // master line 2 still masked in this fixture
    outportb(0x21, 0xE2);
    EXPECT_EQ(trace, "S");
    pc::raise_irq(10);
    inportb(0x80);
    EXPECT_EQ(trace, "SS");
}

TEST_F(Interrupts, SlaveRoutineWithoutMasterEoiBlocksLowerMasterLines) {
    setvect(0x72, [] {
        trace += "S";
        outportb(0xA0, 0x20);
    });
    outportb(0xA1, 0xFB);
    outportb(0x21, 0xE2);
    pc::raise_irq(10);
    inportb(0x80);
    pc::raise_irq(4);
    pc::raise_irq(3);
    run_for(100);
    EXPECT_EQ(trace, "S");
    outportb(0x20, 0x20);
    EXPECT_EQ(trace, "S34");
}

TEST_F(Interrupts, DefaultRoutinesAcknowledgeUnclaimedLines) {
    outportb(0x21, 0x00);
    outportb(0xA1, 0x00);
    pc::raise_irq(5);
    pc::raise_irq(11);
    run_for(100);
    outportb(0x20, 0x0B);
    outportb(0xA0, 0x0B);
    EXPECT_EQ(inportb(0x20), 0); // nothing in service
    EXPECT_EQ(inportb(0xA0), 0);
    outportb(0x20, 0x0A);
    EXPECT_EQ(inportb(0x20), 0); // nothing requested
    pc::raise_irq(3);
    inportb(0x80);
    EXPECT_EQ(trace, "3"); // nothing left in service above it
}

TEST_F(Interrupts, NullVectorIsAcknowledged) {
    setvect(0x0B, nullptr);
    pc::raise_irq(3);
    pc::raise_irq(4);
    inportb(0x80);
    EXPECT_EQ(trace, "4");
}

TEST_F(Interrupts, ExitFromARoutineUnwindsToTheCaller) {
    setvect(0x0B, [] { dosexit(3); });
    pc::raise_irq(3);
    try {
        inportb(0x80);
        FAIL() << "no unwinding";
    } catch (const pc::Exit &e) {
        EXPECT_EQ(e.code, 3);
    }
}

} // namespace
