#!/bin/sh
# Runs xvfb-run with the rest of the words. xvfb-run makes its authority file in TMPDIR and hands
# its name to the display server unquoted, so a TMPDIR with a blank in its name keeps the server
# from starting: the file is then made in /tmp instead (the program run keeps its TMPDIR).
xvfb_run=$1
shift
case ${TMPDIR-} in
  *" "* | *"	"*)
    auth=$(TMPDIR=/tmp mktemp /tmp/zorvek_xauth_XXXXXX) || exit 1
    "$xvfb_run" -f "$auth" "$@"
    rc=$?
    rm -f "$auth"
    exit $rc
    ;;
esac
exec "$xvfb_run" "$@"
