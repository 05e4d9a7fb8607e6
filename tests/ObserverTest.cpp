/*
 * Tests the list of observers that IObservable keeps, and how a notification walks it. Each test
 * attaches observers to a bare subject, notifies or detaches, then compares the list or a log of
 * calls with what is expected. Recorders write their name and the subject they were given into one
 * log, which shows who was called and in what order. A second kind of observer changes the list
 * while the walk is under way.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "IObservable.h"
#include "IObserver.h"

namespace {

struct Subject : IObservable {};

using Log = std::vector<std::pair<std::string, IObservable*>>;

// Holds the log by reference, so several recorders fill one sequence; the log must outlive them.
struct Recorder : IObserver {
    Recorder(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void onNotify(IObservable* subject) override { log.emplace_back(name, subject); }
    std::string name;
    Log& log;
};

std::vector<std::string> names(const Log& log) {
    std::vector<std::string> out;
    for (const auto& entry : log)
        out.push_back(entry.first);
    return out;
}

TEST(Observer, NotifyWithoutObserversDoesNothing) {
    Subject subject;
    subject.notifyObservers();
    EXPECT_TRUE(subject.observers.empty());
}

TEST(Observer, DuplicatesAreNotifiedInAttachOrderWithTheSubject) {
    Log log;
    Subject subject;
    Recorder a("A", log), b("B", log);
    subject.attach(&a);
    subject.attach(&b);
    subject.attach(&a);

    subject.notifyObservers();

    EXPECT_EQ(names(log), (std::vector<std::string>{"A", "B", "A"}));
    for (const auto& entry : log)
        EXPECT_EQ(entry.second, &subject);
}

TEST(Observer, DetachRemovesEveryOccurrenceAndKeepsTheRestInOrder) {
    Log log;
    Subject subject;
    Recorder a("A", log), b("B", log), c("C", log);
    for (IObserver* o :
         {static_cast<IObserver*>(&a), static_cast<IObserver*>(&b), static_cast<IObserver*>(&a),
          static_cast<IObserver*>(&c), static_cast<IObserver*>(&a)})
        subject.attach(o);

    // A stands first, in the middle and last in A, B, A, C, A, so one detach has to clear both
    // ends and the gap between.
    subject.detach(&a);

    EXPECT_EQ(subject.observers, (std::vector<IObserver*>{&b, &c}));
    subject.notifyObservers();
    EXPECT_EQ(names(log), (std::vector<std::string>{"B", "C"}));
}

TEST(Observer, DetachingAStrangerChangesNothing) {
    Log log;
    Subject subject;
    Recorder a("A", log), b("B", log), stranger("S", log);
    subject.attach(&a);
    subject.attach(&b);

    subject.detach(&stranger);

    EXPECT_EQ(subject.observers, (std::vector<IObserver*>{&a, &b}));
}

// An observer that changes the list from inside its notification.
struct Meddler : IObserver {
    Meddler(Subject& subject, IObserver* other, bool attachOther)
        : subject(subject), other(other), attachOther(attachOther) {}
    // Acts at every call, so a second notification attaches the other observer once more.
    void onNotify(IObservable*) override {
        ++calls;
        if (attachOther)
            subject.attach(other);
        else
            subject.detach(other);
    }
    Subject& subject;
    IObserver* other;
    bool attachOther;
    int calls = 0;
};

TEST(Observer, TheWalkUsesTheCountTakenBeforeItStarts) {
    Log log;
    Subject subject;
    Recorder late("late", log);
    Meddler meddler(subject, &late, true);
    subject.attach(&meddler);

    subject.notifyObservers();
    EXPECT_TRUE(log.empty()) << "attached during the walk, so notified next time";
    EXPECT_EQ(subject.observers.size(), 2u);

    // The walk starts with two entries, the meddler and late. The meddler adds late a third time
    // round the list's end, beyond the count of two, so late is logged once.
    subject.notifyObservers();
    EXPECT_EQ(names(log), (std::vector<std::string>{"late"}));
}

TEST(Observer, DetachDuringTheWalkNeverReadsPastTheList) {
    Log log;
    Subject subject;
    Recorder b("B", log);
    Meddler meddler(subject, &b, false);
    subject.attach(&meddler);
    subject.attach(&b);

    // Two entries are counted, but the meddler's call leaves one; b is gone before its turn and
    // logs nothing.
    subject.notifyObservers();

    EXPECT_EQ(meddler.calls, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(subject.observers, (std::vector<IObserver*>{&meddler}));
}

} // namespace
