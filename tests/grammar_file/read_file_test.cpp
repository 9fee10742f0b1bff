// Reading grammar files from disk: whole files through to the loaded grammar,
// and the files that cannot be read.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "grammar_file/grammar_file.h"
#include "test_support.h"
#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::Expected;
using test::printable;

using test::TempDir;

struct FileCase {
  std::string name;
  std::string bytes;
  Expected expected;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << printable(c.bytes); }

std::vector<FileCase> cases() {
  const Expected sample = test::sampleGrammar();
  return {
      {"SampleCrLf", "VN=SA\r\nVT=ab\r\nS0=S\r\nS=aA\r\nS=bS\r\nA=aA\r\nA=a\r\n", sample},
      {"SampleLf", "VN=SA\nVT=ab\nS0=S\nS=aA\nS=bS\nA=aA\nA=a", sample},
      {"SampleLoneCr", "VN=SA\rVT=ab\rS0=S\rS=aA\rS=bS\rA=aA\rA=a\r", sample},
      {"SampleShuffled", "A=aA\r\nS0=S\r\nS=aA\r\nVT=ab\r\nS=bS\r\nVN=SA\r\nA=a\r\n",
       Expected().vn("SA").vt("ab").s0("S").rules(
           {{"A", "aA"}, {"S", "aA"}, {"S", "bS"}, {"A", "a"}})},
      {"SampleWithByteOrderMark",
       "\xEF\xBB\xBFVN=SA\r\nVT=ab\r\nS0=S\r\nS=aA\r\nS=bS\r\nA=aA\r\nA=a\r\n", sample},
      {"ByteOrderMarkBeforeRule", "\xEF\xBB\xBFS=a\r\n", Expected().rules({{"S", "a"}})},
      {"EmptyFile", "", Expected()},
      // A terminator at the end adds no empty line, so no bad rule line.
      {"FinalTerminatorAddsNoLine", "VN=SA\r\nS=aA\r\n", Expected().vn("SA").rules({{"S", "aA"}})},
      {"LfThenCrGivesEmptyLine", "VN=SA\n\rS=aA\n", Expected().vn("SA").stopsAtBadLine()},
      {"NulInTheMiddle", "VN=SA\r\nS=aA\r\nS=b\0S\r\nA=a\r\nVT=xy\r\n"s,
       Expected().vn("SA").rules({{"S", "aA"}, {"S", "b"}})},
      {"Windows1251Cyrillic",
       "VN=\xD1\xC0\r\nVT=\xE0\xE1\r\nS0=\xD1\r\n\xD1=\xE0\xC0\r\n\xC0=\xE1\r\n",
       Expected().vn("СА").vt("аб").s0("С").rules({{"С", "аА"}, {"А", "б"}})},
      {"Utf8Cyrillic", "VN=СА\r\nVT=аб\r\nS0=С\r\nС=аА\r\n",
       Expected().vn("СА").vt("аб").s0("С").rules({{"С", "аА"}})},
      {"HalfLoadedAfterBadLine", "VN=SA\r\nS=aA\r\nS=bS\r\nSaA\r\nA=a\r\nVT=xy\r\n",
       Expected().vn("SA").rules({{"S", "aA"}, {"S", "bS"}}).stopsAtBadLine()},
  };
}

class ReadFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ReadFileTest, LoadsGrammar) {
  const TempDir dir;
  const FileLines file = readGrammarFile(dir.write("grammar.txt", GetParam().bytes));
  ASSERT_EQ(file.error.value_or("(no error)"), "(no error)");
  GrammarState state = test::oldState();
  const LoadedRules loaded = readGrammarLines(file.lines, state);
  test::expectLoaded(loaded, state, GetParam().expected);

  // Straight from the file, as the command line loads it: the same grammar.
  GrammarState direct = test::oldState();
  const LoadedRules loadedDirectly =
      loadGrammarFile(dir.write("again.txt", GetParam().bytes), direct);
  test::expectLoaded(loadedDirectly, direct, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFileTest, testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.name; });

// A file that cannot be read gives a message and no lines.
struct FailureCase {
  std::string name;
  // Prepares the file in the test's directory and returns the path to pass.
  std::function<std::string(const TempDir&)> prepare;
  std::function<std::string(const std::string& path)> message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::string cannotOpen(const std::string& path) { return "Cannot open file " + path; }
std::string tooLarge(const std::string& path) {
  return "Файл слишком велик для грамматики: " + path;
}

// A sparse file of `size` bytes: cheap however large it is.
std::string sparseFile(const TempDir& dir, std::uintmax_t size) {
  const std::string path = dir.write("large.txt", "VN=SA\n");
  fs::resize_file(path, size);
  return path;
}

class ReadFileFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ReadFileFailureTest, GivesMessage) {
  const TempDir dir;
  const std::string path = GetParam().prepare(dir);
  const FileLines file = readGrammarFile(path);
  EXPECT_EQ(file.error.value_or("(no error)"), GetParam().message(path));
  EXPECT_TRUE(file.lines.empty()) << printable(file.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileFailureTest,
    testing::Values(
        FailureCase{"Missing",
                    [](const TempDir& dir) { return (dir.path() / "missing.txt").string(); },
                    cannotOpen},
        FailureCase{"Directory", [](const TempDir& dir) { return dir.path().string(); },
                    cannotOpen},
        // The name appears as it was given, not made absolute.
        FailureCase{"MissingRelativePath",
                    [](const TempDir&) { return "no-such-dir/grammar.txt"s; }, cannotOpen},
        FailureCase{"EmptyName", [](const TempDir&) { return ""s; }, cannotOpen},
        FailureCase{"OneByteTooLarge",
                    [](const TempDir& dir) { return sparseFile(dir, kMaxGrammarFileBytes + 1); },
                    tooLarge},
        FailureCase{
            "FarTooLarge",
            [](const TempDir& dir) { return sparseFile(dir, (std::uintmax_t{1} << 32) + 1); },
            tooLarge},
        // A device without an end is cut off at the limit instead of hanging.
        FailureCase{"EndlessDevice", [](const TempDir&) { return "/dev/zero"s; }, tooLarge}),
    [](const auto& row) { return row.param.name; });

TEST(ReadFile, LargestAllowedFileIsRead) {
  const TempDir dir;
  const FileLines file = readGrammarFile(sparseFile(dir, kMaxGrammarFileBytes));
  EXPECT_EQ(file.error.value_or("(no error)"), "(no error)");
  // The zeros that fill the rest of the file end the text after the first line.
  EXPECT_EQ(printable(file.lines), printable(std::vector<std::string>{"VN=SA"}));
}

// 22 rule lines after a VN line: the grid keeps 20 and names the first
// dropped line (the 22nd of the file, the 21st rule); every rule line is kept
// when all are asked for, in Windows-1251 too.
TEST(ReadFile, RuleLinesPastTheGrid) {
  std::string text = "VN=S\xC0\n";  // "VN=SА" in Windows-1251
  for (int i = 0; i < 20; ++i) text += "S=a\n";
  text += "\xC0=b\nS=c\n";
  const TempDir dir;
  const std::string path = dir.write("long.txt", text);

  GrammarState grid;
  const LoadedRules kept = loadGrammarFile(path, grid);
  EXPECT_EQ(kept.rows.size(), static_cast<std::size_t>(kRuleRows));
  ASSERT_TRUE(kept.firstDropped.has_value());
  EXPECT_EQ(kept.firstDropped->line, 22u);
  EXPECT_EQ(kept.firstDropped->text, "А=b");

  GrammarState all;
  const LoadedRules every = loadGrammarFile(path, all, FileKinds::kAny, RuleRows::kAll);
  EXPECT_FALSE(every.error.has_value());
  EXPECT_FALSE(every.firstDropped.has_value());
  ASSERT_EQ(every.rows.size(), 22u);
  EXPECT_EQ(every.rows[20].left, "А");
  EXPECT_EQ(every.rows[21].right, "c");
  EXPECT_EQ(all.Nonterminals, "SА");

  // Twenty rule lines drop nothing.
  std::string twentyRules;
  for (int i = 0; i < 20; ++i) twentyRules += "S=a\n";
  GrammarState twenty;
  EXPECT_FALSE(loadGrammarFile(dir.write("twenty.txt", twentyRules), twenty).firstDropped);
}

TEST(ReadFile, NamedPipeWithoutWriterReadsAsEmpty) {
  // Opening such a pipe must not wait for a writer that never comes.
  const TempDir dir;
  const std::string path = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const FileLines file = readGrammarFile(path);
  EXPECT_EQ(file.error.value_or("(no error)"), "(no error)");
  EXPECT_TRUE(file.lines.empty());
}

// Asked for regular files only, every other kind is refused before it is
// read, so nothing can wait on a writer.
struct KindCase {
  std::string name;
  std::function<std::string(const TempDir&)> prepare;
  std::function<std::string(const std::string& path)> message;  // empty: the file is read
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

std::string notRegular(const std::string& path) {
  return "Грамматику можно загрузить только из обычного файла: " + path;
}

std::string namedPipe(const TempDir& dir) {
  const std::string path = (dir.path() / "pipe").string();
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return path;
}

class RegularOnlyTest : public testing::TestWithParam<KindCase> {};

TEST_P(RegularOnlyTest, RefusesEverythingElse) {
  const TempDir dir;
  const std::string path = GetParam().prepare(dir);
  const std::string expected = GetParam().message ? GetParam().message(path) : "(no error)";
  const FileLines file = readGrammarFile(path, FileKinds::kRegularOnly);
  EXPECT_EQ(file.error.value_or("(no error)"), expected);
  GrammarState state = test::oldState();
  const LoadedRules loaded = loadGrammarFile(path, state, FileKinds::kRegularOnly);
  EXPECT_EQ(loaded.error.value_or("(no error)"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RegularOnlyTest,
    testing::Values(
        KindCase{"RegularFileIsRead",
                 [](const TempDir& dir) { return dir.write("grammar.txt", "VN=SA\n"); }, nullptr},
        KindCase{"NamedPipe", namedPipe, notRegular},
        KindCase{"EndlessDevice", [](const TempDir&) { return "/dev/zero"s; }, notRegular},
        KindCase{"EmptyDevice", [](const TempDir&) { return "/dev/null"s; }, notRegular},
        KindCase{"Directory", [](const TempDir& dir) { return dir.path().string(); }, cannotOpen},
        KindCase{"Missing",
                 [](const TempDir& dir) { return (dir.path() / "missing.txt").string(); },
                 cannotOpen}),
    [](const auto& row) { return row.param.name; });

// How a check run as an unprivileged user ended.
enum class Unprivileged { kPassed, kFailed, kCannotRun };

// Runs `check` without root's right to read every file: as is for another
// user, and in a child that drops to "nobody" when the test runs as root.
Unprivileged asUnprivilegedUser(const std::function<Unprivileged()>& check) {
  if (::geteuid() != 0) return check();
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return Unprivileged::kCannotRun;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return Unprivileged::kCannotRun;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      ::_exit(static_cast<int>(Unprivileged::kCannotRun));
    }
    ::_exit(static_cast<int>(check()));
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Unprivileged::kFailed;
  return static_cast<Unprivileged>(WEXITSTATUS(status));
}

TEST(ReadFile, NoReadPermission) {
  const TempDir dir;
  // Others may reach the files, and read the one that is not locked.
  fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  const std::string readable = dir.write("readable.txt", "VN=SA\n");
  fs::permissions(readable, fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
  const std::string locked = dir.write("locked.txt", "VN=SA\n");
  fs::permissions(locked, fs::perms::none);

  const Unprivileged result = asUnprivilegedUser([&] {
    // The readable file shows that the user reaches the directory at all.
    if (readGrammarFile(readable).lines != std::vector<std::string>{"VN=SA"}) {
      return Unprivileged::kCannotRun;
    }
    const FileLines file = readGrammarFile(locked);
    if (file.error == "Cannot open file " + locked && file.lines.empty()) {
      return Unprivileged::kPassed;
    }
    std::fprintf(stderr, "error %s, %zu lines\n", file.error.value_or("(no error)").c_str(),
                 file.lines.size());
    return Unprivileged::kFailed;
  });
  if (result == Unprivileged::kCannotRun) {
    GTEST_SKIP() << "no unprivileged user can reach the test's directory";
  }
  EXPECT_EQ(result, Unprivileged::kPassed);
}

}  // namespace
}  // namespace chaingen
