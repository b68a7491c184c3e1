#pragma once
// The tables register's rules: a range of tables created in one transaction, every active table of a
// company deleted at once, and the rooms a new range may be put in.
//
// A range takes the company's key lock of `mesa` (the one ProximoCodigo draws under) before it checks
// for active tables in the range, and keeps it to the commit: two terminals saving overlapping ranges
// at once are checked one after the other, so no table number is ever created twice, and a failure at
// any insert leaves none of the range.
#include <QList>
#include <QString>

namespace plat {
class Conexao;
}

struct TFaixaMesas {
    QString nome;  // typed name; each table is named NomeMesa(nome, number)
    int inicial = 0;
    int final = 0;
    int ambiente = 0;  // the room's number (1 to 4), 0 when the company has none named
};

enum class TResultadoFaixaMesas {
    Gravada,
    NomeVazio,          // "CAMPO DESCRIÇÃO NÃO PODE SER VAZIO"
    FaixaZero,          // "FAIXA DE MESAS NÃO PODE SER 0"
    FaixaInvertida,     // "FAIXA DE MESAS INVERTIDA: A MESA FINAL É MENOR QUE A INICIAL"
    NumeroJaExiste,     // "ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO"
};

// The refusal's message; empty for Gravada.
QString MensagemFaixaMesas(TResultadoFaixaMesas r);

// The checks made before the database is read: the name, a range of 0 and an inverted range.
TResultadoFaixaMesas ConferirFaixaMesas(const TFaixaMesas& faixa);

// The name of one table: "MESA" and 12 give "MESA 12" (the name trimmed first).
QString NomeMesa(const QString& nome, int numero);

// Checks the range (above, then the company's active tables, status 4, numbered inside it, ends
// included) and creates one free table (status 4) per number, each with the next mes_001 of the
// company, the creating user and the server's time, in one transaction on `c`. A refusal writes
// nothing; a database error rolls every row back and reaches the caller.
TResultadoFaixaMesas CadastrarFaixaMesas(plat::Conexao& c, int empresa, int usuario, const TFaixaMesas& faixa);

// Deletes every active table (status 4) of the company; returns how many.
int ExcluirMesasAtivas(plat::Conexao& c, int empresa);

struct TAmbienteMesa {
    int numero = 0;  // 1 to 4: ambiente1 ... ambiente4 of the company's row
    QString descricao;
};

// The rooms the company has named, in the order of their names.
QList<TAmbienteMesa> AmbientesDaEmpresa(plat::Conexao& c, int empresa);
