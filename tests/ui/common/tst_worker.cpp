// The worker that runs the window's long jobs: one job at a time, each
// reported once with its run's id and its value or raised error; cancelling
// reaches the job through its stop flag; stopping waits and reports nothing.

#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "grammar/generation/generation_run.h"
#include "ui/common/generation_worker.h"

using chaingen::RunControl;
using chaingen::ui::GenerationWorker;
using chaingen::ui::JobResult;

namespace {

// Waits on the stop flag, reporting `found` until it is raised.
struct WaitForStop {
  // The tests that poll worker.found() for this value learn from it that the job is already in its
  // loop on the other thread.
  std::uint64_t found;
  int operator()(const RunControl& control) const {
    // The flag is the only way out, so whoever starts this job must cancel, stop or destroy its
    // worker.
    while (!control.stop->load()) {
      control.progress(found);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives the report a value that oneJobAtATime can read back as an int.
    return -1;
  }
};

}  // namespace

// Qt Test runs the private slots, feeding the rows of a _data slot to its namesake. No worker is
// shared between tests, so run ids begin at 1 in each.
class WorkerTest : public QObject {
  Q_OBJECT

 private slots:
  void finishedCarriesTheRunAndItsValue();
  void oneJobAtATime();
  void raisedErrorsComeAsText_data();
  void raisedErrorsComeAsText();
  void cancelReachesTheJobAndStillReports();
  void stopWaitsAndReportsNothing();
};

void WorkerTest::finishedCarriesTheRunAndItsValue() {
  GenerationWorker worker;
  worker.setMemoryLimit(12345);
  QSignalSpy finished(&worker, &GenerationWorker::finished);
  // Starts at true, so the check further down passes only if the handler ran and found the worker
  // idle.
  bool busyWhenReported = true;
  std::string seen;
  connect(&worker, &GenerationWorker::finished, this,
          [&](GenerationWorker::RunId, const JobResult& result) {
            busyWhenReported = worker.isBusy();
            if (std::string* text = result.get<std::string>()) seen = std::move(*text);
          });

  // The text proves both inputs: the limit set above arrives as 12345, and an unraised flag adds "
  // go".
  const GenerationWorker::RunId first = worker.start([](const RunControl& control) {
    return std::to_string(control.memoryLimit) + (control.stop->load() ? " stop" : " go");
  });
  QCOMPARE(first, GenerationWorker::RunId{1});
  QVERIFY(worker.isBusy());
  QVERIFY(finished.wait(10000));
  QCOMPARE(finished.size(), 1);
  QCOMPARE(finished.at(0).at(0).value<GenerationWorker::RunId>(), first);
  QCOMPARE(seen, std::string("12345 go"));
  QVERIFY(!busyWhenReported);
  const JobResult result = finished.at(0).at(1).value<JobResult>();
  QVERIFY(!result.get<int>());  // not the type the job returned
  QVERIFY(result.raised().isEmpty());

  // A job that returns nothing leaves no value; ids count up.
  const GenerationWorker::RunId second = worker.start([](const RunControl&) {});
  QCOMPARE(second, first + 1);
  QVERIFY(finished.wait(10000));
  QCOMPARE(finished.at(1).at(0).value<GenerationWorker::RunId>(), second);
  QVERIFY(!finished.at(1).at(1).value<JobResult>().get<std::string>());
  QCOMPARE(worker.currentRun(), second);
}

void WorkerTest::oneJobAtATime() {
  GenerationWorker worker;
  QSignalSpy finished(&worker, &GenerationWorker::finished);
  // This job can't end by itself, so the second start surely meets a busy worker.
  const GenerationWorker::RunId run = worker.start(WaitForStop{7});
  QVERIFY(run != 0);
  bool secondRan = false;
  // A refused start returns 0, which no run uses because ids begin at 1.
  QCOMPARE(worker.start([&secondRan](const RunControl&) { secondRan = true; }),
           GenerationWorker::RunId{0});
  QTRY_COMPARE(worker.found(), std::uint64_t{7});
  QVERIFY(worker.isBusy());
  worker.cancel();
  QVERIFY(finished.wait(10000));
  QVERIFY(!secondRan);
  QCOMPARE(finished.size(), 1);
  QCOMPARE(*finished.at(0).at(1).value<JobResult>().get<int>(), -1);
  // The next run starts afresh.
  QVERIFY(worker.start([](const RunControl& control) { return control.stop->load(); }) != 0);
  // This job reports no progress, so 0 shows that the 7 of the cancelled run was cleared.
  QCOMPARE(worker.found(), std::uint64_t{0});
  QVERIFY(finished.wait(10000));
  // The job returns the flag itself: false means the earlier cancel did not carry over.
  QCOMPARE(*finished.at(1).at(1).value<JobResult>().get<bool>(), false);
}

void WorkerTest::raisedErrorsComeAsText_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("text");
  QTest::newRow("memory exhausted") << 0 << "Out of memory";
  QTest::newRow("any other error") << 1 << "Stack overflow";
}

void WorkerTest::raisedErrorsComeAsText() {
  QFETCH(int, kind);
  QFETCH(QString, text);
  GenerationWorker worker;
  QSignalSpy finished(&worker, &GenerationWorker::finished);
  // Both paths throw, so without the stated int the lambda would return void and the get<int>()
  // check below would ask for a type the job never had.
  worker.start([kind](const RunControl&) -> int {
    if (kind == 0) throw std::bad_alloc();
    // This text is expected unchanged, while bad_alloc gets a fixed wording.
    throw std::runtime_error("Stack overflow");
  });
  QVERIFY(finished.wait(10000));
  const JobResult result = finished.at(0).at(1).value<JobResult>();
  QCOMPARE(result.raised(), text);
  QVERIFY(!result.get<int>());
  QVERIFY(!worker.isBusy());
}

void WorkerTest::cancelReachesTheJobAndStillReports() {
  GenerationWorker worker;
  QSignalSpy finished(&worker, &GenerationWorker::finished);
  // Cancels without waiting for progress, so the flag may rise before the job first looks at it.
  worker.start(WaitForStop{1});
  QVERIFY(!worker.isCancelling());
  worker.cancel();
  QVERIFY(worker.isCancelling());
  QVERIFY(worker.isBusy());  // until the thread has ended
  QVERIFY(finished.wait(10000));
  QVERIFY(!worker.isBusy());
}

void WorkerTest::stopWaitsAndReportsNothing() {
  GenerationWorker worker;
  QSignalSpy finished(&worker, &GenerationWorker::finished);
  // Written on the job's thread and read here, hence atomic.
  std::atomic<bool> ended{false};
  worker.start([&ended](const RunControl& control) {
    WaitForStop{3}(control);
    ended.store(true);
  });
  QTRY_COMPARE(worker.found(), std::uint64_t{3});
  // `ended` is set after the wait loop returns, so reading true right after stop() shows that
  // stop() waited for the job.
  worker.stop();
  QVERIFY(ended.load());
  QVERIFY(!worker.isBusy());
  // Runs the event loop for a while, so that a report still queued would be delivered and counted.
  QTest::qWait(50);
  QCOMPARE(finished.size(), 0);

  // Destroying a busy worker stops its job too.
  ended.store(false);
  {
    GenerationWorker doomed;
    doomed.start([&ended](const RunControl& control) {
      WaitForStop{0}(control);
      ended.store(true);
    });
  }
  QVERIFY(ended.load());
}

QTEST_GUILESS_MAIN(WorkerTest)
#include "tst_worker.moc"
