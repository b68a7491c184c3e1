#!/usr/bin/env bash
# Fills a store folder (the argument) for the certificate picker's tests: PFX files with the store's
# password, signed by a test CA, one key for all. Listed: an ICP-Brasil company certificate whose CNPJ
# is only in its otherName, and one with the CNPJ in its CN; left out: one without a CNPJ, one whose
# serial has 14 hexadecimal digits, and a damaged file.
set -euo pipefail
dir=$1
. "$(dirname "${BASH_SOURCE[0]}")/../../../support/uma_vez_por_execucao.sh"
uma_vez_por_execucao "${BASH_SOURCE[0]}" "$dir"
mkdir -p "$dir"
cd "$dir"
senha=Senha-Seletor-1
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$trabalho/ca.key" -out "$trabalho/ca.pem" -days 7300 \
  -subj "/C=BR/O=ICP-Brasil/CN=AC SELETOR RFB v5" 2>/dev/null
openssl genrsa -out "$trabalho/chave.key" 2048 2>/dev/null
cat >"$trabalho/icp.ext" <<EXT
basicConstraints = CA:FALSE
subjectAltName = otherName:2.16.76.1.3.2;OCT:RESPONSAVEL TESTE, otherName:2.16.76.1.3.3;OCT:11222333000181
EXT
cat >"$trabalho/simples.ext" <<EXT
basicConstraints = CA:FALSE
EXT

# file, subject, serial, extensions
certificado() {
  openssl req -new -key "$trabalho/chave.key" -subj "$2" -out "$trabalho/$1.csr" 2>/dev/null
  openssl x509 -req -in "$trabalho/$1.csr" -CA "$trabalho/ca.pem" -CAkey "$trabalho/ca.key" -set_serial "$3" \
    -days 3650 -extfile "$trabalho/$4.ext" -out "$trabalho/$1.pem" 2>/dev/null
  openssl pkcs12 -export -inkey "$trabalho/chave.key" -in "$trabalho/$1.pem" -passout "pass:$senha" -out "$1.pfx"
  cp "$trabalho/$1.pem" "$1.crt"
}

certificado a-icp "/C=BR/O=ICP-Brasil/CN=EMPRESA ICP LTDA" 0x5A1B2C3D4E5F60718293 icp
certificado b-sem-cnpj "/C=BR/O=ICP-Brasil/CN=FULANO SEM CNPJ" 0x6A1B2C3D4E5F60718293 simples
certificado c-serie-curta "/C=BR/O=ICP-Brasil/CN=EMPRESA CURTA LTDA:11222333000181" 0x123456789ABCDE simples
certificado d-empresa "/C=BR/O=ICP-Brasil/CN=OUTRA EMPRESA SA:33000167000101" 0x7A1B2C3D4E5F6071829A simples
head -c 600 a-icp.pfx >e-danificado.pfx
