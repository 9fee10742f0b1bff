// The window's result list: the chains of the last run, or the lines of the
// last grammar file loaded.
//
// It behaves as a list box's item list: it can be emptied, take a string,
// tell its count, give and delete the string at an index, and load a file's
// lines. Unsorted, a string goes to the end; once sorted mode is switched on
// (a run does that, and it stays on) every string goes to its sorted place,
// so a file loaded afterwards is held and visited in sorted line order. The
// order is that of the UTF-8 bytes, which is code point order, the same order
// the chains of a run come in.
//
// A run's `ChainList` is held as it is; its texts are made only for the rows
// a view asks for, so millions of chains cost no item each.
#pragma once

#include <QAbstractListModel>
#include <span>
#include <string>
#include <vector>

#include "grammar/generation/chain_list.h"

namespace chaingen::ui {

class ResultListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ResultListModel(QObject* parent = nullptr);
  ~ResultListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                        Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                              Qt::MatchWrap)) const override;

  void clear();
  void add(std::string text);
  int count() const;
  std::string at(int index) const;
  void removeAt(int index);

  bool isSorted() const { return sorted_; }
  // Sorts the strings already held when switched on.
  void setSorted(bool sorted);

  // Empties the list and adds the lines one by one.
  void loadLines(std::vector<std::string> lines);
  // Takes a run's chains, which are already in sorted order.
  void setChains(ChainList chains);

  // The run's chains while the list holds them unchanged; null once it holds
  // a file's lines or has been edited.
  const ChainList* chains() const { return holdsChains_ ? &chains_ : nullptr; }

  // Every string, in list order.
  std::vector<std::string> lines() const;
  // The same without a copy, once the list holds strings rather than a
  // run's chains (after `loadLines`, `add` or `removeAt`); empty otherwise.
  std::span<const std::string> heldLines() const {
    return holdsChains_ ? std::span<const std::string>() : std::span<const std::string>(lines_);
  }

 private:
  // Turns held chains into plain strings before an edit.
  void takeChainsAsLines();

  ChainList chains_;
  std::vector<std::string> lines_;
  bool holdsChains_ = false;
  bool sorted_ = false;
};

}  // namespace chaingen::ui
