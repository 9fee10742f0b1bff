/*
 * Runs one job at a time on a new thread and emits its result from this object's thread. The job's
 * thread writes outcome_, which is read after that thread has been waited for, so it needs no
 * lock; the stop flag and the count are shared while the job runs.
 */
#include "ui/common/generation_worker.h"

#include <QThread>
#include <exception>
#include <new>

#include "grammar/core/messages.h"

namespace chaingen::ui {

GenerationWorker::GenerationWorker(QObject* parent) : QObject(parent) {}

GenerationWorker::~GenerationWorker() { stop(); }

GenerationWorker::RunId GenerationWorker::startErased(ErasedJob job) {
  if (thread_) return 0;
  stop_.store(false);
  found_.store(0);
  outcome_ = JobResult();
  RunControl control;
  control.stop = &stop_;
  control.progress = [this](std::uint64_t chainsFound) { found_.store(chainsFound); };
  control.memoryLimit = memoryLimit_;

  thread_.reset(QThread::create([this, job = std::move(job), control] {
    try {
      outcome_ = job(control);
    } catch (const std::bad_alloc&) {
      outcome_ = JobResult::failed(
          QString::fromUtf8(messages::kOutOfMemory.data(), messages::kOutOfMemory.size()));
    } catch (const std::exception& error) {
      outcome_ = JobResult::failed(QString::fromUtf8(error.what()));
    }
  }));
  ++runId_;
  // Queued to this object's thread, where the ended thread is waited for.
  // A run that `stop` has already waited for is not reported.
  connect(
      thread_.get(), &QThread::finished, this,
      [this, run = runId_] {
        // A queued call can arrive late: if run 3 was stopped and run 4 started, its id 3 no
        // longer matches and it is dropped.
        if (thread_ && run == runId_) threadEnded();
      },
      Qt::QueuedConnection);
  thread_->start();
  return runId_;
}

void GenerationWorker::cancel() { stop_.store(true); }

void GenerationWorker::stop() {
  if (!thread_) return;
  stop_.store(true);
  thread_->disconnect(this);
  thread_->wait();
  thread_.reset();
  outcome_ = JobResult();
}

void GenerationWorker::threadEnded() {
  thread_->wait();
  thread_.reset();
  // The result is moved out and thread_ is already clear before the signal, so a receiver can
  // start the next run, which resets outcome_.
  const JobResult result = std::move(outcome_);
  outcome_ = JobResult();
  emit finished(runId_, result);
}

}  // namespace chaingen::ui
