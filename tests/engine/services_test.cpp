// Facilities with workers are all told to finish before the first of them is destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"

namespace th {
namespace {

// Writes to a log owned by the test, since entries made in the destructor must outlive the worker.
struct Worker : FinishesInBackground {
    Worker(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    virtual ~Worker() { log.push_back("destroyed " + name); }
    void beginFinishing() override { log.push_back("finishing " + name); }
    std::vector<std::string>& log;
    std::string name;
};
struct Mail {
    virtual ~Mail() = default;
};
struct Ghosts {
    virtual ~Ghosts() = default;
};
// Mail says nothing of background work; only the object provided does, and it must still be told
// to finish.
struct WorkingMail : Mail, Worker {
    using Worker::Worker;
};
struct WorkingGhosts : Ghosts, Worker {
    using Worker::Worker;
};
// It has no virtual functions and no finishing call, so it stands for a facility that can only be
// destroyed.
struct Plain {
    explicit Plain(std::vector<std::string>& log) : log(log) {}
    ~Plain() { log.push_back("destroyed plain"); }
    std::vector<std::string>& log;
};

TEST(Services, EveryWorkerIsToldToFinishBeforeAnyFacilityIsDestroyed) {
    std::vector<std::string> log;
    Services services;
    services.provide<Mail>(std::make_shared<WorkingMail>(log, "mail"));
    services.provide<Plain>(std::make_shared<Plain>(log));
    services.provide<Ghosts>(std::make_shared<WorkingGhosts>(log, "ghosts"));
    // A facility provided again replaces the first, which is neither asked nor kept.
    services.provide<Ghosts>(std::make_shared<WorkingGhosts>(log, "new ghosts"));
    ASSERT_EQ(log, (std::vector<std::string>{"destroyed ghosts"}));
    log.clear();

    services.clear();
    // Two workers finishing and three facilities destroyed make five. The count is asserted
    // because the lines below index into the log.
    ASSERT_EQ(log.size(), 5u);
    // The order of the two workers is left open: both entries must start with "finishing ", and
    // their being different shows that neither was told twice.
    EXPECT_EQ(log[0].rfind("finishing ", 0), 0u);
    EXPECT_EQ(log[1].rfind("finishing ", 0), 0u);
    EXPECT_NE(log[0], log[1]);
    for (std::size_t i = 2; i < log.size(); ++i) EXPECT_EQ(log[i].rfind("destroyed ", 0), 0u) << log[i];
    EXPECT_EQ(services.find<Mail>(), nullptr);
}

}  // namespace
}  // namespace th
