#!/usr/bin/env bash
# Runs a command on an X server of its own, so that its input and screenshots meet no
# other test's windows: with-own-xvfb.sh <dir> CMD...
set -u
dir=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Quiet when it starts; when it does not, what it said is the test's failure.
if ! started=$(bash "$here/private-xvfb.sh" start "$dir"); then
    echo "with-own-xvfb.sh: $started"
    exit 1
fi
bash "$here/private-xvfb.sh" exec "$dir" "$@"
status=$?
bash "$here/private-xvfb.sh" stop "$dir"
exit $status
