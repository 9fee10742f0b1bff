/*
 * Runs one piece of work at a time on a thread of its own and brings the outcome back to the
 * thread this object lives in. The work sees a stop flag and reports a progress count; its
 * completion or error text travels in a queued call to finish. A timer armed at the start shows
 * the progress dialog if the work outlasts the delay. Leaving through abandon stops and joins the
 * thread without running the completion.
 */
#include "ui/background_job.h"

#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <new>
#include <utility>

#include "grammar/messages.h"
#include "ui/ui_texts.h"

namespace chaingen::ui {

namespace {
constexpr int kProgressDelayMs = 500;
constexpr int kProgressTickMs = 100;
}  // namespace

BackgroundJob::BackgroundJob(QWidget* owner, QString caption, QString progressText)
    : QObject(owner),
      owner_(owner),
      caption_(std::move(caption)),
      progressText_(std::move(progressText)),
      progressDelay_(new QTimer(this)),
      progressTick_(new QTimer(this)) {
  progressDelay_->setSingleShot(true);
  progressDelay_->setInterval(kProgressDelayMs);
  connect(progressDelay_, &QTimer::timeout, this, &BackgroundJob::showProgress);
  progressTick_->setInterval(kProgressTickMs);
  connect(progressTick_, &QTimer::timeout, this, [this] {
    if (progress_) progress_->setLabelText(progressText_.arg(progressCount_.load()));
  });
}

BackgroundJob::~BackgroundJob() { abandon(); }

QProgressDialog* BackgroundJob::progressDialog() const { return progress_; }

bool BackgroundJob::start(Work work) {
  if (worker_) return false;
  stop_.store(false);
  progressCount_.store(0);
  RunControl control;
  control.stop = &stop_;
  control.progress = [this](std::uint64_t count) { progressCount_.store(count); };

  worker_.reset(QThread::create([this, work = std::move(work), control] {
    // Shared pointers, because the queued call below copies them and may run after this function
    // has returned.
    auto completion = std::make_shared<Completion>();
    auto raised = std::make_shared<QString>();
    try {
      *completion = work(control);
    } catch (const std::bad_alloc&) {
      *raised = QString::fromUtf8(messages::kOutOfMemory.data(),
                                  static_cast<qsizetype>(messages::kOutOfMemory.size()));
    } catch (const std::exception& error) {
      *raised = QString::fromUtf8(error.what());
    }
    // Queued so that finish runs on this object's thread: it waits for the worker, which the
    // worker could not do for itself.
    QMetaObject::invokeMethod(
        this, [this, completion, raised] { finish(*completion, *raised); }, Qt::QueuedConnection);
  }));
  worker_->start();
  progressDelay_->start();
  return true;
}

void BackgroundJob::finish(const Completion& completion, const QString& raised) {
  if (!worker_) return;  // abandoned meanwhile
  // The call is posted from inside the thread function, so the thread may still be winding down,
  // and a QThread must not be destroyed while running. Clearing worker_ and the timers before the
  // completion lets that completion start another job.
  worker_->wait();
  worker_.reset();
  hideProgress();
  if (!raised.isEmpty())
    emit failed(raised);
  else if (completion)
    completion();
  emit finished();
}

void BackgroundJob::abandon() {
  if (!worker_) return;
  stop_.store(true);
  worker_->wait();
  worker_.reset();
  hideProgress();
}

void BackgroundJob::showProgress() {
  if (!worker_ || progress_) return;
  // The total is unknown, and a range of 0 to 0 gives a busy indicator.
  progress_ = new QProgressDialog(progressText_.arg(progressCount_.load()), texts::kProgressCancel,
                                  0, 0, owner_);
  progress_->setWindowTitle(caption_);
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setMinimumDuration(0);
  connect(progress_, &QProgressDialog::canceled, this, &BackgroundJob::cancel);
  connect(progress_, &QDialog::rejected, this, &BackgroundJob::cancel);
  progress_->show();
  progressTick_->start();
}

void BackgroundJob::hideProgress() {
  progressDelay_->stop();
  progressTick_->stop();
  if (progress_) {
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
  }
}

}  // namespace chaingen::ui
