// Test helper: starts `sleep 100` as a child bound to this program, writes the
// child's pid to the file named by the first argument, then ends abruptly without
// closing the child, as a crash would.

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "talmora/base/child_process.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto child = talmora::base::ChildProcess::start({"/bin/sleep", {"100"}, {}});
  if (!child) return 3;
  {
    std::ofstream out(std::string(argv[1]) + ".tmp");
    out << child->pid() << "\n";
  }
  std::rename((std::string(argv[1]) + ".tmp").c_str(), argv[1]);
  ::_exit(0);
}
