#pragma once
// The card payments of an MF-e terminal, as the rest of the route sees them.
//
// UltimoIdPagamentoVFPe: the validator's identifier of the last card payment this process announced
// (TNotaFiscal::EnviarPagamento sets it); the NFC-e takes it once as the card's authorisation code and
// gives it back as 0. Valid only because a process closes one sale at a time.
//
// The card-data dialog belongs to the route's dialogs, which this library does not link: the program
// (and a test) installs the routine that shows it, and the status check calls it through here.
#include <Decimal.h>

#include <QtGlobal>
#include <functional>

qint64 UltimoIdPagamentoVFPe();
void DefinirUltimoIdPagamentoVFPe(qint64 id);

// Shows the card-data dialog for one announced payment (its RespostaPagamentoVFPe row) and the card
// amount; true when the operator confirmed it, the card row then recorded.
using TInformarCartaoVFPe = std::function<bool(qint64 RespostaPagamentoVFPeID, const plat::Decimal& Valor)>;
// Installs it; returns the previous one.
TInformarCartaoVFPe DefinirInformarCartaoVFPe(TInformarCartaoVFPe f);
// Calls the installed dialog; without one raises "Informação do cartão indisponível neste terminal.".
bool ChamarInformarCartaoVFPe(qint64 RespostaPagamentoVFPeID, const plat::Decimal& Valor);
