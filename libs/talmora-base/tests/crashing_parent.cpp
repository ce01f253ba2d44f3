// Test helper: starts the command given after the first argument as a child bound to
// this program, writes the child's pid to the file named by the first argument, then
// waits to be killed.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "talmora/base/child_process.hpp"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::vector<std::string> args(argv + 3, argv + argc);
  auto child = talmora::base::ChildProcess::start({argv[2], args, {}});
  if (!child) return 3;
  std::string pid_file = argv[1];
  {
    std::ofstream out(pid_file + ".tmp");
    out << child->pid() << "\n";
  }
  std::rename((pid_file + ".tmp").c_str(), pid_file.c_str());
  for (;;) ::pause();
}
