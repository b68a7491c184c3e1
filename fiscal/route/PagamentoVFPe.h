#pragma once
// The identifier of the last card payment this process announced to the tax authority's validator
// (through the MF-e Integrador); the NFC-e takes it as the card's authorisation code and gives it back
// as 0. Valid only because a process closes one sale at a time.
#include <QtGlobal>

qint64 UltimoIdPagamentoVFPe();
void DefinirUltimoIdPagamentoVFPe(qint64 id);
