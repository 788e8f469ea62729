#!/usr/bin/env bash
# HTTPS on Windows with the TLS backend the program ships: a server on 127.0.0.1 (https_server.py)
# with a certificate for "localhost" from a test authority, which is put into the root store of
# the wine prefix, and one that nobody vouches for. The test program runs from a copy of the
# delivered folder with none of the build's DLLs on its path, so it has Qt and its plug-ins from
# there alone. Runs in the throw-away prefix of scripts/windows-tests.sh only.
#
#   https_test.sh HTTPS_TESTS_EXE DELIVERED_FOLDER
set -euo pipefail
exe=$(realpath "$1")
delivered=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${TESSALY_WINE_SESSION:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "Runs under scripts/windows-tests.sh, in a wine prefix of its own: its root store is changed."
  exit 1
fi
if [ ! -f "$delivered/tessaly.exe" ]; then
  echo "There is no program in $delivered: scripts/build-windows.sh makes it."
  exit 1
fi
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

quiet() { "$@" >/dev/null 2>&1; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout authority.key -out authority.pem -days 2 \
  -subj "/CN=Tessaly test authority" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -newkey rsa:2048 -nodes -keyout trusted.key -out trusted.csr -subj "/CN=localhost"
printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >trusted.ext
quiet openssl x509 -req -in trusted.csr -CA authority.pem -CAkey authority.key -CAcreateserial -days 2 \
  -extfile trusted.ext -out trusted.crt
cat trusted.crt trusted.key >trusted.pem
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout untrusted.key -out untrusted.crt -days 2 \
  -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost"
cat untrusted.crt untrusted.key >untrusted.pem

# The authority into the machine's root store, as a registry entry of the store: the
# certificate's serialized element under the key named by its SHA-1 thumbprint.
openssl x509 -in authority.pem -outform DER -out authority.der
python3 - authority.der authority.reg <<'PY'
import hashlib, struct, sys
der = open(sys.argv[1], "rb").read()
blob = struct.pack("<III", 32, 1, len(der)) + der  # CERT_CERT_PROP_ID
thumbprint = hashlib.sha1(der).hexdigest().upper()
data = ",".join(f"{b:02x}" for b in blob)
key = r"HKEY_LOCAL_MACHINE\Software\Microsoft\SystemCertificates\Root\Certificates" + "\\" + thumbprint
open(sys.argv[2], "w", encoding="utf-16").write(f'Windows Registry Editor Version 5.00\r\n\r\n[{key}]\r\n"Blob"=hex:{data}\r\n')
PY
wine regedit /S "$(winepath -w authority.reg)" >/dev/null 2>&1

python3 "$here/https_server.py" "$work/ports" trusted.pem untrusted.pem &
server=$!
for _ in $(seq 100); do [ -f ports ] && break; sleep 0.1; done
[ -f ports ] || { echo "The HTTPS server did not start."; exit 1; }
mapfile -t ports <ports

cp -r "$delivered" program
cp "$exe" program/
unset WINEPATH
TESSALY_TRUSTED_PORT=${ports[0]} TESSALY_UNTRUSTED_PORT=${ports[1]} \
  wine "program/$(basename "$exe")" --gtest_brief=1
