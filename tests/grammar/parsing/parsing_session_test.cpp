// The parsing session: each table is made once however often it is asked
// for, a stopped build is not kept, and the conflict lines it writes.
#include "grammar/parsing/parsing_session.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/grammar/parsing/parsing_test_support.h"

namespace chaingen {
namespace {

using testing::grammarOf;

// S → L=R | R, L → *R | a, R → L: SLR(1) has a shift-reduce conflict on =.
ParsingSession slrConflictSession() {
  return ParsingSession(grammarOf("SLR", "=*a", {"S=L=R", "S=R", "L=*R", "L=a", "R=L"}).workbench);
}

TEST(ParsingSession, AskingTwiceBuildsOnce) {
  ParsingSession session = slrConflictSession();
  EXPECT_EQ(&session.ll1(), &session.ll1());
  ASSERT_EQ(session.buildLr(LrKind::kSlr1), RunStatus::kOk);
  const LrParser* first = &session.lr(LrKind::kSlr1);
  ASSERT_EQ(session.buildLr(LrKind::kSlr1), RunStatus::kOk);
  EXPECT_EQ(&session.lr(LrKind::kSlr1), first);
  EXPECT_EQ(&session.prefixes(LrKind::kSlr1), &session.prefixes(LrKind::kSlr1));
  EXPECT_EQ(session.lrBuildCount(), 1);
  EXPECT_FALSE(session.built(LrKind::kLalr1));
  ASSERT_EQ(session.buildLr(LrKind::kLalr1), RunStatus::kOk);
  EXPECT_EQ(session.lrBuildCount(), 2);
  EXPECT_EQ(&session.lr(LrKind::kSlr1), first);
}

TEST(ParsingSession, StoppedBuildIsNotKept) {
  ParsingSession session = slrConflictSession();
  const std::atomic<bool> stop{true};
  RunControl stopped;
  stopped.stop = &stop;
  EXPECT_EQ(session.buildLr(LrKind::kLr1, stopped), RunStatus::kCancelled);
  EXPECT_FALSE(session.built(LrKind::kLr1));
  EXPECT_EQ(session.lrBuildCount(), 0);
  EXPECT_EQ(session.buildLr(LrKind::kLr1), RunStatus::kOk);
  EXPECT_TRUE(session.built(LrKind::kLr1));
}

TEST(ParsingSession, ConflictLinesNameTheirPlaceAndChain) {
  ParsingSession session = slrConflictSession();
  ASSERT_EQ(session.buildLr(LrKind::kSlr1), RunStatus::kOk);
  const LrTable& table = session.lr(LrKind::kSlr1).table;
  ASSERT_EQ(table.conflicts.size(), 1u);
  EXPECT_EQ(session.lrConflictLine(LrKind::kSlr1, table.conflicts[0]),
            "состояние 2, =: перенос/свёртка (shift-reduce), правила R → L; путь «L», "
            "цепочка «a»");
  // Without a lookahead (LR(0)) the place is the state alone, and a
  // conflict in the first state has the empty path.
  ParsingSession empty(grammarOf("S", "a", {"S=a", "S=#"}).workbench);
  ASSERT_EQ(empty.buildLr(LrKind::kLr0), RunStatus::kOk);
  const LrConflict& first = empty.lr(LrKind::kLr0).table.conflicts.at(0);
  EXPECT_EQ(empty.lrConflictPlace(first), "состояние 0");
  EXPECT_EQ(empty.lrConflictPath(LrKind::kLr0, first), "");
  EXPECT_EQ(empty.lrConflictLine(LrKind::kLr0, first),
            "состояние 0: перенос/свёртка (shift-reduce), правила S → #; путь «#», цепочка «#»");
}

}  // namespace
}  // namespace chaingen
