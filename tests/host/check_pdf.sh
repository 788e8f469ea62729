#!/usr/bin/env bash
# The booking confirmation that the Windows program wrote (windows_document_test.cpp), read on
# Linux with poppler-utils: Public Sans is embedded and the text comes out.
#
#   check_pdf.sh PDF
set -euo pipefail
pdf=$1
fonts=$(pdffonts "$pdf")
text=$(pdftotext -enc UTF-8 "$pdf" - | tr -s '[:space:]' ' ')
faults=0
# The names the font engine of Windows gives the faces.
for face in PublicSansRegular PublicSansBold; do
  if ! awk -v face="$face" 'index($1, face) && $(NF-4) == "yes" { found = 1 } END { exit !found }' <<<"$fonts"; then
    echo "$face is not embedded in $pdf:"
    echo "$fonts"
    faults=$((faults + 1))
  fi
done
for words in "BOOKING CONFIRMATION" "Crystal Hall" "Dąbrowski" "Balance due before the event" "Hall manager"; do
  if [[ $text != *"$words"* ]]; then
    echo "\"$words\" is not in the text of $pdf: $text"
    faults=$((faults + 1))
  fi
done
[ "$faults" -eq 0 ] && echo "$pdf: Public Sans embedded, the text extracts"
[ "$faults" -eq 0 ]
