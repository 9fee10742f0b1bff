#include "ui/main_window/main_window.h"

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
#include "ui/common/error_reporting.h"
#include "ui/common/limited_line_edit.h"
#include "ui/common/qt_translation.h"
#include "ui/common/result_list_model.h"
#include "ui/common/result_list_view.h"
#include "ui/common/ui_texts.h"
#include "ui/main_window/rule_grid.h"
#include "ui/main_window/workbench_wiring.h"

namespace chaingen::ui {

namespace {

constexpr int kFormWidth = 570;
constexpr int kFormHeight = 615;
constexpr int kListItemHeight = 13;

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

MainWindow::MainWindow(ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent),
      reporter_(reporter),
      resultModel_(new ResultListModel(this)),
      job_(new BackgroundJob(this, texts::kProgressCaption, texts::kProgressFound)) {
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

  connect(job_, &BackgroundJob::failed, this, &MainWindow::runFailed);
  connect(job_, &BackgroundJob::finished, this, &MainWindow::runFinished);

  connect(loadButton_, &QPushButton::clicked, this, &MainWindow::Load);
  connect(leftmostButton_, &QPushButton::clicked, this, &MainWindow::leftmostClicked);
  connect(rightmostButton_, &QPushButton::clicked, this, &MainWindow::rightmostClicked);
  connect(exitButton_, &QPushButton::clicked, this, &MainWindow::exitClicked);
  connect(ruleGrid_, &RuleGrid::cellSelected, this, &MainWindow::ruleGridCellSelected);
  connect(ruleGrid_, &RuleGrid::keyTyped, this, &MainWindow::ruleGridKeyTyped);

  Init();

  // The context menus of the grid and the list, and the windows they open.
  attachWorkbench(*this, reporter_);
}

MainWindow::~MainWindow() { stopRun(); }

QProgressDialog* MainWindow::progressDialog() const { return job_->progressDialog(); }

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

void MainWindow::createControls() {
  const RunInput sample = sampleInput();
  const QColor windowText;  // invalid: the palette's own text colour

  nonterminalsLabel_ =
      makeLabel(this, "Label1", texts::kNonterminalsLabel, {8, 34, 208, 20}, kMaroon);
  terminalsLabel_ = makeLabel(this, "Label2", texts::kTerminalsLabel, {8, 84, 187, 20}, kMaroon);
  terminalsField_ = makeEdit(this, "Edit2", {6, 110, 183, 21}, 8, sample.terminals);
  leftmostButton_ = makeButton(this, "Button2", texts::kLeftmostButton, {383, 164, 137, 27});
  startSymbolLabel_ =
      makeLabel(this, "Label3", texts::kStartSymbolLabel, {8, 161, 127, 20}, kMaroon);
  nonterminalsField_ = makeEdit(this, "Edit1", {8, 58, 181, 21}, 8, sample.nonterminals);
  startSymbolField_ = makeEdit(this, "Edit4", {158, 166, 31, 21}, 1, sample.startSymbol);

  // Every row of the result list is one line of text, 13 pixels high.
  resultList_ = new ResultListView(kListItemHeight, this);
  resultList_->setObjectName(QStringLiteral("ListBox1"));
  resultList_->setGeometry(246, 230, 222, 332);
  resultList_->setModel(resultModel_);
  resultList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultList_->setSelectionMode(QAbstractItemView::SingleSelection);

  titleLabel_ = makeLabel(this, "Label4", texts::kTitleLabel, {171, 8, 196, 20}, kMaroon);
  emptySymbolLabel_ =
      makeLabel(this, "Label10", texts::kEmptySymbolLabel, {7, 189, 114, 20}, kMaroon);
  emptySymbolField_ = makeEdit(this, "Edit5", {158, 195, 31, 21}, 1, sample.emptySymbol);
  loadButton_ = makeButton(this, "Button1", texts::kLoadButton, {231, 124, 137, 26});

  ruleGrid_ = new RuleGrid(this);
  ruleGrid_->setObjectName(QStringLiteral("StringGrid1"));
  ruleGrid_->setGeometry(12, 278, 197, 275);

  rulesLabel_ = makeLabel(this, "Label5", texts::kRulesLabel, {57, 258, 67, 20}, kMaroon);
  chainLengthLabel_ =
      makeLabel(this, "Label6", texts::kChainLengthLabel, {9, 137, 115, 20}, kMaroon);
  chainLengthField_ = makeEdit(this, "Edit3", {158, 137, 34, 21}, 3, sample.chainLength);
  rightmostButton_ = makeButton(this, "Button3", texts::kRightmostButton, {231, 166, 137, 26});
  rightmostButton_->setFont(formFont(11));
  chainCountCaption_ =
      makeLabel(this, "Label7", texts::kChainCountCaption, {269, 210, 65, 20}, kMaroon);
  chainCountLabel_ =
      makeLabel(this, "Label8", texts::kInitialChainCount, {360, 210, 9, 20}, windowText);
  depthLabel_ = makeLabel(this, "Label9", texts::kDepthLabel, {7, 221, 134, 20}, kMaroon);
  depthField_ = makeEdit(this, "Edit6", {156, 221, 33, 21}, 0, sample.depth);
  exitButton_ = makeButton(this, "Button4", texts::kExitButton, {384, 124, 137, 25});
  authorLabel_ = makeLabel(this, "Label11", texts::kAuthorLabel, {256, 64, 237, 20}, kBlue, true);
  showCount(0);

  // A screen reader names each field after the label beside it.
  const std::pair<LimitedLineEdit*, QLabel*> fieldLabels[] = {
      {nonterminalsField_, nonterminalsLabel_}, {terminalsField_, terminalsLabel_},
      {chainLengthField_, chainLengthLabel_},   {startSymbolField_, startSymbolLabel_},
      {emptySymbolField_, emptySymbolLabel_},   {depthField_, depthLabel_}};
  for (const auto& [edit, label] : fieldLabels) {
    edit->setAccessibleName(label->text());
    label->setBuddy(edit);
  }
  // And the grid after its caption, the list after what it holds.
  ruleGrid_->setAccessibleName(rulesLabel_->text());
  resultList_->setAccessibleName(texts::kResultListName);

  QWidget* const tabOrder[] = {terminalsField_,   leftmostButton_, nonterminalsField_,
                               startSymbolField_, resultList_,     emptySymbolField_,
                               loadButton_,       ruleGrid_,       chainLengthField_,
                               rightmostButton_,  depthField_,     exitButton_};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i)
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  terminalsField_->setFocus();
}

// Centred on the whole virtual desktop, as far as it fits.
void MainWindow::placeOnDesktop() {
  const QScreen* shownOn = screen();
  if (!shownOn) return;
  const QRect desktop = shownOn->virtualGeometry();
  move(desktop.x() + std::max(0, (desktop.width() - kFormWidth) / 2),
       desktop.y() + std::max(0, (desktop.height() - kFormHeight) / 2));
}

// The designed size is the outer size; once the frame is known, the client
// area gives it room.
void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (sizedForFrame_ || !windowHandle()) return;
  sizedForFrame_ = true;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  resize(kFormWidth - frame.left() - frame.right(), kFormHeight - frame.top() - frame.bottom());
  placeOnDesktop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  stopRun();
  QWidget::closeEvent(event);
}

// Errors raised inside a handler end the handler and go to the default
// error handler; the program goes on.
template <typename Handler>
void MainWindow::guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    reporter_->reportRaised(fromUtf8(messages::kOutOfMemory));
  } catch (const std::exception& error) {
    reporter_->reportRaised(QString::fromUtf8(error.what()));
  }
}

void MainWindow::Init() {
  guarded([this] {
    state_.Nonterminals = nonterminalsField_->text().toStdString();
    state_.Terminals = terminalsField_->text().toStdString();
    state_.MaxChainLength = strictFieldInt(chainLengthField_->text());
    state_.StartSymbol = startSymbolField_->text().toStdString();
    state_.EmptySymbol = emptySymbolField_->text().toStdString();

    for (int row = 0; row < RuleGrid::kRows; ++row)
      for (int col = 0; col < RuleGrid::kColumns; ++col) ruleGrid_->setCell(col, row, {});
    ruleGrid_->setCell(0, 0, texts::kGridNonterminal);
    ruleGrid_->setCell(1, 0, texts::kGridRightSide);

    const RunInput sample = sampleInput();
    int row = 1;
    for (const RuleRow& rule : sample.rules) {
      if (row >= RuleGrid::kRows) break;
      if (rule.left.empty() && rule.right.empty()) continue;
      ruleGrid_->setCell(0, row, fromUtf8(rule.left));
      ruleGrid_->setCell(1, row, fromUtf8(rule.right));
      ++row;
    }
  });
}

void MainWindow::rightmostClicked() {
  state_.RightmostMode = true;
  Build();
}

void MainWindow::leftmostClicked() {
  state_.RightmostMode = false;
  Build();
}

void MainWindow::exitClicked() { close(); }

RunInput MainWindow::readFields() const {
  RunInput input;
  input.nonterminals = nonterminalsField_->text().toStdString();
  input.terminals = terminalsField_->text().toStdString();
  input.chainLength = chainLengthField_->text().toStdString();
  input.startSymbol = startSymbolField_->text().toStdString();
  input.emptySymbol = emptySymbolField_->text().toStdString();
  input.depth = depthField_->text().toStdString();
  input.rules.reserve(kRuleRows);
  for (int row = 1; row <= kRuleRows; ++row)
    input.rules.push_back(
        {ruleGrid_->cell(0, row).toStdString(), ruleGrid_->cell(1, row).toStdString()});
  input.rightmost = state_.RightmostMode;
  return input;
}

// The fields' typing limits bound only what is typed: a grammar put into the
// window as a whole, by "Загрузить язык" or from another window, may have
// longer alphabets, and only the grid's rows bound it.
QString MainWindow::grammarMisfit(const RunInput& input) const {
  std::size_t rules = 0;
  for (const RuleRow& row : input.rules) rules += !row.left.empty() && !row.right.empty();
  if (rules > static_cast<std::size_t>(kRuleRows)) {
    return texts::kMisfitRules.arg(rules).arg(kRuleRows);
  }
  return {};
}

void MainWindow::showGrammar(const RunInput& input) {
  nonterminalsField_->setText(fromUtf8(input.nonterminals));
  terminalsField_->setText(fromUtf8(input.terminals));
  startSymbolField_->setText(fromUtf8(input.startSymbol));
  emptySymbolField_->setText(fromUtf8(input.emptySymbol));
  int row = 1;
  for (const RuleRow& rule : input.rules) {
    if (rule.left.empty() || rule.right.empty() || row > kRuleRows) continue;
    ruleGrid_->setCell(0, row, fromUtf8(rule.left));
    ruleGrid_->setCell(1, row, fromUtf8(rule.right));
    ++row;
  }
  for (; row <= kRuleRows; ++row) {
    ruleGrid_->setCell(0, row, QString());
    ruleGrid_->setCell(1, row, QString());
  }
}

std::shared_ptr<const GrammarState> MainWindow::readGrammarForCheck() {
  auto grammar = std::make_shared<GrammarState>(state_);
  if (const auto fault = readGrammar(readFields(), *grammar)) {
    reporter_->reportError(fromUtf8(*fault));
    return nullptr;
  }
  return grammar;
}

std::shared_ptr<const GrammarState> MainWindow::currentGrammar() {
  if (lastRunGrammar_ && !window_.listShowsFile) return lastRunGrammar_;
  return readGrammarForCheck();
}

QRect MainWindow::buttonsArea() const {
  QRect area;
  for (const QPushButton* button : {loadButton_, leftmostButton_, rightmostButton_, exitButton_})
    area |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
  return area;
}

void MainWindow::Build() {
  guarded([this] {
    if (isGenerating()) return;
    startRun(readFields());
  });
}

// Reading and validating the fields can take long on a large grammar, so
// they happen on the job's thread too, on a copy of the shared state that
// comes back when the run ends. Meanwhile only the grid's handlers write the
// window's state (the loader waits for the run).
void MainWindow::startRun(RunInput input) {
  auto read = std::make_shared<GrammarState>(state_);
  const bool started =
      job_->start([this, input = std::move(input), read](const RunControl& control) {
        auto result = std::make_shared<RunResult>(runGeneration(input, *read, control));
        return BackgroundJob::Completion([this, result] {
          endRun();
          showRun(*result);
        });
      });
  if (!started) return;
  runState_ = std::move(read);
  // Busy until the job has really ended, "Отмена" or not: a click on a run
  // button before then does nothing, and the cursor says why.
  QApplication::setOverrideCursor(Qt::BusyCursor);
}

// The state as the run read it.
void MainWindow::takeRunState() {
  if (!runState_) return;
  state_ = std::move(*runState_);
  runState_.reset();
}

// The job has ended, whatever its outcome: the state comes back and the
// cursor stops saying the window is busy.
void MainWindow::endRun() {
  takeRunState();
  QApplication::restoreOverrideCursor();
}

void MainWindow::showRun(RunResult& result) {
  switch (result.status) {
    case RunStatus::kOk:
      resultModel_->setSorted(true);
      resultModel_->setChains(std::move(result.chains));
      window_.chainCount = result.chainCount;
      showCount(result.chainCount);
      lastRunGrammar_ = std::make_shared<const GrammarState>(state_);
      window_.listShowsFile = false;
      emit grammarChanged();
      break;
    case RunStatus::kCancelled:  // the list and its count stay as they were
      break;
    case RunStatus::kOutOfMemory:
      window_.chainCount = 0;
      resultModel_->clear();
      resultModel_->setSorted(true);
      reporter_->reportRaised(fromUtf8(result.message));
      break;
    case RunStatus::kInvalidGrammar:
      window_.chainCount = 0;
      reporter_->reportError(fromUtf8(result.message));
      break;
  }
}

// Raised inside the engine; memory exhausted included.
void MainWindow::runFailed(const QString& raised) {
  endRun();
  window_.chainCount = 0;
  resultModel_->clear();
  resultModel_->setSorted(true);
  reporter_->reportRaised(raised);
}

void MainWindow::stopRun() {
  if (!isGenerating()) return;
  job_->abandon();
  endRun();
}

// The count label grows and shrinks with its text; its left edge stays.
void MainWindow::showCount(std::uint64_t count) {
  chainCountLabel_->setText(QString::number(static_cast<qulonglong>(count)));
  chainCountLabel_->resize(chainCountLabel_->sizeHint().width(), chainCountLabel_->height());
}

void MainWindow::ruleGridCellSelected(int col, int row) {
  window_.selectedCol = col;
  window_.selectedRow = row;
}

void MainWindow::ruleGridKeyTyped(const QString& key) {
  if (window_.selectedRow >= 1 && window_.selectedCol == 0)
    ruleGrid_->setCell(window_.selectedCol, window_.selectedRow, key);
}

void MainWindow::Load() {
  guarded([this] {
    if (isGenerating()) return;  // the run's state comes back when it ends
    // A dialog of its own each time, gone once it closes: its name box's
    // completion popup can still come up after a quick Enter, and would stay
    // over the window taking the next click.
    // The dialog's texts are the platform's, in English, as they always were.
    const PlatformTextsInEnglish english;
    openDialog_ = new QFileDialog(this);
    openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    openDialog_->setNameFilter(texts::kTextFilesFilter);
    openDialog_->setDirectory(QDir::currentPath());
    if (!lastChosenFile_.isEmpty()) openDialog_->selectFile(lastChosenFile_);
    const bool accepted = openDialog_->exec() == QDialog::Accepted;
    const QStringList chosen = accepted ? openDialog_->selectedFiles() : QStringList();
    delete openDialog_;
    if (chosen.isEmpty()) return;
    lastChosenFile_ = chosen.front();
    loadFile(lastChosenFile_);
  });
}

void MainWindow::loadFile(const QString& path) {
  bool listChanged = false;
  guarded([this, &path, &listChanged] {
    // Regular files only: a named pipe or a device could keep the window
    // waiting for its writer for good.
    FileLines file =
        readGrammarFile(QFile::encodeName(path).toStdString(), FileKinds::kRegularOnly);
    if (file.error) {
      reporter_->reportRaised(fromUtf8(*file.error));
      return;
    }
    // The lines are visited in the list's order: sorted once a run has been.
    resultModel_->loadLines(std::move(file.lines));
    listChanged = true;
    window_.listShowsFile = true;
    const LoadedRules loaded = readGrammarLines(resultModel_->heldLines(), state_);
    for (int row = 1; row <= kRuleRows; ++row) {
      const auto index = static_cast<std::size_t>(row - 1);
      const bool filled = index < loaded.rows.size();
      ruleGrid_->setCell(0, row, filled ? fromUtf8(loaded.rows[index].left) : QString());
      ruleGrid_->setCell(1, row, filled ? fromUtf8(loaded.rows[index].right) : QString());
    }
    if (loaded.error) {
      reporter_->reportError(fromUtf8(*loaded.error));
      return;
    }
    nonterminalsField_->setText(fromUtf8(state_.Nonterminals));
    terminalsField_->setText(fromUtf8(state_.Terminals));
    startSymbolField_->setText(fromUtf8(state_.StartSymbol));
  });
  // The list holds the file's lines now, whether its rules were read or not.
  if (listChanged) emit grammarChanged();
}

}  // namespace chaingen::ui
