#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "grammar/core/int_conversion.h"
#include "grammar/core/messages.h"
#include "grammar_file/grammar_file.h"
#include "ui/chain_explorer.h"
#include "ui/error_reporting.h"
#include "ui/grading/chain_file_check.h"
#include "ui/limited_line_edit.h"
#include "ui/progress_dialog.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"
#include "ui/rule_grid.h"
#include "ui/ui_texts.h"
#include "ui/workbench_menu.h"

namespace chaingen::ui {

namespace {

constexpr int kFormWidth = 570;
constexpr int kFormHeight = 615;
constexpr int kListItemHeight = 13;
constexpr int kProgressDelayMs = 500;
constexpr int kProgressTickMs = 100;

const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The designed font, or the system's sans-serif at the same pixel height.
// The stand-in is taken semi-condensed, which brings its texts close to the
// widths the form was laid out for.
QFont formFont(int pixelHeight) {
  QFont font(texts::kFormFontFamily);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  if (QFontInfo(font).family() != texts::kFormFontFamily) font.setStretch(QFont::SemiCondensed);
  return font;
}

// The strict integer conversion: the lenient reading's forms, and an error
// for any other text.
std::int32_t strictFieldInt(const QString& text) {
  if (const auto value = parseFieldInt(text.toStdString())) return *value;
  throw std::invalid_argument(texts::kNotAnInteger.arg(text).toStdString());
}

}  // namespace

TForm1::TForm1(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent),
      reporter_(reporter),
      resultList_(new ResultListModel(this)),
      worker_(new GenerationWorker(this)) {
  if (!reporter_) {
    ownReporter_ = std::make_unique<MessageBoxReporter>(this);
    reporter_ = ownReporter_.get();
  }
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(texts::kFormCaption);
  setFont(formFont(11));
  resize(kFormWidth, kFormHeight);
  createControls();
  placeOnDesktop();

  progressDelay_ = new QTimer(this);
  progressDelay_->setSingleShot(true);
  progressDelay_->setInterval(kProgressDelayMs);
  connect(progressDelay_, &QTimer::timeout, this, &TForm1::showProgress);
  progressTick_ = new QTimer(this);
  progressTick_->setInterval(kProgressTickMs);
  connect(progressTick_, &QTimer::timeout, this, &TForm1::updateProgress);
  connect(worker_, &GenerationWorker::finished, this, &TForm1::finishRun);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Load);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(StringGrid1, &RuleGrid::cellSelected, this, &TForm1::StringGrid1Select);
  connect(StringGrid1, &RuleGrid::keyTyped, this, &TForm1::StringGrid1Enter);

  Init();

  // The context menus of the grid and the list, and the windows they open.
  attachChainExplorer(*this);
  attachChainFileCheck(*this, reporter_);
  new WorkbenchMenu(this, reporter_);
}

TForm1::~TForm1() { stopRun(); }

QProgressDialog* TForm1::progressDialog() const { return progress_; }

namespace {

QLabel* makeLabel(QWidget* form, const char* name, const QString& caption, QRect geometry,
                  const QColor& colour, bool bold = false) {
  auto* label = new QLabel(caption, form);
  label->setObjectName(QString::fromLatin1(name));
  QFont font = formFont(16);
  font.setBold(bold);
  label->setFont(font);
  if (colour.isValid()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
  }
  // A label is as large as its text, and never smaller than designed.
  geometry.setWidth(std::max(geometry.width(), label->sizeHint().width()));
  label->setGeometry(geometry);
  return label;
}

LimitedLineEdit* makeEdit(QWidget* form, const char* name, QRect geometry, int typingLimit,
                          const std::string& text) {
  auto* edit = new LimitedLineEdit(form);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  edit->setTypingLimit(typingLimit);
  edit->setText(fromUtf8(text));
  return edit;
}

// Enter and Return press a focused button as Space does, as users of desktop
// programs expect; Qt's buttons do so only in dialogs.
class FormButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      if (!event->isAutoRepeat()) click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

QPushButton* makeButton(QWidget* form, const char* name, const QString& caption, QRect geometry) {
  auto* button = new FormButton(caption, form);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void TForm1::createControls() {
  const RunInput sample = sampleInput();
  const QColor windowText;  // invalid: the palette's own text colour

  Label1 = makeLabel(this, "Label1", texts::kLabel1, {8, 34, 208, 20}, kMaroon);
  Label2 = makeLabel(this, "Label2", texts::kLabel2, {8, 84, 187, 20}, kMaroon);
  Edit2 = makeEdit(this, "Edit2", {6, 110, 183, 21}, 8, sample.terminals);
  Button2 = makeButton(this, "Button2", texts::kButton2, {383, 164, 137, 27});
  Label3 = makeLabel(this, "Label3", texts::kLabel3, {8, 161, 127, 20}, kMaroon);
  Edit1 = makeEdit(this, "Edit1", {8, 58, 181, 21}, 8, sample.nonterminals);
  Edit4 = makeEdit(this, "Edit4", {158, 166, 31, 21}, 1, sample.startSymbol);

  // Every row of the result list is one line of text, 13 pixels high.
  ListBox1 = new ResultListView(kListItemHeight, this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(246, 230, 222, 332);
  ListBox1->setModel(resultList_);
  ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

  Label4 = makeLabel(this, "Label4", texts::kLabel4, {171, 8, 196, 20}, kMaroon);
  Label10 = makeLabel(this, "Label10", texts::kLabel10, {7, 189, 114, 20}, kMaroon);
  Edit5 = makeEdit(this, "Edit5", {158, 195, 31, 21}, 1, sample.emptySymbol);
  Button1 = makeButton(this, "Button1", texts::kButton1, {231, 124, 137, 26});

  StringGrid1 = new RuleGrid(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(12, 278, 197, 275);

  Label5 = makeLabel(this, "Label5", texts::kLabel5, {57, 258, 67, 20}, kMaroon);
  Label6 = makeLabel(this, "Label6", texts::kLabel6, {9, 137, 115, 20}, kMaroon);
  Edit3 = makeEdit(this, "Edit3", {158, 137, 34, 21}, 3, sample.chainLength);
  Button3 = makeButton(this, "Button3", texts::kButton3, {231, 166, 137, 26});
  Button3->setFont(formFont(11));
  Label7 = makeLabel(this, "Label7", texts::kLabel7, {269, 210, 65, 20}, kMaroon);
  Label8 = makeLabel(this, "Label8", texts::kLabel8, {360, 210, 9, 20}, windowText);
  Label9 = makeLabel(this, "Label9", texts::kLabel9, {7, 221, 134, 20}, kMaroon);
  Edit6 = makeEdit(this, "Edit6", {156, 221, 33, 21}, 0, sample.depth);
  Button4 = makeButton(this, "Button4", texts::kButton4, {384, 124, 137, 25});
  Label11 = makeLabel(this, "Label11", texts::kLabel11, {256, 64, 237, 20}, kBlue, true);
  showCount(0);

  // A screen reader names each field after the label beside it.
  const std::pair<LimitedLineEdit*, QLabel*> fieldLabels[] = {{Edit1, Label1},  {Edit2, Label2},
                                                              {Edit3, Label6},  {Edit4, Label3},
                                                              {Edit5, Label10}, {Edit6, Label9}};
  for (const auto& [edit, label] : fieldLabels) {
    edit->setAccessibleName(label->text());
    label->setBuddy(edit);
  }

  QWidget* const tabOrder[] = {Edit2,   Button2,     Edit1, Edit4,   ListBox1, Edit5,
                               Button1, StringGrid1, Edit3, Button3, Edit6,    Button4};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i)
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  Edit2->setFocus();
}

// Centred on the whole virtual desktop, as far as it fits.
void TForm1::placeOnDesktop() {
  const QScreen* shownOn = screen();
  if (!shownOn) return;
  const QRect desktop = shownOn->virtualGeometry();
  move(desktop.x() + std::max(0, (desktop.width() - kFormWidth) / 2),
       desktop.y() + std::max(0, (desktop.height() - kFormHeight) / 2));
}

// The designed size is the outer size; once the frame is known, the client
// area gives it room.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (sizedForFrame_ || !windowHandle()) return;
  sizedForFrame_ = true;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  resize(kFormWidth - frame.left() - frame.right(), kFormHeight - frame.top() - frame.bottom());
  placeOnDesktop();
}

void TForm1::closeEvent(QCloseEvent* event) {
  stopRun();
  QWidget::closeEvent(event);
}

// Errors raised inside a handler end the handler and go to the default
// error handler; the program goes on.
template <typename Handler>
void TForm1::guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    reporter_->reportRaised(fromUtf8(messages::kOutOfMemory));
  } catch (const std::exception& error) {
    reporter_->reportRaised(QString::fromUtf8(error.what()));
  }
}

void TForm1::Init() {
  guarded([this] {
    state_.Generating = false;
    state_.Nonterminals = Edit1->text().toStdString();
    state_.Terminals = Edit2->text().toStdString();
    state_.MaxChainLength = strictFieldInt(Edit3->text());
    state_.StartSymbol = Edit4->text().toStdString();
    state_.EmptySymbol = Edit5->text().toStdString();

    for (int row = 0; row < RuleGrid::kRows; ++row)
      for (int col = 0; col < RuleGrid::kColumns; ++col) StringGrid1->setCell(col, row, {});
    StringGrid1->setCell(0, 0, texts::kGridNonterminal);
    StringGrid1->setCell(1, 0, texts::kGridRightSide);

    const RunInput sample = sampleInput();
    int row = 1;
    for (const RuleRow& rule : sample.rules) {
      if (row >= RuleGrid::kRows) break;
      if (rule.left.empty() && rule.right.empty()) continue;
      StringGrid1->setCell(0, row, fromUtf8(rule.left));
      StringGrid1->setCell(1, row, fromUtf8(rule.right));
      ++row;
    }
  });
}

void TForm1::Button1Click() {
  state_.RightmostMode = true;
  Build();
}

void TForm1::Button2Click() {
  state_.RightmostMode = false;
  Build();
}

void TForm1::Button4Click() { close(); }

RunInput TForm1::readFields() const {
  RunInput input;
  input.nonterminals = Edit1->text().toStdString();
  input.terminals = Edit2->text().toStdString();
  input.chainLength = Edit3->text().toStdString();
  input.startSymbol = Edit4->text().toStdString();
  input.emptySymbol = Edit5->text().toStdString();
  input.depth = Edit6->text().toStdString();
  input.rules.reserve(kRuleRows);
  for (int row = 1; row <= kRuleRows; ++row)
    input.rules.push_back(
        {StringGrid1->cell(0, row).toStdString(), StringGrid1->cell(1, row).toStdString()});
  input.rightmost = state_.RightmostMode;
  return input;
}

std::shared_ptr<const GrammarState> TForm1::readGrammarForCheck() {
  auto grammar = std::make_shared<GrammarState>(state_);
  if (const auto fault = readGrammar(readFields(), *grammar)) {
    reporter_->reportError(fromUtf8(*fault));
    return nullptr;
  }
  return grammar;
}

void TForm1::Build() {
  guarded([this] {
    if (state_.Generating) return;
    countBeforeRun_ = state_.ChainCount;
    startRun(readFields());
  });
}

// Reading and validating the fields can take long on a large grammar, so
// they happen on the worker too, on a copy of the shared state that comes
// back when the run ends. Meanwhile only the grid's handlers write the shared
// state (the loader waits for the run).
void TForm1::startRun(RunInput input) {
  auto read = std::make_shared<GrammarState>(state_);
  run_ = worker_->start([input = std::move(input), read](const RunControl& control) {
    return runGeneration(input, *read, control);
  });
  if (run_ == 0) return;
  runState_ = std::move(read);
  state_.Generating = true;
  // Busy until the worker has really ended, "Отмена" or not: a click on a
  // run button before then does nothing, and the cursor says why.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  progressDelay_->start();
}

// The state as the run read it, with the current cell as the grid has
// reported it meanwhile.
void TForm1::takeRunState() {
  if (!runState_) return;
  const std::int32_t col = state_.SelectedCol;
  const std::int32_t row = state_.SelectedRow;
  state_ = std::move(*runState_);
  runState_.reset();
  state_.SelectedCol = col;
  state_.SelectedRow = row;
}

void TForm1::finishRun(GenerationWorker::RunId run, const JobResult& result) {
  if (run != run_) return;  // another window's job, or a run stopped by closing
  run_ = 0;
  progressDelay_->stop();
  progressTick_->stop();
  if (progress_) {
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
  }
  takeRunState();
  state_.Generating = false;
  QApplication::restoreOverrideCursor();

  RunResult* chains = result.get<RunResult>();
  if (!chains) {  // raised inside the engine; memory exhausted included
    resultList_->clear();
    resultList_->setSorted(true);
    reporter_->reportRaised(result.raised());
  } else {
    switch (chains->status) {
      case RunStatus::kOk:
        resultList_->setSorted(true);
        resultList_->setChains(std::move(chains->chains));
        state_.ChainCount = chains->chainCount;
        showCount(chains->chainCount);
        lastRunGrammar_ = std::make_shared<const GrammarState>(state_);
        break;
      case RunStatus::kCancelled:
        state_.ChainCount = countBeforeRun_;
        break;
      case RunStatus::kOutOfMemory:
        resultList_->clear();
        resultList_->setSorted(true);
        reporter_->reportRaised(fromUtf8(chains->message));
        break;
      case RunStatus::kInvalidGrammar:
        reporter_->reportError(fromUtf8(chains->message));
        break;
    }
  }
  emit runFinished();
}

void TForm1::stopRun() {
  if (run_ == 0) return;
  run_ = 0;
  worker_->stop();
  takeRunState();
  QApplication::restoreOverrideCursor();
  progressDelay_->stop();
  progressTick_->stop();
  delete progress_;
  state_.Generating = false;
}

void TForm1::showProgress() {
  if (run_ == 0 || progress_) return;
  progress_ = new JobProgressDialog(texts::kProgressCaption,
                                    texts::kProgressFound.arg(worker_->found()), this);
  connect(progress_, &QProgressDialog::canceled, worker_, &GenerationWorker::cancel);
  progress_->show();
  progressTick_->start();
}

void TForm1::updateProgress() {
  if (progress_) progress_->setLabelText(texts::kProgressFound.arg(worker_->found()));
}

// The count label grows and shrinks with its text; its left edge stays.
void TForm1::showCount(std::int32_t count) {
  Label8->setText(QString::number(count));
  Label8->resize(Label8->sizeHint().width(), Label8->height());
}

void TForm1::StringGrid1Select(int col, int row) {
  state_.SelectedCol = col;
  state_.SelectedRow = row;
}

void TForm1::StringGrid1Enter(const QString& key) {
  if (state_.SelectedRow >= 1 && state_.SelectedCol == 0)
    StringGrid1->setCell(state_.SelectedCol, state_.SelectedRow, key);
}

void TForm1::Load() {
  guarded([this] {
    if (state_.Generating) return;  // the run's state comes back when it ends
    // A dialog of its own each time, gone once it closes: its name box's
    // completion popup can still come up after a quick Enter, and would stay
    // over the window taking the next click.
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilter(texts::kTextFilesFilter);
    OpenDialog1->setDirectory(QDir::currentPath());
    if (!lastChosenFile_.isEmpty()) OpenDialog1->selectFile(lastChosenFile_);
    const bool accepted = OpenDialog1->exec() == QDialog::Accepted;
    const QStringList chosen = accepted ? OpenDialog1->selectedFiles() : QStringList();
    delete OpenDialog1;
    if (chosen.isEmpty()) return;
    lastChosenFile_ = chosen.front();
    loadFile(lastChosenFile_);
  });
}

void TForm1::loadFile(const QString& path) {
  guarded([this, &path] {
    // Regular files only: a named pipe or a device could keep the window
    // waiting for its writer for good.
    FileLines file =
        readGrammarFile(QFile::encodeName(path).toStdString(), FileKinds::kRegularOnly);
    if (file.error) {
      reporter_->reportRaised(fromUtf8(*file.error));
      return;
    }
    // The lines are visited in the list's order: sorted once a run has been.
    resultList_->loadLines(std::move(file.lines));
    const LoadedRules loaded = readGrammarLines(resultList_->heldLines(), state_);
    for (int row = 1; row <= kRuleRows; ++row) {
      const auto index = static_cast<std::size_t>(row - 1);
      const bool filled = index < loaded.rows.size();
      StringGrid1->setCell(0, row, filled ? fromUtf8(loaded.rows[index].left) : QString());
      StringGrid1->setCell(1, row, filled ? fromUtf8(loaded.rows[index].right) : QString());
    }
    if (loaded.error) {
      reporter_->reportError(fromUtf8(*loaded.error));
      return;
    }
    Edit1->setText(fromUtf8(state_.Nonterminals));
    Edit2->setText(fromUtf8(state_.Terminals));
    Edit4->setText(fromUtf8(state_.StartSymbol));
  });
}

}  // namespace chaingen::ui
