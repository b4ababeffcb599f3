#!/bin/sh
# speak_voices.sh <espeak-ng> <voice list> <output directory> <stamp>
# Speaks every line of the voice list in Mandarin with a male and a female voice into
# <output directory>/m/<suffix>.wav and <output directory>/g/<suffix>.wav (22050 Hz, 16-bit
# mono), eight at a time, then touches the stamp. Runs only when the list changes.
set -eu
espeak=$1 list=$2 out=$3 stamp=$4
mkdir -p "$out/m" "$out/g"
grep -v '^#' "$list" | grep -v '^$' | while IFS='	' read -r suffix text; do
  case $suffix in *[!a-z0-9_]*|'') echo "speak_voices: bad suffix '$suffix'" >&2; exit 1 ;; esac
  printf '%s\0%s\0%s\0' m "$suffix" "$text"
  printf '%s\0%s\0%s\0' g "$suffix" "$text"
done | xargs -0 -n 3 -P 8 sh -c '
  case $1 in m) v=cmn+m3 ;; *) v=cmn+f2 ;; esac
  "$0" -v "$v" -s 150 -w "'"$out"'/$1/$2.wav" -- "$3"' "$espeak"
touch "$stamp"
