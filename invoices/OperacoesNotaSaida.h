#pragma once
// The outgoing note's writes around the tax authority: the authorisation recorded with its stock and
// budget, the cancellation with its stock reversal, the correction letter, and the removal of a note
// still being typed. Each is one transaction; a write that finds the note already past the state it
// expects changes nothing, so two terminals (or a resend answered "duplicate") never post stock twice.
#include <Decimal.h>

#include <QString>

namespace plat {
class Conexao;
}

namespace notasaida {

// Posts the stock of the note's lines (type "E" entry or "S" exit), each in its product's sector,
// observation "Nota: " + the note id. Joins the caller's transaction.
void LancarEstoque(int id_nota, int id_empresa, const QString& movimento, int id_usuario,
                   plat::Conexao* conexao = nullptr);

// Status 11 with the key and today's dates, the stock by purpose (0 exit, 8 entry) and the budget
// closed. True when this call authorised the note; false when it was no longer being typed (nothing
// is written then).
bool AutorizaNFE(int id_nota, int id_empresa, int finalidade, int id_orcamento, const QString& chave, int id_usuario,
                 plat::Conexao* conexao = nullptr);

// Status 2 with the cancellation's key and today's date, and the stock reversed by purpose (0 entry,
// 8 exit). False (nothing written) when the note was not authorised.
bool GravarCancelamento(int id_nota, int id_empresa, int finalidade, const QString& chave_cancelamento, int id_usuario,
                        plat::Conexao* conexao = nullptr);

// The correction letter's sequence and text.
void GravarCartaCorrecao(int id_nota, int id_empresa, int sequencia, const QString& texto,
                         plat::Conexao* conexao = nullptr);

// Removes the note's instalments, lines, referenced documents and header, when it is still being
// typed; false (nothing removed) otherwise.
bool ExcluirNota(int id_nota, int id_empresa, plat::Conexao* conexao = nullptr);

// A 44-digit access key; a 52-character event id (event type, key and sequence, all digits).
bool ChaveValida(const QString& chave);
bool IdEventoValido(const QString& id);

}  // namespace notasaida
