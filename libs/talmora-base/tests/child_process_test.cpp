/*
 * Runs real programs through ChildProcess and checks their ends, their surroundings and that
 * nothing they started outlives the handle or the parent. The helpers read /proc to see state,
 * group and session from outside the class. Killed processes vanish a little later, so the tests
 * poll for the expected state up to a limit. Two tests start helper programs that end without
 * closing their own child, which an ordinary test process could not do and go on.
 */
#include "talmora/base/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace talmora::base {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The defaults are values that a field keeps if it could not be read.
struct ProcStat {
  char state = '?';
  pid_t pgrp = 0;
  pid_t session = 0;
  int tty_nr = -1;
};

// Fields of /proc/<pid>/stat after the command name; nothing when the process is
// gone.
std::optional<ProcStat> proc_stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or ")", so the last ")"
  // marks its end. In "42 (a) b) S 1 42 42 0" the rest begins at "S".
  auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(close + 2));
  ProcStat st;
  pid_t ppid = 0;
  // The fields are read by position, so the parent's pid must be taken even though it is not used.
  rest >> st.state >> ppid >> st.pgrp >> st.session >> st.tty_nr;
  return st;
}

// Gone, or a zombie nobody has reaped yet (in a container the init process may
// never reap orphans).
bool is_dead(pid_t pid) {
  auto st = proc_stat(pid);
  return !st || st->state == 'Z' || st->state == 'X';
}

std::vector<pid_t> live_group_members(pid_t pgrp) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    // Only the all-digit names in /proc are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    auto st = proc_stat(pid);
    // The process may end between listing and reading, in which case it has no stat and is left
    // out.
    if (st && st->pgrp == pgrp && !is_dead(pid)) out.push_back(pid);
  }
  return out;
}

// The live "sleep" processes of the group (sh may replace itself with its last one).
std::size_t sleeps_in(pid_t pgrp) {
  std::size_t n = 0;
  for (pid_t pid : live_group_members(pgrp)) {
    std::string comm;
    // If the process has gone by now, comm stays empty and is not counted.
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), comm);
    if (comm == "sleep") ++n;
  }
  return n;
}

// Polls every 10 ms until the condition holds or the limit passes. Returning on success keeps the
// tests quick, so the limit can be generous for a slow machine.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last try, since the condition may have come true during the final sleep.
  return pred();
}

ChildProcess start_or_fail(const ChildCommand& cmd) {
  auto child = ChildProcess::start(cmd);
  if (!child) ADD_FAILURE() << child.error().message;
  return std::move(child.value());
}

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name keep parallel runs and other tests out of this folder.
    dir_ = fs::temp_directory_path() /
           ("child-process-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ChildProcessTest, ReportsHowTheChildEnded) {
  struct Case {
    std::string script;
    ChildExit expected;
  };
  const std::vector<Case> cases = {
      {"exit 0", {0, std::nullopt}},
      {"exit 3", {3, std::nullopt}},
      {"kill -TERM $$", {std::nullopt, SIGTERM}},
  };
  for (const auto& c : cases) {
    // The three parts are the program, its arguments and the working folder; an empty folder
    // leaves the choice to the class.
    auto child = start_or_fail({"/bin/sh", {"-c", c.script}, {}});
    auto ended = child.wait();
    ASSERT_TRUE(ended.ok()) << c.script;
    EXPECT_EQ(*ended, c.expected) << c.script;
    // The answer stays available, also to the non-blocking test.
    auto again = child.try_wait();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, c.expected) << c.script;
  }
}

TEST_F(ChildProcessTest, ExitTestDoesNotBlockWhileRunningAndKillEndsTheChild) {
  auto child = start_or_fail({"/bin/sleep", {"100"}, {}});
  auto running = child.try_wait();
  ASSERT_TRUE(running.ok());
  // Success with an empty value means the child is still running, as opposed to an error.
  EXPECT_FALSE(running->has_value());
  ASSERT_TRUE(child.kill().ok());
  auto ended = child.wait();
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended->signal, SIGKILL);
}

TEST_F(ChildProcessTest, ClosingTheHandleKillsTheChildAndEverythingItStarted) {
  auto child = start_or_fail({"/bin/sh", {"-c", "sleep 100 & sleep 100"}, {}});
  pid_t group = child.pid();
  // Both sleeps must be running before the close, or the test could pass without a grandchild to
  // kill.
  ASSERT_TRUE(eventually([&] { return sleeps_in(group) == 2; }));
  // The pids are noted now, because later a dead member would no longer be listed and could not be
  // checked.
  auto members = live_group_members(group);
  child.close();
  for (pid_t pid : members) {
    EXPECT_TRUE(eventually([&] { return is_dead(pid); })) << "pid " << pid << " survived";
  }
}

TEST_F(ChildProcessTest, DestroyingTheHandleKillsTheGroupToo) {
  pid_t group = 0;
  std::vector<pid_t> members;
  {
    // The handle goes out of scope at the end of this block without a close, so its destructor has
    // to do the killing.
    auto child = start_or_fail({"/bin/sh", {"-c", "sleep 100 & sleep 100"}, {}});
    group = child.pid();
    ASSERT_TRUE(eventually([&] { return sleeps_in(group) == 2; }));
    members = live_group_members(group);
  }
  for (pid_t pid : members) EXPECT_TRUE(eventually([&] { return is_dead(pid); }));
}

TEST_F(ChildProcessTest, AChildOfAProgramThatDiesWithoutClosingIsKilled) {
  fs::path pid_file = dir_ / "child.pid";
  auto parent = start_or_fail({TALMORA_ORPHAN_PARENT, {pid_file.string()}, {}});
  auto parent_exit = parent.wait();
  ASSERT_TRUE(parent_exit.ok());
  // The helper ended normally, so the death of its child cannot come from a failed start.
  ASSERT_EQ(parent_exit->code, 0);
  std::ifstream in(pid_file);
  pid_t orphan = 0;
  in >> orphan;
  ASSERT_GT(orphan, 0);
  EXPECT_TRUE(eventually([&] { return is_dead(orphan); }));
  // Removes the process if the expectation failed, so it does not outlast the test run.
  if (!is_dead(orphan)) ::kill(orphan, SIGKILL);
}

TEST_F(ChildProcessTest, KillingTheProgramEndsWhatItsChildStartedToo) {
  // The child is a shell that starts a grandchild and waits for it; the program that
  // started the shell is then killed with SIGKILL, leaving it no step of its own.
  fs::path child_file = dir_ / "child.pid";
  fs::path grandchild_file = dir_ / "grandchild.pid";
  // The pid is written to a temporary name and then moved, so a reader never finds a half-written
  // number. "$!" is the pid of the background sleep, and the final wait keeps the shell alive.
  std::string script = "sleep 100 & echo $! > " + grandchild_file.string() + ".tmp; mv " +
                       grandchild_file.string() + ".tmp " + grandchild_file.string() + "; wait";
  auto program =
      start_or_fail({TALMORA_CRASHING_PARENT, {child_file.string(), "/bin/sh", "-c", script}, {}});
  auto read_pid = [](const fs::path& file) {
    // Stays 0 while the file does not exist, which the polling below takes as not yet written.
    pid_t pid = 0;
    std::ifstream(file) >> pid;
    return pid;
  };
  ASSERT_TRUE(
      eventually([&] { return read_pid(child_file) > 0 && read_pid(grandchild_file) > 0; }));
  pid_t child = read_pid(child_file);
  pid_t grandchild = read_pid(grandchild_file);

  ASSERT_TRUE(program.kill().ok());
  ASSERT_TRUE(program.wait().ok());
  EXPECT_TRUE(eventually([&] { return is_dead(child); })) << "the child survived";
  EXPECT_TRUE(eventually([&] { return is_dead(grandchild); })) << "the grandchild survived";
  // The child's pid serves as its group id, so this also finds members whose pid was never written
  // down.
  EXPECT_TRUE(eventually([&] { return live_group_members(child).empty(); }));
  // Leave nothing behind whatever happened above.
  ::kill(-child, SIGKILL);
}

TEST_F(ChildProcessTest, RunsDetachedFromTheTerminalWithNullStreamsAndNoInheritedFiles) {
  // Opened without O_CLOEXEC on purpose: the child must still not get it.
  int leaked = ::open(dir_.c_str(), O_RDONLY);
  ASSERT_GE(leaked, 0);
  auto child = start_or_fail({"/bin/sleep", {"100"}, {}});
  ::close(leaked);

  auto st = proc_stat(child.pid());
  ASSERT_TRUE(st.has_value());
  // Pid, group and session being equal means that the child leads a session of its own; a tty_nr
  // of 0 means no controlling terminal.
  EXPECT_EQ(st->pgrp, child.pid());
  EXPECT_EQ(st->session, child.pid());
  EXPECT_EQ(st->tty_nr, 0);

  // sleep itself opens locale files for a moment while it starts; an inherited
  // descriptor would stay.
  fs::path fds = "/proc/" + std::to_string(child.pid()) + "/fd";
  auto open_files = [&] {
    std::vector<std::string> names;
    // With an error code, a process or descriptor that vanishes during the listing does not throw.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
      names.push_back(entry.path().filename().string() + " " +
                      fs::read_symlink(entry.path(), ec).string());
    }
    // Directory order is not fixed, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> expected = {"0 /dev/null", "1 /dev/null", "2 /dev/null"};
  std::vector<std::string> seen;
  // The result is ignored on purpose: seen keeps the last listing, and the comparison below prints
  // it on failure.
  eventually([&] {
    seen = open_files();
    return seen == expected;
  });
  EXPECT_EQ(seen, expected);
}

TEST_F(ChildProcessTest, RunsInTheGivenWorkingFolder) {
  // The output file has a relative name, so it lands in the right place only if the folder was
  // changed before the shell ran.
  auto child = start_or_fail({"/bin/sh", {"-c", "pwd > where.txt"}, dir_});
  auto ended = child.wait();
  ASSERT_TRUE(ended.ok());
  ASSERT_EQ(ended->code, 0);
  std::ifstream in(dir_ / "where.txt");
  std::string where;
  std::getline(in, where);
  EXPECT_EQ(fs::path(where), dir_);
}

TEST_F(ChildProcessTest, StartFailuresAreErrorsWithTheSystemText) {
  // The file exists but has no execute permission, which gives a different error from the missing
  // one.
  std::ofstream(dir_ / "not-executable") << "#!/bin/sh\n";
  struct Case {
    ChildCommand command;
    std::string text;
  };
  // The last case has a good program and a missing folder, so the failure to enter the folder must
  // be reported by start as well.
  const std::vector<Case> cases = {
      {{dir_ / "missing", {}, {}}, "no existe el archivo o la carpeta"},
      {{dir_ / "not-executable", {}, {}}, "permiso denegado"},
      {{"/bin/true", {}, dir_ / "no-such-folder"}, "no existe el archivo o la carpeta"},
  };
  for (const auto& c : cases) {
    auto child = ChildProcess::start(c.command);
    ASSERT_FALSE(child.ok()) << c.command.program;
    EXPECT_EQ(child.error().message, c.text) << c.command.program;
  }
}

TEST_F(ChildProcessTest, MovedHandleOwnsTheChild) {
  auto first = start_or_fail({"/bin/sleep", {"100"}, {}});
  pid_t pid = first.pid();
  ChildProcess second = std::move(first);
  EXPECT_EQ(second.pid(), pid);
  // A handle that was moved from reports -1, so it can no longer name the child.
  EXPECT_EQ(first.pid(), -1);
  first.close();  // nothing to do
  // Closing the empty handle must not reach the child, which now belongs to second.
  EXPECT_FALSE(is_dead(pid));
  second.close();
  EXPECT_TRUE(eventually([&] { return is_dead(pid); }));
}

}  // namespace
}  // namespace talmora::base
