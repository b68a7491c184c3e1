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
    // The folder of the other published lists of the base tables, each with a header line: the fiscal
    // codes (cfop.csv, cst_icms.csv, csosn_icms.csv, cst_pis_cofins.csv for both the PIS and the COFINS
    // CSTs, cst_ipi.csv, origem_mercadoria.csv, regime_tributario.csv: "code;text"), the countries
    // (paises_bacen.csv: "code;name"), the states (estados.csv: "est_001;est_003;pai_001") and the
    // cities (cidades.csv: "cid_001;cid_002;cid_003;est_003", the state by its two letters). Empty
    // leaves these lists out of the run.
    QString pastaListas;
    QString chaveValidador;  // the MF-e validator access key every company gets (empty: none is given)
    QString chaveRequisicaoPos;  // the request key of the first POS terminal

    // The program's own seed lists, without the settings' keys.
    static TDadosAtualizacao ListasDoPrograma();
    // The program's own seed lists and the keys of the installation's settings (EDMFECHAVEVALIDADOR,
    // a protected setting, and EDMFECHAVEREQUISICAOPOS, with the example keys as their defaults).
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
    // When set and it gives a text, the change needs the user's consent first: the text is asked as a
    // Yes/No question outside any transaction. On No the check is left out, the run goes on, and
    // `recusa` is one of the run's warnings.
    std::function<QString(plat::Conexao&)> pergunta = {};
    QString recusa = {};
};

// The checks of a run, in order.
QList<TAtualizacaoBanco> AtualizacoesBanco(const TDadosAtualizacao& dados);

// The checks that write the published lists into the base tables (banks, NCM, fiscal codes,
// countries, states, cities), the rows a table lacks and nothing else: the updater's own, which the
// first set-up of a new database runs too.
QList<TAtualizacaoBanco> SementesBanco(const TDadosAtualizacao& dados);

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
// terminal out is waited for up to the limit. A check's question goes to `perguntar` (true on Yes);
// without one it is answered No.
TResultadoAtualizacao AtualizarBanco(plat::Conexao& c, const QList<TAtualizacaoBanco>& atualizacoes,
                                     std::chrono::milliseconds esperaOutroTerminal = std::chrono::seconds(2),
                                     const std::function<bool(const QString&)>& perguntar = {});

// The seed lists, read as "key;text" lines after the header; an unreadable file throws plat::Erro.
QList<QPair<QString, QString>> LerListaSemente(const QString& arquivo);
// A seed list of `campos` fields a line after the header, each trimmed; the last field keeps any
// further ";". A line with fewer fields or an empty first one throws plat::Erro, as an unreadable
// file does.
QList<QStringList> LerTabelaSemente(const QString& arquivo, int campos);
