// Runs the window's long jobs on a thread of their own, one at a time, so the
// window keeps responding: a generation run, and whatever else takes long (a
// derivation, an analysis of the grammar, reading a file).
//
// The worker owns the thread, the stop flag, the count of chains found so far
// and the memory budget; the windows use it through `BackgroundJob`, which
// adds the progress dialog. A job is any callable that takes a `RunControl` (the
// stop flag to poll, the progress callback to report through, the memory
// budget) and returns a value, or nothing. It runs on the worker's thread,
// so it must work on its own copy of whatever it reads. What it returns comes
// back on the worker's own thread (the GUI thread) with `finished`, together
// with the id that `start` gave the run, once the job's thread has ended.
//
//   GenerationWorker worker;
//   connect(&worker, &GenerationWorker::finished, this,
//           [](GenerationWorker::RunId run, const JobResult& result) {
//             if (const RunResult* chains = result.get<RunResult>()) ...;
//             else showError(result.raised());
//           });
//   auto grammar = std::make_shared<const GrammarState>(state);
//   worker.start([grammar](const RunControl& control) {
//     return generateChains(*grammar, control);
//   });
//
// `cancel` raises the stop flag and returns at once; the job ends at its next
// look at the flag, and `finished` still comes. `stop` cancels and waits for
// the thread, and no `finished` comes for that run: for windows that close.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "grammar/generation/generation_run.h"

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace chaingen::ui {

// What a finished job handed back: the value it returned, or the text of an
// error it raised. Copies share the value.
class JobResult {
 public:
  JobResult() = default;

  template <typename T>
  static JobResult holding(T value) {
    JobResult result;
    result.value_ = std::make_shared<T>(std::move(value));
    result.type_ = &typeid(T);
    return result;
  }
  static JobResult failed(QString raised) {
    JobResult result;
    result.raised_ = std::move(raised);
    return result;
  }

  // The job's value when it returned a T, else null (a job that returns
  // nothing leaves no value). The value may be moved from: the receiver of
  // `finished` owns it.
  template <typename T>
  T* get() const {
    return type_ && *type_ == typeid(T) ? static_cast<T*>(value_.get()) : nullptr;
  }
  // The text of the error the job raised ("Out of memory" when memory ran
  // out); empty when it returned.
  const QString& raised() const { return raised_; }

 private:
  std::shared_ptr<void> value_;
  const std::type_info* type_ = nullptr;
  QString raised_;
};

class GenerationWorker : public QObject {
  Q_OBJECT

 public:
  // Identifies one run; ids count up from 1, 0 is never a run's.
  using RunId = std::uint64_t;

  explicit GenerationWorker(QObject* parent = nullptr);
  // Stops a job still running and waits for it.
  ~GenerationWorker() override;

  // Starts `job` on a new thread and returns the run's id, or returns 0 and
  // starts nothing while another job is busy. The job is called once as
  // `job(control)`; its result (which may be void) comes with `finished`.
  template <typename Job>
  RunId start(Job job);

  // Asks the job to stop; it ends soon, and `finished` still comes.
  void cancel();
  // Cancels and waits until the thread has ended; `finished` does not come
  // for this run.
  void stop();
  // From `start` until the job's thread has really ended and `finished` is
  // being sent.
  bool isBusy() const { return thread_ != nullptr; }
  // Whether `cancel` was asked for the run being done.
  bool isCancelling() const { return stop_.load(); }
  // The run being done, or the last one; 0 before the first.
  RunId currentRun() const { return runId_; }

  // The chains found so far, as the job last reported through the control's
  // progress callback; 0 when a run starts.
  std::uint64_t found() const { return found_.load(); }

  // The memory budget handed to the next jobs; 0 means the default.
  void setMemoryLimit(std::uint64_t bytes) { memoryLimit_ = bytes; }
  std::uint64_t memoryLimit() const { return memoryLimit_; }

 signals:
  // A run has ended (returned, raised an error, or ended after `cancel`) and
  // its thread is gone; the worker is no longer busy and can start the next.
  void finished(GenerationWorker::RunId run, const chaingen::ui::JobResult& result);

 private:
  using ErasedJob = std::function<JobResult(const RunControl&)>;

  RunId startErased(ErasedJob job);
  void threadEnded();

  std::unique_ptr<QThread> thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> found_{0};
  std::uint64_t memoryLimit_ = 0;
  RunId runId_ = 0;
  JobResult outcome_;  // written by the job's thread, read once it has ended
};

template <typename Job>
GenerationWorker::RunId GenerationWorker::start(Job job) {
  using Result = std::invoke_result_t<Job&, const RunControl&>;
  // Shared, so the erased job stays copyable whatever `job` captures.
  auto held = std::make_shared<Job>(std::move(job));
  return startErased([held](const RunControl& control) {
    if constexpr (std::is_void_v<Result>) {
      (*held)(control);
      return JobResult();
    } else {
      return JobResult::holding<Result>((*held)(control));
    }
  });
}

}  // namespace chaingen::ui
