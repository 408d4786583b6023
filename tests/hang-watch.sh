#!/usr/bin/env bash
# Ends a test's JVM that is still running when its time is nearly up, after writing what
# each of its threads was doing (Java stacks from jcmd, native stacks from gdb), so a hang
# in CI names where it hung instead of ending in ctest's bare timeout.
#   hang-watch.sh <pid> <seconds> <dump file>
set -u
pid=$1 seconds=$2 dump=$3
for _ in $(seq "$seconds"); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 1
done
kill -0 "$pid" 2>/dev/null || exit 0
{
    echo "== still running after $seconds s: Java threads"
    timeout 60 jcmd "$pid" Thread.print 2>&1
    echo "== native threads"
    timeout 120 gdb -p "$pid" -batch -nx -ex 'set pagination off' -ex 'thread apply all bt 25' 2>&1 |
        grep -v '^\[New LWP\|^warning:'
} >"$dump"
kill -9 "$pid" 2>/dev/null
echo "HANG: the JVM was still running after $seconds s and was ended (all stacks: $dump)"
# The threads that usually explain it: the test's, AWT's event thread, and native threads
# inside this project's libraries.
perl -e '
    local $/ = "";
    my ($java, $native) = split /^== native threads\n/m, join("", <STDIN>), 2;
    for (split /\n(?=")/, $java // "") {
        next unless /^"(main|AWT-EventQueue[^"]*|melotrax[^"]*)"/;
        my @l = split /\n/; print join("\n", @l[0 .. ($#l < 14 ? $#l : 14)]), "\n--\n";
    }
    my $n = 0;
    for (split /\n(?=Thread \d+ )/, $native // "") {
        next unless /lib(Sonelle|Ripwell|Discwright|Cinelet|Pagelet)|platform::/ && $n++ < 4;
        my @l = split /\n/; print join("\n", @l[0 .. ($#l < 12 ? $#l : 12)]), "\n--\n";
    }' <"$dump" | cut -c 1-300
