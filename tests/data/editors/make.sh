#!/usr/bin/env bash
# Remakes the files here from original.txt (as Create File wrote it: Windows-1252, CR LF) with
# the tools an author's editor stands for. Debian: apt-get install dos2unix.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
o=original.txt
dos2unix -q -n "$o" lf.txt
dos2unix -q -n "$o" cr.txt && unix2mac -q cr.txt
iconv -f CP1252 -t UTF-8 "$o" >utf8.txt
{ printf '\xEF\xBB\xBF'; iconv -f CP1252 -t UTF-8 "$o"; } >utf8-bom.txt
{ printf '\xFF\xFE'; iconv -f CP1252 -t UTF-16LE "$o"; } >utf16le-bom.txt
{ printf '\xFE\xFF'; iconv -f CP1252 -t UTF-16BE "$o"; } >utf16be-bom.txt
sed 's/ *\r$/\r/' "$o" >trimmed.txt
head -c -2 "$o" >no-final-newline.txt
{ cat "$o"; printf '\r\n'; } >extra-final-newline.txt
# As a code editor saves it with its usual settings: UTF-8, LF, trailing spaces trimmed.
iconv -f CP1252 -t UTF-8 "$o" | dos2unix -q | sed 's/ *$//' >utf8-lf-trimmed.txt
# As Notepad saves it as "Unicode", after trimming.
{ printf '\xFF\xFE'; sed 's/ *\r$/\r/' "$o" | iconv -f CP1252 -t UTF-16LE; } >utf16le-trimmed.txt
# Leading spaces turned into tabs: the description's indent is lost.
unexpand "$o" >tabs.txt
