#pragma once
// Outgoing notes that repeat the number of another note of their series in the company, as older
// databases hold them (two terminals that typed a note at once both saved the number proposed to
// them). The index that keeps the number unique needs them apart, and only a number the authority
// cannot hold may change: a note it authorised or cancelled keeps its number, and so does one sent
// without an answer, which it may have authorised. Of each repeated number one note keeps it (the
// authorised one; else the one sent; else the first typed) and the others take the next free numbers
// of the series, after its highest (the numbers below may have been voided). A note sent and refused
// may change too when another note of its number is authorised: the authority refuses a second note
// of a number it has authorised.
#include <QDate>
#include <QList>
#include <QString>

namespace plat {
class Conexao;
}

struct TNotaSaidaRepetida {
    int id = 0;
    int empresa = 0;
    int serie = 0;
    int numero = 0;
    QDate emissao;
    int situacao = 0;
    QString chave;         // the authorisation key
    bool enviada = false;  // the key's numeric code was drawn: a send was tried
    int novoNumero = 0;    // the number it is to take; 0 when it keeps its own
};

struct TNumerosRepetidos {
    // Every note of a repeated number, by company, series, number and id.
    QList<TNotaSaidaRepetida> notas;
    // A number that two or more notes must keep (authorised, cancelled or sent without an answer):
    // the program cannot tell them apart, and renumbers nothing.
    bool impasse = false;

    bool vazio() const { return notas.isEmpty(); }
    // One line a note: company, number, series, date of issue, status, key and what becomes of it.
    QString lista() const;
};

// The repeated numbers and what renumbering would give each note; reads only.
TNumerosRepetidos NumerosRepetidosNotaSaida(plat::Conexao& c);

// Gives the notes their new numbers, and the company's note counter the highest number of its series
// when the series is the one new notes take. Runs in the caller's transaction.
void RenumerarNotasSaida(plat::Conexao& c, const TNumerosRepetidos& r);
