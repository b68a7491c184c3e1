#pragma once
// Opening a table or tab sale, and the checks every screen that opens one makes first. The table map
// and the sale cancellation (which opens its table again) share them, so both open a table the same
// way and neither needs the other.
#include <QString>
#include <QVariant>

namespace plat {
class Conexao;
}

// The logged-in user's rights on the table map.
struct TDireitosMapa {
    bool mesa = false;     // b_acesso_venda_mesa
    bool comanda = false;  // b_acesso_venda_comanda
};

// Reads the logged-in user's rights; refuses (message, silent abort) when the user may sell neither at
// tables nor on tabs, or when no cash register is open (the checks of VerificacoesVenda.h).
TDireitosMapa VerificarAcessoMapa();

// Opens a sale on a table (tipo_venda "M", id_mesa the table's mes_001) or a tab ("C", comanda the tab
// number), opened by the waiter id_garcom (0 for none). No question and no message, in one transaction
// joined with the caller's; the company's sale-key lock is held from the look for an active sale to
// the insert, so two terminals never open one table or tab twice. False, with nothing written, when
// the table or tab has an active sale. id_venda receives the new key and is left as it was otherwise.
bool AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa, int id_garcom,
                int& id_venda, plat::Conexao* conexao = nullptr);

// What a touch opening records beside the sale: the logged-in user who opened it (usu_001_1), the
// people and cover counts and the waiter chosen in the opening dialog.
struct TDadosAbertura {
    int usuario = 0;
    int nro_pessoas = 1;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    int id_garcom_abertura = 0;
};
// The same opening, in the same one transaction under the same lock, with those columns.
bool AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa,
                const TDadosAbertura& dados, int& id_venda, plat::Conexao* conexao = nullptr);

QString MensagemVendaAtiva();
