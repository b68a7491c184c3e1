#!/usr/bin/env bash
# Fills a store folder (second argument) from the tests' certificates (first argument): two PFX with
# the store's password (one AES, one legacy RC2), one with another password, one holding a
# certificate only, and a PEM file, which is no store entry.
set -euo pipefail
certs=$1
store=$2
senha=Senha-Teste-1
mkdir -p "$store"
cp "$certs/icp-empresa.pfx" "$store/a-empresa.pfx"
openssl pkcs12 -export -legacy -inkey "$certs/icp-pessoa.key" -in "$certs/icp-pessoa.pem" -passout "pass:$senha" \
  -out "$store/b-pessoa.P12"
openssl pkcs12 -export -inkey "$certs/vencido.key" -in "$certs/vencido.pem" -passout pass:Outra-Senha \
  -out "$store/c-outra-senha.pfx"
openssl pkcs12 -export -nokeys -in "$certs/empresa.pem" -passout "pass:$senha" -out "$store/d-sem-chave.pfx"
cp "$certs/empresa.pem" "$store/e-empresa.pem"
