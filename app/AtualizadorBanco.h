#pragma once
// The schema updater: brings an older shop database to the schema of db/schema. Every change is a
// check (a probe of the catalogue and its statements) run in a transaction of its own, so a check is
// applied whole or not at all and a run can be repeated at any time; only one terminal runs it at a
// time.
#include "EsquemaBanco.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>

namespace plat {
class Conexao;
}

// What a run needs from outside the database: the schema it brings the database to, the seed lists
// and the installation's two MF-e keys.
struct TDadosAtualizacao {
    QStringList arquivosEsquema = ArquivosEsquemaBanco();
    QString arquivoBancos;   // "cod_banco;banco_descricao" with a header line
    QString arquivoNcm;      // "ncm_codigo;ncm_descricao" with a header line
    QString chaveValidador;  // the MF-e validator access key every company gets
    QString chaveRequisicaoPos;  // the request key of the first POS terminal

    // The program's own seed lists and the keys of the installation's settings (EDMFECHAVEVALIDADOR,
    // EDMFECHAVEREQUISICAOPOS, with the example keys as their defaults).
    static TDadosAtualizacao DaInstalacao();
};

// One check: its name in messages, whether it must be applied (run inside its transaction) and the
// change itself.
struct TAtualizacaoBanco {
    QString nome;
    std::function<bool(plat::Conexao&)> deveAplicar;
    std::function<void(plat::Conexao&)> aplicar;
    // When set and it gives a text, this server cannot take the change (an extension it does not
    // have): the check is left out, the run goes on, and the text is one of the run's warnings.
    std::function<QString(plat::Conexao&)> impedimento = {};
};

// The checks of a run, in order.
QList<TAtualizacaoBanco> AtualizacoesBanco(const TDadosAtualizacao& dados);

struct TResultadoAtualizacao {
    bool concluida = false;
    bool outroTerminal = false;  // another terminal holds the run: nothing was run
    int quantidade = 0;          // checks applied (and committed)
    int contasSemBanco = 0;      // bank accounts that still need a bank
    QString erro;                // the check that failed with the database's message
    // The check failed for want of a right: the connection's role (the program's login role) may not
    // change the schema, which only its owner may.
    bool semPrivilegio = false;
    QString papelConexao;        // who ran the check
    QString papelDono;           // the database's owner, who can
    QStringList avisos;          // checks this server could not take, each told once
    // The message the run ends with.
    QString mensagem() const;
};

// Runs the checks in order, each in a transaction of its own with a short wait for its table locks;
// the first failure rolls its check back and ends the run. The session lock that keeps a second
// terminal out is waited for up to the limit.
TResultadoAtualizacao AtualizarBanco(plat::Conexao& c, const QList<TAtualizacaoBanco>& atualizacoes,
                                     std::chrono::milliseconds esperaOutroTerminal = std::chrono::seconds(2));

// The seed lists, read as "key;text" lines after the header; an unreadable file throws plat::Erro.
QList<QPair<QString, QString>> LerListaSemente(const QString& arquivo);
