#!/bin/sh
# Adds IVR Desk to the desktop's application menu for the current user, pointing at this
# unpacked folder. Run it again after moving the folder; nothing outside the user's own
# ~/.local/share is touched.
set -eu

# The folder's path exactly, whatever bytes its name holds (a trailing newline too, which a
# command substitution alone would drop).
here=$(dirname -- "$0"; echo x)
here=$(cd -P -- "${here%??}" && pwd -P && echo x)
here=${here%??}

# A desktop entry is UTF-8 text whose values cannot hold control characters other than those
# with an escape (newline, tab, carriage return).
if ! printf '%s' "$here" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
    printf '%s' "$here" | LC_ALL=C tr -d '\n\t\r' | LC_ALL=C grep -q '[[:cntrl:]]'; then
    echo "The path of this folder cannot be written into a desktop entry (it is not UTF-8 text" \
        "or holds control characters); move the folder and run this again." >&2
    exit 1
fi

# The escapes of a string value: a backslash, newline, tab and carriage return.
string_value() {
    printf '%s' "$1" | sed -z -e 's/\\/\\\\/g' -e 's/\n/\\n/g' -e 's/\t/\\t/g' -e 's/\r/\\r/g'
}
# One argument of Exec: quoted, with what the quotes do not protect escaped, "%" doubled for the
# field codes, and then written as a string value.
exec_argument() {
    string_value "\"$(printf '%s' "$1" | sed -z -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')\""
}

exec_line="Exec=$(exec_argument "$here/ivrdesk")"
icon_line="Icon=$(string_value "$here/ivrdesk.svg")"

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
entry="$applications/ivrdesk.desktop"
# Written beside the old entry and put in its place only when whole.
new=$(mktemp "$applications/.ivrdesk.desktop.XXXXXX")
trap 'rm -f "$new"' EXIT
while IFS= read -r line || [ -n "$line" ]; do
    case $line in
    Exec=*) printf '%s\n' "$exec_line" ;;
    Icon=*) printf '%s\n' "$icon_line" ;;
    *) printf '%s\n' "$line" ;;
    esac
done <"$here/ivrdesk.desktop" >"$new"
chmod 644 "$new"
mv -f "$new" "$entry"
trap - EXIT
echo "Added $entry"
