#pragma once
// The bills that mobile devices ask for (venda.imprimir_prefechamento_mobile on a pre-closed sale),
// printed by the terminals that print kitchen orders. Each request is printed once, however many
// terminals print: a run claims the requests in one short transaction that only one terminal wins,
// prints after it has committed, and gives a request back (asked again) when its bill did not print.
//
// The claim is recorded on the sale (the terminal, the moment, and a token), as the kitchen dispatch
// records its claims: the run holds a session lock keyed by the token until each claimed bill is
// settled, so a claim whose lock nobody holds (its terminal crashed, or lost its connection) is taken
// back by the next run of any terminal and its bill printed then.
#include <QList>
#include <QString>

#include <exception>
#include <functional>

namespace plat {
class Conexao;
}

struct TTerminalPrefechamento {
    plat::Conexao* conexao = nullptr;
    int empresa = 0;
    QString terminal;  // this computer's name, recorded with the claim
    // Prints one claimed bill; false (after its own message) or an exception when it did not print.
    std::function<bool(int id_venda)> imprimir;
    // A bill that threw: told once the request is asked again.
    std::function<void(int id_venda, const std::exception& erro)> aoFalhar;
    // Runs once the requests are claimed, before anything is printed (tests run another terminal here).
    std::function<void()> aposReservar;
};

// The questions of every run (every 15 seconds on each printing terminal): the sales of the company
// whose bill is asked for, and the claims of the company's bills (to take back the stale ones).
QString SqlPrefechamentosPedidos();
QString SqlReservasPrefechamento();

// One run; returns the sales whose bill printed. Database errors go on to the caller; a claim left
// unsettled by them is taken back by the next run.
QList<int> DespacharPrefechamentosMobile(const TTerminalPrefechamento& terminal);
