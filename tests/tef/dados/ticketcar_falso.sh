#!/bin/sh
# The TicketCar manager of the tests. KESTRUNOVA_TICKETCAR_PASTA is the manager's folder (TX, RX);
# it records its arguments and the request it found, then writes the scripted answer (roteiro.001,
# when there is one) and the return (roteiro.ret), each through a temporary file renamed.
set -eu
pasta=$KESTRUNOVA_TICKETCAR_PASTA
printf '%s\n' "$*" >> "$pasta/argumentos.txt"
if [ -f "$pasta/TX/INTTCS.001" ]; then
  cat "$pasta/TX/INTTCS.001" >> "$pasta/requisicoes.txt"
fi
printf -- '----\n' >> "$pasta/requisicoes.txt"
if [ -f "$pasta/roteiro.001" ]; then
  cp "$pasta/roteiro.001" "$pasta/RX/INTTCS.001.novo"
  mv "$pasta/RX/INTTCS.001.novo" "$pasta/RX/INTTCS.001"
fi
cp "$pasta/roteiro.ret" "$pasta/RX/INTTCS.RET.novo"
mv "$pasta/RX/INTTCS.RET.novo" "$pasta/RX/INTTCS.RET"
