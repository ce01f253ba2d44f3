# Run-time options of the sanitizer builds (asan-ubsan, tsan), sourced by scripts/test
# and scripts/test.d/desktop.sh. A value already in the environment wins. Programs of a
# build without sanitizers ignore them.
sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Leaks: on, with the desktop libraries' own allocations (kept until exit by design)
# left out by lsan-system-libraries.supp.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$sanitizers_dir/lsan-system-libraries.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$sanitizers_dir/ubsan-system-libraries.supp}"
# A data race ends the test with a failure; races inside uninstrumented system
# libraries are left out by tsan-system-libraries.supp.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizers_dir/tsan-system-libraries.supp}"
unset sanitizers_dir
