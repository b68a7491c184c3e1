#!/usr/bin/env bash
# Makes the certificates of the loopback HTTPS server's tests in the folder given (never committed):
# a test CA; signed by it, the server's certificate for 127.0.0.1, localhost and sefaz.teste, the
# company's client certificate (valid until 2035) and an expired one (ended in 1999), both as PFX;
# and a foreign CA that trusts neither.
set -euo pipefail
dir=$1
# Under ./test.sh the files are made once for the run and copied here.
. "$(dirname "${BASH_SOURCE[0]}")/uma_vez_por_execucao.sh"
uma_vez_por_execucao "${BASH_SOURCE[0]}" "$dir"
cd "$dir"
senha=Senha-Teste-1

openssl req -x509 -newkey rsa:2048 -nodes -keyout outra-ca.key -out outra-ca.pem -days 3650 \
  -subj "/C=BR/O=Outra/CN=AC ESTRANHA" 2>/dev/null

mkdir -p ca/novos
: >ca/index.txt
echo 2000 >ca/serial
cat >ca.cnf <<CNF
[ ca ]
default_ca = teste
[ teste ]
dir = ca
database = ca/index.txt
new_certs_dir = ca/novos
serial = ca/serial
certificate = ca.pem
private_key = ca.key
default_md = sha256
policy = livre
unique_subject = no
copy_extensions = none
[ livre ]
countryName = optional
organizationName = optional
commonName = supplied
[ raiz ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
[ servidor ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost, DNS:sefaz.teste
[ cliente ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
CNF

openssl req -new -newkey rsa:2048 -nodes -keyout ca.key -out ca.csr -subj "/C=BR/O=ICP-Brasil/CN=AC TESTE HTTPS" 2>/dev/null
openssl ca -batch -config ca.cnf -selfsign -keyfile ca.key -extensions raiz -startdate 19900101000000Z \
  -enddate 20491231235959Z -in ca.csr -out ca.pem -notext 2>/dev/null

# name, subject, extensions, start, end
certificado() {
  openssl req -new -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
  openssl ca -batch -config ca.cnf -extensions "$3" -startdate "$4" -enddate "$5" -in "$1.csr" -out "$1.pem" -notext 2>/dev/null
}

certificado servidor "/C=BR/O=SEFAZ TESTE/CN=127.0.0.1" servidor 20240101000000Z 20451231235959Z
certificado cliente "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181" cliente 20240101000000Z 20351231235959Z
certificado vencido "/C=BR/O=ICP-Brasil/CN=EMPRESA VENCIDA LTDA:11222333000181" cliente 980101000000Z 991231235959Z
for nome in cliente vencido; do
  openssl pkcs12 -export -inkey "$nome.key" -in "$nome.pem" -certfile ca.pem -passout "pass:$senha" -out "$nome.pfx"
done
