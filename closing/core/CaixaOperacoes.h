#pragma once
// What opening and closing a cash register write and check, apart from the screen that asks for it:
// each runs in one transaction on the connection given, so two terminals opening or closing at the
// same moment take turns and the loser is told why.
#include <Decimal.h>

#include <QList>
#include <QString>
#include <array>

namespace plat {
class Conexao;
}

namespace caixa {

// The company's closing rules (empresas).
struct TRegrasFechamento {
    bool permite_venda_aberta = false;     // b_permite_fechamento_caixa_venda_aberta
    bool permite_outro_usuario = false;    // b_permite_fechamento_caixa_outro_usuario
    bool permite_pag_antecipado = false;   // b_permite_fechamento_caixa_venda_pag_antecipado
    bool buscar_valores = false;           // b_buscar_valores_fechamento_caixa
    bool imprimir_detalhado = false;       // b_fechamento_imprimir_detalhado
};
TRegrasFechamento LerRegrasFechamento(plat::Conexao& c, int id_empresa);

// A sale of the company not yet concluded (status other than 0, 1, 2 and 3), on any terminal.
struct TVendaEmAberto {
    int id_venda = 0;
    QString responsavel;  // the user who created it
    QString tipo;         // "Mesa", "Balcão", "Comanda", "Delivery", "Outro"
    plat::Decimal valor;
    plat::Decimal antecipado;  // its active advance payments
};
QList<TVendaEmAberto> VendasEmAberto(plat::Conexao& c, int id_empresa);
// Its statement (parameter :emp), for the benchmark.
QString SqlVendasEmAberto();
// The refusal of a closing because of those sales, or empty when they do not block it: with any
// advance payment taken (unless the company allows that) every listed sale blocks, otherwise they
// block unless the company allows closing with open sales.
QString MensagemVendasEmAberto(const QList<TVendaEmAberto>& vendas, const TRegrasFechamento& regras);

// One row of the counted-amounts list: a payment form that moved in the register.
struct TMovimentoForma {
    plat::Decimal total_forma;     // what the cashier counted
    plat::Decimal total_forma_db;  // what was recorded
    int id_caixa = 0;
    int id_empresa = 0;
    QString desc_forma;
    int sfi_codigo = 0;
    int ID_FormaPagamento = 0;
};
// With flag_mostrar_pagamentos 1 the counted amounts start as the recorded ones; with 0 at zero.
QList<TMovimentoForma> MovimentosForma(plat::Conexao& c, int flag_mostrar_pagamentos, int id_caixa, int id_empresa);

// The counted totals of the four payment groups and of the ten card brands (payment form keys 4 to 13).
struct TTotaisContados {
    plat::Decimal dinheiro;
    plat::Decimal cartao;
    plat::Decimal cheque;
    plat::Decimal outros;
    std::array<plat::Decimal, 10> bandeiras{};
    static constexpr int PrimeiraBandeira = 4;
};
TTotaisContados SomarContados(const QList<TMovimentoForma>& linhas);
// The caixa columns of the ten brands, in the order of the card-brand keys 4 to 13.
const std::array<const char*, 10>& ColunasBandeiras();

// 0 "Manhã" from 6 to 11, 1 "Tarde" from 12 to 18 (noon counts as afternoon), 2 "Noite" otherwise.
int PeriodoDaHora(int hora);

struct TAbertura {
    int id_empresa = 0;
    int id_usuario = 0;  // who authorised it
    plat::Decimal valor_inicial;
    int periodo = 0;
    QString terminal;
    QString observacao;
};
struct TResultadoAbertura {
    int id_caixa = 0;   // 0: not opened
    QString mensagem;   // why not
};
// The register row and its opening item 1, under the company's key lock, after checking again that
// neither this terminal (any terminal, when the company shares one register) nor the user has an
// open register.
TResultadoAbertura AbrirCaixa(plat::Conexao& c, const TAbertura& a);

struct TFechamento {
    int id_caixa = 0;
    int id_empresa = 0;
    int periodo = 0;
    int id_usuario_fechamento = 0;
    TTotaisContados contados;
};
struct TResultadoFechamento {
    bool fechado = false;
    QString mensagem;  // why not
};
// Closes an open register under its item lock (no cash item lands in it meanwhile), after the
// unfinished-sales check again; a register closed meanwhile by another terminal is left alone.
TResultadoFechamento FecharCaixa(plat::Conexao& c, const TFechamento& f);

QString MensagemCaixaFechadoOutroTerminal();

// The cash printer as its mode has it (CXMODOIMPCAIXA, the settings form's "Impressão" tab): in
// "ESC/POS (Serial)" the POS printer of its printer file, set up with a port; in any other mode a
// printer queue named in CAMIMPCAIXA. Empty when it is set up so; otherwise the warning the cash
// screens give when they open (they open all the same). A printer file that cannot be read is no
// set-up.
QString AvisoImpressoraCaixa(const QString& arquivoConfig, const QString& arquivoImpressora);
// That warning in a message box, for the terminal's settings file and CONF/IMP_CAIXA.xml; nothing when
// the printer is set up.
void AvisarImpressoraCaixa(const QString& arquivoConfig);

}  // namespace caixa
