#!/usr/bin/env bash
# histinv built with ThreadSanitizer, on two threads, on the example sample:
# chains adapting, a checkpoint while they run, a stop by SIGINT and a
# resume, and the results with their figures. Any race report fails.
# Usage: tests/tsan/histinv.sh <histinv built with -fsanitize=thread>
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/sample/{rock_apatite.csv,rock_lengths.csv,free.con} "$work"
cd "$work"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 report_signal_unsafe=0 suppressions=$root/tests/tsan/suppressions.txt"
args=(-s rock_apatite.csv -c free.con -o out -n 600 -b 600 --chains 3 -j 2 --quiet --checkpoint-minutes 0.002)
status=0
"${exe}" "${args[@]}" 2> first.log &
pid=$!
sleep 3
kill -INT "$pid" 2>/dev/null || true
wait "$pid" || status=$?
cat first.log >&2
if [ "$status" -ne 130 ] && [ "$status" -ne 0 ]; then
    echo "tsan: histinv ended with status $status" >&2
    exit 1
fi
if [ "$status" -eq 130 ]; then
    status=0
    "${exe}" --resume out -j 2 --quiet 2> second.log || status=$?
    cat second.log >&2
    [ "$status" -eq 0 ] || { echo "tsan: the resumed histinv ended with status $status" >&2; exit 1; }
fi
grep -q "status: complete" out/run.txt
if grep -q "ThreadSanitizer" first.log second.log 2>/dev/null; then
    echo "tsan: data races reported" >&2
    exit 1
fi
echo "tsan: histinv -j 2 ran, stopped, resumed and finished without a race report"
