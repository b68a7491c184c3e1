#!/usr/bin/env bash
# Makes the tests' certificates in the folder given (never committed): a test CA and, signed by it,
# RSA-2048 company certificates in a modern (AES) and a legacy (RC2-40/3DES) PFX, ICP-Brasil ones
# whose identification is only in the otherNames (2.16.76.1.3.3 company, 2.16.76.1.3.1 person), one
# valid until 2035 and one that ended in 1999 (UTCTime years), a foreign CA and a damaged PFX.
set -euo pipefail
dir=$1
# Under ./test.sh the files are made once for the run and copied here.
. "$(dirname "${BASH_SOURCE[0]}")/../../../../support/uma_vez_por_execucao.sh"
uma_vez_por_execucao "${BASH_SOURCE[0]}" "$dir"
cd "$dir"
senha=Senha-Teste-1

openssl req -x509 -newkey rsa:2048 -nodes -keyout outra-ca.key -out outra-ca.pem -days 3650 \
  -subj "/C=BR/O=Outra/CN=AC ESTRANHA" 2>/dev/null

mkdir -p ca/novos
: >ca/index.txt
echo 1000 >ca/serial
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
[ empresa ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation, keyEncipherment
[ icp_empresa ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation, keyEncipherment
subjectAltName = otherName:2.16.76.1.3.4;OCT:01011980529982247250000000000000000000000000000, otherName:2.16.76.1.3.2;OCT:RESPONSAVEL TESTE, otherName:2.16.76.1.3.3;OCT:11222333000181, otherName:2.16.76.1.3.7;OCT:000000000000
[ icp_pessoa ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation, keyEncipherment
subjectAltName = otherName:2.16.76.1.3.1;OCT:01011980529982247250000000000000000000000000000, otherName:2.16.76.1.3.6;OCT:000000000000, otherName:2.16.76.1.3.5;OCT:0000000000000000000
CNF

# The root is valid from 1990, so that the expired certificate can be checked at a date of its own.
openssl req -new -newkey rsa:2048 -nodes -keyout ca.key -out ca.csr -subj "/C=BR/O=ICP-Brasil/CN=AC TESTE RFB v5" 2>/dev/null
openssl ca -batch -config ca.cnf -selfsign -keyfile ca.key -extensions raiz -startdate 19900101000000Z \
  -enddate 20491231235959Z -in ca.csr -out ca.pem -notext 2>/dev/null

# name, subject, extensions, start, end
certificado() {
  openssl req -new -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
  openssl ca -batch -config ca.cnf -extensions "$3" -startdate "$4" -enddate "$5" -in "$1.csr" -out "$1.pem" -notext 2>/dev/null
  openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -certfile ca.pem -passout "pass:$senha" -out "$1.pfx"
}

certificado empresa "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181" empresa 20240101000000Z 20351231235959Z
openssl pkcs12 -export -legacy -inkey empresa.key -in empresa.pem -certfile ca.pem -passout "pass:$senha" -out empresa-legacy.pfx
certificado icp-empresa "/C=BR/O=ICP-Brasil/CN=EMPRESA ICP LTDA" icp_empresa 20240101000000Z 20351231235959Z
certificado icp-pessoa "/C=BR/O=ICP-Brasil/CN=FULANO DE TAL" icp_pessoa 20240101000000Z 20351231235959Z
certificado vencido "/C=BR/O=ICP-Brasil/CN=EMPRESA VENCIDA LTDA:11222333000181" empresa 980101000000Z 991231235959Z
head -c 700 empresa.pfx >danificado.pfx
