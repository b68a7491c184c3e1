#pragma once
// The table and tab map. Until its screen comes, it carries what other modules call on it: the checks
// of its construction and the opening of a table or tab sale.
#include <Modal.h>

#include <QString>
#include <QVariant>

namespace plat {
class Conexao;
}

class TfrmControleMesa : public plat::TDialogo {
    Q_OBJECT
public:
    // tipo "M" starts in table mode, any other value in tab mode. Refuses (message, silent abort)
    // when the logged-in user may sell neither at tables nor on tabs, or when no cash register is open.
    TfrmControleMesa(QWidget* sender, const QString& tipo);

    QString tipo;
    // The waiter chosen on the map; 0 for none.
    int id_garcom_selecionado = 0;

    // Opens a sale on a table (tipo_venda "M", id_mesa the table's mes_001) or a tab ("C", comanda the
    // tab number). With status 19 asks first whether to open the reserved table. Refuses with a
    // message when that table or tab has an active sale. id_venda receives the new sale's key and is
    // left as it was when nothing was opened.
    void acAberturaDeMesaExecute(QObject* Sender, const QString& tipo_venda, const QVariant& comanda,
                                 const QVariant& id_mesa, int status, int& id_venda);

    // The writing half of the opening: no question and no message, in one transaction joined with the
    // caller's. False, with nothing written, when the table or tab has an active sale. For callers that
    // must not wait on a person while their own transaction holds locks.
    bool AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa, int& id_venda,
                    plat::Conexao* conexao = nullptr);

    static QString MensagemVendaAtiva();
};
