#pragma once

#include "records/app_controller.h"

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::bench {

// A large business in memory, dated around the benchmarks' today (5 March 2026): 20,000
// bookings over 3 halls, 7,000 of them in the first hall, 40,000 payments and 20,000 event
// costs. Its reports run to thousands of rows. Made once, on first use.
struct LargeBusiness {
    QTemporaryDir dir;
    std::unique_ptr<AppController> controller;
    std::string bigHall; // the hall with 7,000 bookings
    std::string booking; // a booking with payments and costs of its own
};

LargeBusiness& large_business();

// Other work on the machine only ever slows a run down: with --benchmark_repetitions=10 the
// fastest is the figure to compare.
double fastest(const std::vector<double>& times);

// Sets up what the screens need offscreen (assets, secure storage, the clock), then runs the
// benchmarks named on the command line.
int run_ui_benchmarks(int argc, char** argv);

} // namespace tessaly::bench
