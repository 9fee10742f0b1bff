// What the benchmarks share: running one side in a child process of its own,
// and writing times.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

namespace chaingen::bench {

// A side run in a forked child, so that its peak resident size
// (wait4/ru_maxrss) is that side's own. The child's result, a trivially
// copyable value, comes back through a pipe; a child that runs longer than its
// time limit is killed by an alarm.
template <class Result>
struct ChildRun {
  Result result{};
  long peakKiB = 0;
  bool finished = false;  // the child ended normally and sent its whole result
  bool timedOut = false;
};

template <class Result>
ChildRun<Result> inChild(const std::function<Result()>& work, unsigned timeoutSeconds) {
  static_assert(std::is_trivially_copyable_v<Result>);
  ChildRun<Result> run;
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    return run;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return run;
  }
  if (pid == 0) {
    close(fds[0]);
    alarm(timeoutSeconds);
    const Result result = work();
    const ssize_t written = write(fds[1], &result, sizeof result);
    _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 3);
  }
  close(fds[1]);
  Result result{};
  std::size_t got = 0;
  while (got < sizeof result) {
    const ssize_t n = read(fds[0], reinterpret_cast<char*>(&result) + got, sizeof result - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.peakKiB = usage.ru_maxrss;
  run.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  run.finished = got == sizeof result && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (run.finished) run.result = result;
  return run;
}

// "1.25 s", "3.40 ms" or "12.5 us".
inline std::string formatSeconds(double seconds) {
  char text[32];
  if (seconds >= 0.1) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-4) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  }
  return text;
}

}  // namespace chaingen::bench
