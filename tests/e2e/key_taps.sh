# key_taps.sh -- sourced by the key-script tests: `tap FRAME CODE` writes a key (a DirectInput scan
# code) going down at FRAME and up two frames later, as a quick press.
tap() { printf 'frame %d: down %d\nframe %d: up %d\n' "$1" "$2" $(($1 + 2)) "$2"; }
