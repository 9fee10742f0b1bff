// Long work of the windows, off the GUI thread: a generation run, an
// analysis, a comparison.
//
// A job runs through a `GenerationWorker`, with the same stop flag, progress
// count and memory budget a generation run takes (`RunControl`). When it lasts
// longer than half a second a progress dialog with "Отмена" appears. The
// job returns a completion, which runs on the GUI thread
// once the work is over (cancelled work included); closing the owner stops
// the work and drops the completion.
//
// Tests must not depend on how fast the machine is, so they can hold jobs
// back (`holdNextJobs`): a held job's work waits, before it begins, until the
// job is cancelled or abandoned, and then runs with the stop flag raised. Its
// progress dialog comes up after the usual delay and stays up until the test
// cancels it, however fast or slow the machine is.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "grammar/generation/generation_run.h"
#include "ui/common/generation_worker.h"

QT_BEGIN_NAMESPACE
class QProgressDialog;
class QTimer;
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

class BackgroundJob : public QObject {
  Q_OBJECT

 public:
  // What runs on the GUI thread when the work is over.
  using Completion = std::function<void()>;
  // The work itself; it must honour `control.stop`.
  using Work = std::function<Completion(const RunControl& control)>;

  // The progress dialog is modal to `owner`'s window and shows `progressText`
  // with the progress count in place of "%1".
  BackgroundJob(QWidget* owner, QString caption, QString progressText);
  ~BackgroundJob() override;

  bool busy() const { return worker_->isBusy(); }
  // Starts `work`; does nothing while another job is busy.
  bool start(Work work);
  // Raises the stop flag; the completion still runs.
  void cancel() { worker_->cancel(); }
  // Whether the work being done, or just over, was asked to stop.
  bool cancelling() const { return worker_->isCancelling(); }
  // Stops the work and waits for it, without running its completion.
  void abandon();

  QProgressDialog* progressDialog() const;

  // The progress text of the next jobs, with the progress count in place of
  // "%1".
  void setProgressText(QString text) { progressText_ = std::move(text); }

  // The memory budget handed to the next jobs; 0 means the default.
  void setMemoryLimit(std::uint64_t bytes) { worker_->setMemoryLimit(bytes); }

  // Holds back the next `count` jobs that any window starts (0 holds none):
  // each waits until it is cancelled before its work begins. For tests; the
  // program holds its first jobs when the environment variable
  // CHAINGEN_HOLD_JOBS gives their number (the window's smoke test).
  static void holdNextJobs(int count);

 signals:
  // The work raised an error (memory exhausted, say) instead of finishing;
  // `message` is its text.
  void failed(const QString& message);
  // The work is over: its completion has run, or `failed` was sent.
  void finished();

 private:
  void finish(GenerationWorker::RunId run, const JobResult& result);
  void showProgress();
  void hideProgress();

  QWidget* owner_;
  QString caption_;
  QString progressText_;
  GenerationWorker* worker_;
  QTimer* progressDelay_;
  QTimer* progressTick_;
  QPointer<QProgressDialog> progress_;
};

}  // namespace chaingen::ui
