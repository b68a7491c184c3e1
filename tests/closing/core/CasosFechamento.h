#pragma once
// The closing's table of payment mixes, shared by the closing service's tests (which close each mix
// through TServicoFechamento::Confirmar, without a widget) and the closing screen's (which key the
// mixes a screen can take without a dialog and confirm them): the shop's rows, the sale, the rows a
// closing leaves, the fiscal generators, and the cases with the rows each must leave.
#include "GeradoresFiscais.h"
#include "ServicoFechamento.h"

#include <BancoTeste.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace casosfechamento {

// The shop: a bar and a kitchen, a beer and a portion, a customer, cash, a card and "A receber",
// table 3. (The closing screen's tests add more rows of their own beside these.)
inline const char* const kLoja =
    "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 8);"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'BAR'), (2, 1, 'COZINHA');"
    "insert into materiais (emp_001, mat_001, mat_003, id_setor) values (1, 1, 'CERVEJA', 1), (1, 2, 'PORCAO', 2);"
    "insert into clientes (emp_001, cli_001, cli_002, saldo_atual, limite_credito, b_limite_fiado, sit_001, "
    "id_situacao_spc) values (1, 5, 'MARIA', 0, 0, false, 4, 1);"
    "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
    "(1, 3, 'DINHEIRO', 1, false, 0, null, 4), (1, 5, 'MASTER', 3, false, 0, null, 4), "
    "(1, 14, 'A RECEBER', 10, true, 30, 77, 4);";

// Sale 1 of `tipo` ("M" on table 3, "B" at the counter, "D" a delivery): a beer of 30,00 and a portion
// of 50,00 (and a cancelled line), with an advance payment of 30,00 in cash on register `caixa` when
// asked; every closing, cash item, receivable and stock movement before it gone.
inline QString VendaDeTeste(const QString& tipo, bool antecipado, int caixa)
{
    QString sql = QStringLiteral(
        "delete from movimentocontacliente; delete from creceber; delete from movimentoestoque; delete from trocogarcom; "
        "delete from caixaitem; delete from encerravendaitem; delete from encerravenda; "
        "delete from venda_pag_antecipado; delete from vendaitem; delete from venda; "
        "update clientes set saldo_atual = 0;"
        "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1, cpf_cliente, "
        "nome_cliente) values (1, 1, '%1', %2, 8, 80.00, 101, '2027-02-10 12:00', 'CPF ANTIGO', 'NOME ANTIGO');"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001, "
        "data_hora_lancamento) values (1, 1, 1, 2, 1, 50.00, 50.00, 4, 2, localtimestamp), "
        "(1, 1, 2, 1, 1, 30.00, 30.00, 4, 2, localtimestamp), (1, 1, 3, 1, 1, 9.00, 9.00, 2, 2, localtimestamp);")
                      .arg(tipo, tipo == QLatin1String("M") ? QStringLiteral("11") : QStringLiteral("null"));
    if (antecipado)
        sql += QStringLiteral(
                   "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, "
                   "id_venda, antecipado) values (1, %1, 1, 'E', 'V', 30.00, 3, 1, true);"
                   "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao, id_caixa, "
                   "id_caixaitem) values (1, 1, 3, 30.00, 4, %1, 1);")
                   .arg(caixa);
    return sql;
}

// What a closing leaves, without the moments it was written at: the sale, its lines, the closing and
// its lines, the cash items, the receivables, the stock movements, the customer's account.
inline QString LinhasDoFechamento(testsupport::BancoTeste& banco)
{
    const char* const partes[] = {
        "select string_agg(concat_ws(':', sit_001, ven_009, ven_015, ven_008, ven_007, coalesce(numero_cupom, 0), "
        "cpf_cliente, nome_cliente, coalesce(cli_001, 0), valor_couvert_m), ',') from venda",
        "select string_agg(concat_ws(':', ite_001, coalesce(ite_012, '-')), ',' order by ite_001) from vendaitem",
        "select string_agg(concat_ws(':', enc_003, for_001, sit_001, enc_006, enc_007, ven_cpfconsum), ',') "
        "from encerravenda",
        "select string_agg(concat_ws(':', ite_001, ite_003, id_formapgto, troco_dinheiro), ',' order by ite_001) "
        "from encerravendaitem",
        "select string_agg(concat_ws(':', item, tipo_movimento, classificacao, valor, id_formapgto, "
        "coalesce(item_encerravenda, 0), id_encerravenda is not null, antecipado), ',' order by item) from caixaitem",
        "select string_agg(concat_ws(':', id_cliente, id_conta, valor_nota, valor, documento, "
        "data_vencimento - current_date), ',' order by id_creceber) from creceber",
        "select string_agg(concat_ws(':', id_material, id_vendaitem), ',' order by id_movimentoestoque) "
        "from movimentoestoque",
        "select count(*)::text from movimentocontacliente",
        "select string_agg(saldo_atual::text, ',' order by cli_001) from clientes where cli_001 = 5",
    };
    QStringList r;
    for (const char* sql : partes)
        r << banco.valor(QString::fromUtf8(sql));
    return r.join(QStringLiteral(" # "));
}

// The fiscal generators of these tests: the NFC-e succeeds (writing nothing back) or refuses; no
// CF-e or ECF on this terminal.
struct GeradoresTeste : fechamento::IGeradoresFiscais {
    bool recusar = false;
    int autorizacoes = 0;

    struct NFCe : fechamento::IGerarNFCe {
        GeradoresTeste& g;
        explicit NFCe(GeradoresTeste& g_) : g(g_) {}
        bool Autorizar(int, int, bool) override
        {
            ++g.autorizacoes;
            if (!g.recusar)
                return true;
            codigoRet = 704;
            mensagem = QStringLiteral("Rejeicao: teste");
            return false;
        }
    };

    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return std::make_unique<NFCe>(*this); }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return nullptr; }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return nullptr; }
};

// A payment line as the cashier keys it: form 3 is cash, 5 a card, 14 "A receber".
struct Pagamento {
    int forma;
    const char* valor;
    bool dinheiro = false;
    bool antecipado = false;
    bool fiado = false;
};

struct CasoMistura {
    const char* nome;
    const char* tipo;  // the sale's type: "M" table, "B" counter, "D" delivery
    QString rota;
    bool recusar;      // the NFC-e is refused
    bool antecipado;   // the sale has an advance payment of 30,00 (the first line)
    QList<Pagamento> linhas;
    fechamento::TDesfecho desfecho;
    const char* mensagem;  // the box shown on the way, or null
    bool pelaTela;         // also closed through the closing screen
    // The records committed before the completion, under the sale's closing lock (two transactions).
    bool duasTransacoes;
    QString esperado;  // the rows left; empty: those before the closing
};

// The closing of sale 1 as each mix and each variant of the road leaves it.
inline QList<CasoMistura> CasosMistura()
{
    using fechamento::TDesfecho;
    const QString fechadaTroco = QStringLiteral(
        " # 1:S,2:S,3:- # 80.00:3:1:0.00:0.00:CPF ANTIGO # 1:80.00:3:20.00 # 1:E:V:80.00:3:1:t:f #  # 1:2,2:1 # 0 # 0.00");
    return {
        {"mesa, dinheiro com troco", "M", QStringLiteral("IMP"), false, false, {{3, "100.00", true}}, TDesfecho::Fechado,
         nullptr, true, false, QStringLiteral("1:80.00:0:0.00:0.00:1:CPF ANTIGO:NOME ANTIGO:0:0.00") + fechadaTroco},
        {"balcão, dinheiro com troco", "B", QStringLiteral("IMP"), false, false, {{3, "100.00", true}}, TDesfecho::Fechado,
         nullptr, false, false, QStringLiteral("1:80.00:0:0.00:0.00:1:CPF ANTIGO:NOME ANTIGO:0:0.00") + fechadaTroco},
        {"delivery, dinheiro com troco", "D", QStringLiteral("IMP"), false, false, {{3, "100.00", true}}, TDesfecho::Fechado,
         nullptr, false, true, QStringLiteral("1:80.00:0:0.00:0.00:1:CPF ANTIGO:NOME ANTIGO:0:0.00") + fechadaTroco},
        {"mesa, dinheiro e cartão na NFC-e", "M", QStringLiteral("NFCE"), false, false, {{3, "50.00", true}, {5, "30.00"}},
         TDesfecho::Fechado, nullptr, true, true,
         QStringLiteral("1:80.00:0:0.00:0.00:0:CPF ANTIGO:NOME ANTIGO:0:0.00 # 1:S,2:S,3:- # 80.00:3:1:0.00:0.00:CPF "
                        "ANTIGO # 1:50.00:3:0.00,2:30.00:5:0.00 # 1:E:V:50.00:3:1:t:f,2:E:V:30.00:5:2:t:f #  # 1:2,2:1 # "
                        "0 # 0.00")},
        {"mesa, antecipado e dinheiro", "M", QStringLiteral("IMP"), false, true, {{3, "30.00", true, true}, {3, "50.00", true}},
         TDesfecho::Fechado, nullptr, true, false,
         QStringLiteral("1:80.00:0:0.00:0.00:1:CPF ANTIGO:NOME ANTIGO:0:0.00 # 1:S,2:S,3:- # 80.00:3:1:0.00:0.00:CPF "
                        "ANTIGO # 1:30.00:3:0.00,2:50.00:3:0.00 # 1:E:V:30.00:3:1:t:t,2:E:V:50.00:3:2:t:f #  # 1:2,2:1 # "
                        "0 # 0.00")},
        {"mesa, rota fiscal que falha é compensada", "M", QStringLiteral("NFCE"), true, false, {{3, "80.00", true}},
         TDesfecho::NaoEmitido, "Código erro NFCe: 704\r\nRejeicao: teste", true, true, QString()},
        {"delivery, rota fiscal que falha é compensada", "D", QStringLiteral("NFCE"), true, false, {{3, "80.00", true}},
         TDesfecho::NaoEmitido, "Código erro NFCe: 704\r\nRejeicao: teste", false, true, QString()},
    };
}

}  // namespace casosfechamento
