#!/bin/sh
# Runs the Windows test program under Wine with a private prefix and home inside the build folder.
# usage: run_wine_test.sh <wine loader> <state folder> <test program> <Plindor.dll> <expected DLL version>
set -u
wine=$1
state=$2
program=$3
dll=$4
version=$5

mkdir -p "$state/home"
export WINEDEBUG=-all
export HOME="$state/home"
export WINEPREFIX="$state/prefix"
# No Mono or Gecko installer prompts while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

windowsPath()
{
    printf 'Z:%s' "$1" | tr '/' '\\'
}

"$wine" "$program" "$(windowsPath "$dll")" "$(uname -n)" "$version"
status=$?

# Wait for this prefix's wine server to go, so nothing of the run outlives the test.
wineserver="$(dirname "$wine")/wineserver"
if [ -x "$wineserver" ]; then
    "$wineserver" -w
fi

exit $status
