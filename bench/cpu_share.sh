# Sourced by the window benchmarks. cpu NAME PID: the share of one core
# the process takes over 10 s, from the kernel's count of its clock ticks.
cpu() {
  local hz t0 t1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$2/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$2/stat")
  echo "$1: $(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN {printf "%.1f", (b - a) * 100 / hz / 10}') % of a core"
}
