/*
 * Counts the process's threads through the task directory in Linux's /proc.
 */
#include "testbench/Threads.h"

#include <dirent.h>

int otherThreads() {
  // Starting at -1 leaves out the main thread; it is also the result when the directory cannot be
  // opened.
  int n = -1;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}
