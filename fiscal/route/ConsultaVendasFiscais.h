#pragma once
// The two lists of the fiscal utilities, without widgets: the fiscal sales of a period (with the
// state of each NFC-e issued in contingency) and the non-fiscal sales of the open cash register. The
// filters are fixed fragments of SQL; whatever the operator typed goes in as a parameter.
#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace plat {
class Conexao;
}

enum class TSituacaoFiltro { Todas, Emitidas, Canceladas, Contingencia };
enum class TTipoVendaFiltro { Todos, Mesa, Delivery, Balcao, Comanda, PDV };
enum class TTipoFiscalFiltro { SAT, NFCe, ECF, MFE };

struct TFiltroVendasFiscais {
    QDate data1, data2;  // both days included
    QString cliente;     // contained in the customer's name (case-sensitive)
    QString cupom;       // digits; empty for any
    TSituacaoFiltro situacao = TSituacaoFiltro::Todas;
    TTipoVendaFiltro tipoVenda = TTipoVendaFiltro::Todos;
    TTipoFiscalFiltro tipoFiscal = TTipoFiscalFiltro::SAT;
    int id_empresa = 0;
};

// status_envio_sefaz.
enum TStatusEnvioSefaz {
    seNenhum = 0, seNaoSeAplica = 1, seEnviada = 2, seNaoEnviada = 3, sePrazoVencido = 4, seCancelada = 5
};
QString TextoStatusEnvio(int status);

struct TVendaFiscal {
    int id_venda = 0;
    int id_empresa = 0;
    QDateTime emissao;
    int nro_cupom = 0;
    plat::Decimal valor;
    bool sat_cancelado = false;
    QString tipo_venda;
    QString nome_cliente;
    QString chave_acesso;
    QString chave_cancelamento;
    QString ven_024;
    int situacao_caixa = 0;
    QString tipofiscal;
    int status_envio_sefaz = seNenhum;
    bool nfce_contingencia = false;
    bool nfce_contingencia_enviada = false;
};

// The query's text for that filter, with the parameters data1, data2 and id_empresa (and cupom and
// cliente when those are typed).
QString SQLVendasFiscais(const TFiltroVendasFiscais& f);
QList<TVendaFiscal> ConsultarVendasFiscais(plat::Conexao& c, const TFiltroVendasFiscais& f);

enum class TSituacaoReimpressao { Todas, Emitidas, Canceladas };

struct TVendaReimpressao {
    int id_venda = 0;
    int id_empresa = 0;
    QDateTime emissao;
    int numero_cupom = 0;
    plat::Decimal valor;
    bool venda_cancelada = false;
    QString tipo_venda;
    QString nome_cliente;
    QString ven_024;
    QString usu_002;
    int situacao_caixa = 0;
    QString tipofiscal;
    QString descricao_mesa_comanda;
};

// The sales of the cash register with no fiscal key.
QList<TVendaReimpressao> ConsultarVendasReimpressao(plat::Conexao& c, int id_caixa, int id_empresa,
                                                    TSituacaoReimpressao situacao, TTipoVendaFiltro tipoVenda);

// The right a supervisor needs to cancel a sale of that type (upper-cased); empty for a type none
// may cancel.
QString PermissaoCancelamento(const QString& tipo_venda);

// Where the SAT operations filed a CF-e of that type ("SAT" or "MFE"), emission and key:
// CFeVenda/<yyyy>/<MM>/CFe<key>.xml or MFE/MFEVenda/<yyyy>/<MM>/CFe<key>.xml under the program folder.
QString ArquivoCFe(const QString& tipofiscal, const QDate& emissao, const QString& chave);
