// Times a command as the system runs it: from its start to its end, the fastest of N runs,
// printed in seconds. A shell that forks itself to start each run adds several milliseconds
// of its own, more than a short command takes; posix_spawn starts the program directly.
// The command's standard output and error go to OUTPUT, made afresh for every run.
//
//   spawn_time RUNS OUTPUT COMMAND [ARGUMENT...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
  const int runs = argc > 3 ? std::atoi(argv[1]) : 0;
  if (runs < 1) {
    std::fprintf(stderr, "usage: spawn_time RUNS OUTPUT COMMAND [ARGUMENT...]\n");
    return 2;
  }
  posix_spawn_file_actions_t output;
  posix_spawn_file_actions_init(&output);
  posix_spawn_file_actions_addopen(&output, 1, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&output, 1, 2);
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[3], &output, nullptr, argv + 3, environ) != 0) {
      std::perror(argv[3]);
      return 2;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return 2;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    if (best < 0 || seconds < best) best = seconds;
  }
  std::printf("%.4f\n", best);
  return 0;
}
