/*
 * Runs work on the worker's thread and delivers its outcome on the GUI thread. `start` arms a
 * single-shot delay; if the worker is still busy after 500 ms, the dialog appears and a 100 ms
 * tick refreshes its count. The worker's `finished` signal leads to `finish`, which removes the
 * dialog, then runs the completion or reports the error. `abandon` bypasses that path, so it has
 * to clear the dialog and timers itself.
 */
#include "ui/common/background_job.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>
#include <utility>

#include "ui/common/progress_dialog.h"

namespace chaingen::ui {

namespace {
constexpr int kProgressDelayMs = 500;
constexpr int kProgressTickMs = 100;

int heldJobs = 0;  // how many of the next jobs are held back; GUI thread only

// `work`, once the stop flag is raised.
BackgroundJob::Work heldBack(BackgroundJob::Work work) {
  // Sleeps on the worker's thread, looking at the flag every 5 ms, so the GUI thread stays free to
  // deliver the cancel that releases it.
  return [work = std::move(work)](const RunControl& control) {
    while (!stopRequested(control.stop)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return work(control);
  };
}

// The progress text with the count in place of "%1"; a text without one
// (work that counts nothing) as it is.
QString progressLabel(const QString& text, std::uint64_t count) {
  // `arg` on a text without a marker would log a warning; with one, "Found %1" and 12 give "Found
  // 12".
  return text.contains(QStringLiteral("%1")) ? text.arg(count) : text;
}
}  // namespace

void BackgroundJob::holdNextJobs(int count) { heldJobs = count; }

BackgroundJob::BackgroundJob(QWidget* owner, QString caption, QString progressText)
    : QObject(owner),
      owner_(owner),
      caption_(std::move(caption)),
      progressText_(std::move(progressText)),
      worker_(new GenerationWorker(this)),
      progressDelay_(new QTimer(this)),
      progressTick_(new QTimer(this)) {
  progressDelay_->setSingleShot(true);
  progressDelay_->setInterval(kProgressDelayMs);
  connect(progressDelay_, &QTimer::timeout, this, &BackgroundJob::showProgress);
  progressTick_->setInterval(kProgressTickMs);
  connect(progressTick_, &QTimer::timeout, this, [this] {
    if (progress_) progress_->setLabelText(progressLabel(progressText_, worker_->found()));
  });
  connect(worker_, &GenerationWorker::finished, this, &BackgroundJob::finish);
}

BackgroundJob::~BackgroundJob() { abandon(); }

QProgressDialog* BackgroundJob::progressDialog() const { return progress_; }

bool BackgroundJob::start(Work work) {
  if (worker_->isBusy()) return false;
  if (heldJobs > 0) {
    --heldJobs;
    work = heldBack(std::move(work));
  }
  if (!worker_->start(std::move(work))) return false;
  progressDelay_->start();
  return true;
}

void BackgroundJob::finish(GenerationWorker::RunId, const JobResult& result) {
  // Must precede the completion, which may start another job: hiding afterwards would stop that
  // job's delay timer.
  hideProgress();
  if (!result.raised().isEmpty())
    emit failed(result.raised());
  else if (const Completion* completion = result.get<Completion>(); completion && *completion)
    (*completion)();
  emit finished();
}

void BackgroundJob::abandon() {
  worker_->stop();
  hideProgress();
}

void BackgroundJob::showProgress() {
  if (!worker_->isBusy() || progress_) return;
  progress_ =
      new JobProgressDialog(caption_, progressLabel(progressText_, worker_->found()), owner_);
  connect(progress_, &QProgressDialog::canceled, this, &BackgroundJob::cancel);
  progress_->show();
  progressTick_->start();
}

void BackgroundJob::hideProgress() {
  progressDelay_->stop();
  progressTick_->stop();
  if (progress_) {
    progress_->hide();
    progress_->deleteLater();
    // Cleared at once because deletion waits for the event loop; a pointer left set would keep
    // `showProgress` from opening another dialog.
    progress_ = nullptr;
  }
}

}  // namespace chaingen::ui
