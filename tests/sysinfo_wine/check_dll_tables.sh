#!/bin/sh
# Checks Plindor.dll's export table (exactly the expected names) and that it imports only DLLs
# every Windows has, so no mingw runtime DLL has to travel with it.
# usage: check_dll_tables.sh <objdump> <Plindor.dll>
set -u
objdump=$1
dll=$2

tables=$("$objdump" -p "$dll") || exit 1

exports=$(printf '%s\n' "$tables" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
expected=$(sort <<'NAMES'
??0CPlindor@@QEAA@XZ
??4CPlindor@@QEAAAEAV0@$$QEAV0@@Z
??4CPlindor@@QEAAAEAV0@AEBV0@@Z
?nPlindor@@3HA
GetOSDisplayString
fnPlindor
get_default_proxy
get_file_version
get_host_name
get_ie_proxy
get_primary_mac_address
NAMES
)

status=0
if [ "$exports" != "$expected" ]; then
    echo "export table differs:"
    printf 'found:\n%s\nexpected:\n%s\n' "$exports" "$expected"
    status=1
fi

imports=$(printf '%s\n' "$tables" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
for name in $imports; do
    case "$name" in
        kernel32.dll|user32.dll|msvcrt.dll|ws2_32.dll|iphlpapi.dll|winhttp.dll|version.dll) ;;
        *) echo "unexpected import: $name"; status=1 ;;
    esac
done

[ $status -eq 0 ] && echo "exports and imports as expected"
exit $status
