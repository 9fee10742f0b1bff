/*
 * Serves the list from one of two stores, a run's `ChainList` or a vector of strings, with
 * `holdsChains_` telling which one is live. Reads go to the live store and make text a row at a
 * time, while adding or removing a string first turns held chains into strings. Replacing the
 * whole content is told to views as a reset, a single edit as a row change.
 */
#include "ui/common/result_list_model.h"

#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <utility>

namespace chaingen::ui {

namespace {
// A list this long takes milliseconds to give back to the system.
constexpr std::size_t kReleasedAside = std::size_t{1} << 20;

// Frees a run's chains on a pool thread when they are many, so the window
// shows the next run's list without waiting for the last one to be freed.
void release(ChainList chains) {
  if (chains.size() < kReleasedAside) return;
  auto held = std::make_shared<ChainList>(std::move(chains));
  QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}
}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

ResultListModel::~ResultListModel() = default;

int ResultListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invalid root index has children, and a row has none.
  return parent.isValid() ? 0 : count();
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  return QString::fromStdString(at(index.row()));
}

// The view's keyboard search asks for the next string that starts with the
// typed text. Searching the UTF-8 strings directly keeps that quick however
// many chains the list holds.
QModelIndexList ResultListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                       int hits, Qt::MatchFlags flags) const {
  const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
  // The direct search covers prefix matches on the shown text, starting from a row of this model;
  // any other request goes to Qt's general search.
  if (role != Qt::DisplayRole || kind != Qt::MatchStartsWith ||
      value.userType() != QMetaType::QString || !start.isValid() || start.model() != this ||
      hits == 0)
    return QAbstractListModel::match(start, role, value, hits, flags);

  const bool caseSensitive = flags.testFlag(Qt::MatchCaseSensitive);
  const QString wanted = value.toString();
  const std::string wantedBytes = wanted.toStdString();
  const int total = count();
  QModelIndexList found;
  std::string text;
  const int from = start.row();
  const int passes = flags.testFlag(Qt::MatchWrap) ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // With 10 rows and a start at row 7, the first pass covers rows 7 to 9 and the wrapped one
    // rows 0 to 6, so no row is tested twice.
    const int begin = pass == 0 ? from : 0;
    const int end = pass == 0 ? total : from;
    for (int row = begin; row < end; ++row) {
      text.clear();
      if (holdsChains_)
        chains_.appendTo(static_cast<std::size_t>(row), text);
      else
        text = lines_[static_cast<std::size_t>(row)];
      // Equal UTF-8 bytes mean equal text, so a case-sensitive prefix needs no decoding; ignoring
      // case needs Unicode rules, hence the `QString`.
      const bool hit = caseSensitive
                           ? text.starts_with(wantedBytes)
                           : QString::fromStdString(text).startsWith(wanted, Qt::CaseInsensitive);
      if (hit) {
        found.append(index(row));
        // A negative `hits` asks for all matches, so it must not stop the search.
        if (hits > 0 && found.size() >= hits) return found;
      }
    }
  }
  return found;
}

void ResultListModel::clear() {
  beginResetModel();
  chains_ = ChainList();
  lines_.clear();
  holdsChains_ = false;
  endResetModel();
}

void ResultListModel::add(std::string text) {
  takeChainsAsLines();
  auto place = lines_.end();
  // An equal string goes after those already held: adding "b" to "a", "b", "c" gives row 2.
  if (sorted_) place = std::upper_bound(lines_.begin(), lines_.end(), text);
  const int row = static_cast<int>(place - lines_.begin());
  beginInsertRows(QModelIndex(), row, row);
  lines_.insert(place, std::move(text));
  endInsertRows();
}

int ResultListModel::count() const {
  return static_cast<int>(holdsChains_ ? chains_.size() : lines_.size());
}

std::string ResultListModel::at(int index) const {
  if (index < 0 || index >= count()) return {};
  const auto row = static_cast<std::size_t>(index);
  return holdsChains_ ? chains_.at(row) : lines_[row];
}

void ResultListModel::removeAt(int index) {
  if (index < 0 || index >= count()) return;
  // Comes after the index check, so an index out of range leaves the run's chains held and
  // `chains()` non-null.
  takeChainsAsLines();
  beginRemoveRows(QModelIndex(), index, index);
  lines_.erase(lines_.begin() + index);
  endRemoveRows();
}

void ResultListModel::setSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  if (!sorted_ || holdsChains_) return;  // chains come sorted
  // Strings already in order need no reset, which would cost a view its selection and current row.
  if (std::is_sorted(lines_.begin(), lines_.end())) return;
  beginResetModel();
  std::stable_sort(lines_.begin(), lines_.end());
  endResetModel();
}

void ResultListModel::loadLines(std::vector<std::string> lines) {
  beginResetModel();
  chains_ = ChainList();
  holdsChains_ = false;
  lines_ = std::move(lines);
  if (sorted_) std::stable_sort(lines_.begin(), lines_.end());
  endResetModel();
}

void ResultListModel::setChains(ChainList chains) {
  beginResetModel();
  lines_.clear();
  // `clear` keeps the vector's capacity; this asks for a loaded file's memory back.
  lines_.shrink_to_fit();
  ChainList last = std::exchange(chains_, std::move(chains));
  holdsChains_ = true;
  endResetModel();
  release(std::move(last));
}

std::vector<std::string> ResultListModel::lines() const {
  if (!holdsChains_) return lines_;
  return chains_.toVector();
}

// Sends no model signal, since rows keep their number, order and text and only the storage
// changes. From here on `chains()` gives null.
void ResultListModel::takeChainsAsLines() {
  if (!holdsChains_) return;
  lines_ = chains_.toVector();
  chains_ = ChainList();
  holdsChains_ = false;
}

}  // namespace chaingen::ui
