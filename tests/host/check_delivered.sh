#!/usr/bin/env bash
# The delivered folder and its zip against a clean Windows: the zip holds exactly the folder;
# every DLL that a shipped .exe, .dll or app.so imports is shipped beside tessaly.exe or is part
# of Windows (the list given), and every DLL shipped there is imported by something. Fails naming
# the file and the DLL.
#
#   check_delivered.sh DELIVERED_FOLDER WINDOWS_SYSTEM_DLLS
set -euo pipefail
folder=$(realpath "$1")
system_list=$2
if [ ! -f "$folder/tessaly.exe" ]; then
  echo "There is no program in $folder: scripts/build-windows.sh makes it."
  exit 1
fi
mapfile -t zips < <(find "$(dirname "$folder")" -maxdepth 1 -name 'Tessaly-*-windows-x64.zip')
if [ ${#zips[@]} -ne 1 ]; then
  echo "Beside $folder there should be one Tessaly-<version>-windows-x64.zip, not ${#zips[@]}."
  exit 1
fi
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "${zips[0]}")
if ! diff -r "$unpacked/Tessaly" "$folder" >/dev/null; then
  echo "${zips[0]} does not hold what $folder holds:"
  diff -rq "$unpacked/Tessaly" "$folder" || true
  exit 1
fi
folder=$unpacked/Tessaly
lower() { tr '[:upper:]' '[:lower:]'; }
mapfile -t shipped < <(find "$folder" -maxdepth 1 -type f -iname '*.dll' -printf '%f\n' | lower | sort)
mapfile -t system < <(grep -v '^#' "$system_list" | lower | sort)
mapfile -t files < <(find "$folder" -type f \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.so' \) | sort)
in_list() {
  local item=$1
  shift
  local x
  for x in "$@"; do [ "$x" = "$item" ] && return 0; done
  return 1
}

faults=0
imported=()
for file in "${files[@]}"; do
  mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | lower)
  for dll in "${dlls[@]}"; do
    imported+=("$dll")
    if in_list "$dll" "${shipped[@]}" || in_list "$dll" "${system[@]}" || [[ $dll == api-ms-win-* ]]; then
      continue
    fi
    echo "${file#"$folder"/} imports $dll, which is neither shipped beside tessaly.exe nor part of Windows"
    faults=$((faults + 1))
  done
done
for dll in "${shipped[@]}"; do
  if ! in_list "$dll" "${imported[@]}"; then
    echo "$dll is shipped, but nothing imports it"
    faults=$((faults + 1))
  fi
done
if [ "$faults" -gt 0 ]; then exit 1; fi
echo "${zips[0]##*/}: ${#files[@]} programs and libraries, every DLL they import shipped or part of Windows"
