// The closing of a sale without a screen: its rules, then the road of "Confirma" (Confirmar) and its
// steps: the records of the closing in one transaction, the fiscal issue after it, then the
// completion in a transaction of its own, or the compensation.
#include "ServicoFechamento.h"

#include "Estoque.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Formatos.h>
#include <Mensagens.h>
#include <PontoPausa.h>
#include <Relogio.h>
#include <Sql.h>

#include <QScopeGuard>

#include <algorithm>

using plat::Decimal;

namespace fechamento {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// PostgreSQL's SQLSTATE for a deadlock, which the server breaks by undoing one side. Confirmar and
// ConcluiFechamento compare with it to tell an attempt worth running again from an error that must
// go up.
const QString kDeadlock = QStringLiteral("40P01");

void atencao(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(kAtencao, texto, icone);
}

QVariant dinheiro(const Decimal& d)
{
    // Amounts go to the database in whole cents, so that later comparisons with the screen's sums,
    // themselves rounded to 2 places, do not fail on a stray fraction.
    return QVariant::fromValue(d.arredondado(2));
}

// The first column of the first row; 0 when none.
int inteiro(plat::Conexao* c, const QString& sql, const QVariantMap& parametros)
{
    // 0 stands both for a value of 0 and for no row at all. A caller that must know whether the
    // row exists selects a constant instead: DesfazGravados selects 1 and takes anything else as
    // not found.
    plat::Consulta q(c);
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    return q.vazia() ? 0 : plat::VariantInteiro(q.valor(0));
}

}  // namespace

const QString kVendaAlteradaFechamento = QStringLiteral(
    "A venda foi alterada em outro terminal. Confira os itens e valores e confirme novamente.");
const QString kFechandoEmOutroTerminal = QStringLiteral(
    "Esta venda está sendo fechada em outro terminal. Aguarde o fim desse fechamento e confirme novamente.");
const QString kPerguntaContasAtraso =
    QStringLiteral("O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ");
const QString kPerguntaContasAtrasoDelivery =
    QStringLiteral("Cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ");

// Runs on the connection it is given, so the statement belongs to the transaction the caller has
// open there and goes away with it.
int ExecutarFechamento(plat::Conexao* c, const QString& sql, const QVariantMap& parametros)
{
    plat::Consulta q(c);
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    return q.executar();
}

TFormaFiado FormaPagamentoFiado(plat::Conexao* c, int id_formapgto)
{
    // A form that is not found for this company leaves the defaults of f, and null columns come as
    // false or 0, so the callers need no null test of their own.
    TFormaFiado f;
    plat::Consulta q(c);
    q.definirSQL(QStringLiteral("select coalesce(b_fiado, false) as b_fiado, coalesce(dias, 0) as dias, "
                                "coalesce(sfi_codigo, 0) as sfi_codigo, for_002 from formapgto "
                                "where for_001 = :forma and emp_001 = :emp"));
    q.parametro(QStringLiteral("forma"), id_formapgto);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (!q.vazia()) {
        f.b_fiado = q.logico(QStringLiteral("b_fiado"));
        f.dias = q.inteiro(QStringLiteral("dias"));
        f.sfi_codigo = q.inteiro(QStringLiteral("sfi_codigo"));
        f.for_002 = q.texto(QStringLiteral("for_002"));
    }
    return f;
}

// Tells whether a line becomes a receivable of its own though it is not marked as on account: its
// form is a store-credit one with a code from 2 to 10. Code 1 or 11 gives false, and so does an
// advance line. VerificaFiado uses the answer for the credit check and GravaFechamento for the
// insert, so both must go on asking this one function, or a receivable could be written that the
// credit check never counted.
bool ReceberAParte(const TParcelaPagamento& p, const TFormaFiado& f)
{
    return !p.fiado && !p.antecipado && f.b_fiado && f.sfi_codigo >= 2 && f.sfi_codigo <= 10;
}

bool LerVendaMesa(TVendaMesa& v, int emp, int id_venda, plat::Conexao* conexao)
{
    // Reads the header part only: the items of the sale are not loaded by this call.
    return venda::LerVenda(v, emp, id_venda, venda::Cabecalho, conexao);
}

// ---------------------------------------------------------------------------------------------------
// The rules

TTrocoFechamento VerificaPagamentos(const TVendaMesa& v, const QList<TParcelaPagamento>& linhas, bool troco_todas_formas)
{
    // A refusal is a text with line -1. Confirmar looks at the text, not at the line, to decide
    // whether to stop.
    auto recusa = [](const char* texto) { return TTrocoFechamento{-1, QString::fromUtf8(texto)}; };
    // The difference is rounded to cents before the test: 0.01 short is refused, while 0.004 short
    // rounds to 0 and passes.
    if ((v.total_pago - v.valor_total_venda).arredondado(2) < Decimal::deMantissa(-1, 3))
        return recusa("O valor recebido é inferior ao valor da venda!");
    // Paid exactly: no line has to give change, so the form of the payments does not matter.
    if (v.valor_troco <= Decimal())
        return {};
    // The first cash line is the candidate, and later cash lines are not looked at in this loop.
    // -1 goes on meaning that no line was found yet.
    int candidato = -1;
    for (int i = 0; i < linhas.size() && candidato < 0; ++i)
        if (linhas.at(i).dinheiro)
            candidato = i;
    if (candidato < 0 && !troco_todas_formas)
        return recusa("O valor recebido é superior ao valor da venda!");
    // One line has to give the whole change, amounts of two cash lines are not added up. With
    // change of 15.00 a cash line of 10.00 is refused, unless change is allowed on every form, in
    // which case the search starts over below; a cash line of exactly 15.00 is accepted.
    if (candidato >= 0 && linhas.at(candidato).valor < v.valor_troco) {
        if (!troco_todas_formas)
            return recusa("Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!");
        candidato = -1;
    }
    if (candidato < 0) {
        // Here the line must be greater than the change, not equal to it, so something of the
        // payment is left after the change is taken off. With change of 5.00 a line of 5.00 is
        // passed over and one of 5.01 is taken.
        for (int i = 0; i < linhas.size() && candidato < 0; ++i)
            if (linhas.at(i).valor > v.valor_troco)
                candidato = i;
        if (candidato < 0)
            return recusa("Não é possivel devolver troco em nenhuma forma de pagamento informada!");
    }
    return {candidato, QString()};
}

// Gives the refusal for the state of the customer's record, or an empty text when the sale may go
// on. A customer that is not found reads as 0 and is let through here.
QString RecusaCadastroCliente(plat::Conexao* c, int id_cliente)
{
    const int spc = inteiro(plat::Conexao::ouPrincipal(c), QStringLiteral("select coalesce(id_situacao_spc, 0) from clientes where cli_001=:cli and emp_001=:emp"),
                            {{QStringLiteral("cli"), id_cliente}, {QStringLiteral("emp"), Projeto.iEmp}});
    // The position in the array is the state's code, and the two null entries only keep the others
    // in place. The range test below must stay ahead of the lookup: it keeps codes outside 2 to 5
    // from reaching a null entry or the space past the end.
    const char* const recusas[] = {nullptr, nullptr, "em observação", "inativo", "no SPC", "Bloqueado"};
    if (spc < 2 || spc > 5)
        return QString();
    return QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está %1!").arg(QString::fromUtf8(recusas[spc]));
}

bool ClienteEmAtraso(plat::Conexao* c, int id_cliente)
{
    // The due date is compared with the current time and not with the current day, so an open
    // receivable stored as due today at 00:00 already counts as overdue.
    plat::Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select exists (select 1 from creceber where id_cliente = :cli and id_empresa = :emp "
                                "and id_situacao = 4 and data_vencimento < localtimestamp) as atraso"));
    q.parametro(QStringLiteral("cli"), id_cliente);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return !q.vazia() && q.logico(QStringLiteral("atraso"));
}

QString RecusaCreditoCliente(plat::Conexao* c, int id_cliente, const QString& nome_cliente, const Decimal& valor)
{
    // Both amounts are filled by the check itself, so the refusal shows the very figures it was
    // decided on.
    Decimal saldo, limite;
    if (VerificarLimiteCredito(saldo, limite, id_cliente, Projeto.iEmp, valor, c))
        return QString();
    return QStringLiteral("O cliente %1 não possui saldo suficente!\r\nSaldo: %2\r\nLimite: %3")
        .arg(nome_cliente, plat::ReaisTexto(saldo), plat::ReaisTexto(limite));
}

QString PerguntaTrocoGarcom(const Decimal& troco)
{
    return QStringLiteral("Deseja ceder o troco de RS %1 ao garçom?").arg(troco.arredondado(2).paraTextoBrasil(2, false));
}

QString PerguntaTrocoEntregador(const Decimal& troco, const QString& entregador)
{
    return QStringLiteral("Deseja ceder o troco de RS %1 ao entregador %2?")
        .arg(troco.arredondado(2).paraTextoBrasil(2, false), entregador);
}

// Hands the change of a sale over to a waiter or a courier. The order matters: the question comes
// first, and `quem` is called only after a Yes, since finding the user may need another answer.
void CederTroco(plat::Conexao* c, const TVendaMesa& v, const QString& pergunta, const std::function<int()>& quem)
{
    if (v.valor_troco <= Decimal() || !plat::PerguntarSimNao(kAtencao, pergunta))
        return;
    // A user of 0 or less means that nobody was chosen: the change stays with the customer and
    // nothing is written.
    const int usuario = quem();
    if (usuario <= 0)
        return;
    // The change is recorded whole against the sale's own register; there is no way here to give
    // up a part of it.
    ExecutarFechamento(plat::Conexao::ouPrincipal(c),
                       QStringLiteral(" insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor)  values "
                                      "(:id_caixa, :id_empresa, :id_usuario, :id_venda, :valor) "),
                       {{QStringLiteral("id_caixa"), v.id_caixa},
                        {QStringLiteral("id_empresa"), Projeto.iEmp},
                        {QStringLiteral("id_usuario"), usuario},
                        {QStringLiteral("id_venda"), v.id_venda},
                        {QStringLiteral("valor"), dinheiro(v.valor_troco)}});
}

namespace {

// The on-account part of a closing as its checks leave it.
struct TFiadoFechamento {
    bool fiado = false;  // a line on account, or a budget's instalments: the closing writes receivables
    Decimal total;       // what the lines on account add up to
    int conta = 0;       // the account of the last of them
    // Empty means that no instalments were settled, and GravaFechamento then posts nothing to the
    // customer's account. A list without rows is not the same as empty: the account movement is
    // still posted for the total.
    std::optional<QList<TParcelaFiado>> parcelas;
    bool parar = false;  // the closing stops here: `recusa` says why (empty: answered No, cancelled)
    QString recusa;
    // Set when the customer's record refuses the sale; Confirmar passes it on so that the caller
    // can tell this refusal from the others.
    bool foco_pagamento = false;
};

// The on-account checks, in this order: the customer (searched for when the sale has none), the
// customer's record, overdue receivables (a supervisor lets the sale go on), the credit for every line
// that needs it, and the instalments of the lines on account.
TFiadoFechamento VerificaFiado(plat::Conexao* c, TVendaMesa& v, const QList<TParcelaPagamento>& linhas,
                               const TPedidoFechamento& pedido, IPerguntasFechamento& perguntas)
{
    TFiadoFechamento f;
    Decimal credito;  // what the customer's credit must cover: every store-credit line
    bool checar = false;
    // Two sums are kept apart: with 30.00 on account and 20.00 on a form received separately,
    // `credito` is 50.00 and `f.total` is 30.00. The credit must cover both, but the instalments
    // divide only the lines on account.
    for (const TParcelaPagamento& p : linhas) {
        if (p.fiado) {
            f.fiado = true;
            f.total += p.valor;
            f.conta = p.id_conta;
            credito += p.valor;
            checar = true;
        } else if (ReceberAParte(p, FormaPagamentoFiado(c, p.id_formapgto))) {
            credito += p.valor;
            checar = true;
        }
    }
    // Nothing here needs a customer, so a sale paid in full now closes without one being asked
    // for.
    if (!checar && !pedido.tem_parcela)
        return f;
    // Marks the stop in `f` and returns a copy of it. An empty refusal reaches the caller as
    // "stopped", because the user already knows why; with a text it becomes a refusal to show.
    auto parar = [&f](const QString& recusa = QString(), bool foco = false) {
        f.parar = true;
        f.recusa = recusa;
        f.foco_pagamento = foco;
        return f;
    };
    // Read from the sale at each call, not kept: BuscaCliente may put a customer into the sale
    // between two calls, and the checks that follow must see that one.
    auto cliente = [&v] { return v.cli_001.isNull() ? 0 : v.cli_001.toInt(); };
    if (cliente() == 0)
        perguntas.BuscaCliente();
    // Still no customer after the search: the user gave up, and a receivable without a debtor
    // cannot be written.
    if (cliente() == 0)
        return parar();
    if (const QString recusa = RecusaCadastroCliente(c, cliente()); !recusa.isEmpty())
        return parar(recusa, true);
    // Two consents are needed, in this order: the user's Yes to the question, then the release. A
    // No to either ends the closing with no further message.
    if (pedido.controle_cliente && ClienteEmAtraso(c, cliente())) {
        if (!plat::PerguntarSimNao(kAtencao, pedido.pergunta_atraso))
            return parar();
        if (!perguntas.LiberaContaAtraso())
            return parar();
    }
    // The lines are checked as one amount: two of 60.00 against a credit of 100.00 would each pass
    // alone, but not together. With a budget's instalments and no store-credit line there is
    // nothing in `credito`, and the check is left out.
    if (checar)
        if (const QString recusa = RecusaCreditoCliente(c, cliente(), v.nome_cliente, credito); !recusa.isEmpty())
            return parar(recusa);
    // Only lines received separately are left: they need no instalment dialog, as GravaFechamento
    // writes one receivable for each, due after the days of its form.
    if (!f.fiado && !pedido.tem_parcela)
        return f;
    QList<TParcelaFiado> parcelas;
    // Instalments that came with the request are taken as they are and nobody is asked. Otherwise
    // a budget's condition asks for its own value, and lines on account ask for their sum; giving
    // up in either dialog stops the closing before anything is written.
    if (pedido.parcelas_fiado)
        parcelas = *pedido.parcelas_fiado;
    else if (pedido.tem_parcela ? !perguntas.Parcelas(cliente(), pedido.valor_condicao, true, pedido.condicao_pagamento, parcelas)
                                : !perguntas.Parcelas(cliente(), f.total, false, 0, parcelas))
        return parar();
    f.parcelas = parcelas;
    // Set again because a budget's instalments get here without any line marked as on account.
    f.fiado = true;
    // Without a line on account the debt is the value of the condition: a budget of 300.00 gives a
    // total of 300.00. If there are such lines, their sum stays.
    if (pedido.tem_parcela && f.total.ehZero())
        f.total = pedido.valor_condicao;
    return f;
}

// The route as the closing knows them; anything else is the non-fiscal receipt.
QString Rota(const QString& escolhida)
{
    // The comparison is exact, upper and lower case included: "NFCE" passes, "nfce" falls to
    // "IMP". The rest of the closing can therefore compare with these four names and no other
    // spelling.
    for (const char* r : {"SAT", "NFCE", "ECF"})
        if (escolhida == QLatin1String(r))
            return escolhida;
    return QStringLiteral("IMP");
}

}  // namespace

// The payment lines are a Qt model, which cannot be copied: the service refers to the caller's own
// object, which must outlive it and must not change while Confirmar runs.
TServicoFechamento::TServicoFechamento(TVendaMesa& venda, const TParcelasPagamento& linhas)
    : cdsVendaMesa(venda), cdsParcelasPagamentos(linhas)
{
}

TServicoFechamento::~TServicoFechamento() = default;

// ---------------------------------------------------------------------------------------------------
// What earlier closings of the sale left

TPendenciasFechamento TServicoFechamento::LerPendencias()
{
    // An empty answer is also what a sale gives whose status is no longer the one the screen read.
    // That is not reported here: GravaFechamento compares the status again with the row held and
    // refuses.
    TPendenciasFechamento p;
    plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
    // A filled tipofiscal or ven_038 says that a fiscal document went out. The pending columns say
    // that one may have, and the live closings come as one text of ascending keys, such as
    // "12,15", so that a single query reads it all at one moment.
    q.definirSQL(QStringLiteral(
        "select coalesce(v.tipofiscal, '') <> '' or coalesce(v.ven_038, '') <> '' as documento, "
        "coalesce(v.nfce_chave_pendente, '') as chave_nfce, coalesce(v.nfce_terminal_pendente, '') as terminal_nfce, "
        "coalesce(v.cfe_sessao_pendente, 0) as sessao_sat, "
        "coalesce(v.ecf_coo_pendente, 0) as coo_ecf, coalesce(v.ecf_terminal_pendente, '') as terminal_ecf, "
        "coalesce((select string_agg(e.enc_001::text, ',' order by e.enc_001) from encerravenda e "
        "  where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 and e.sit_001 = 1), '') as vivos "
        "from venda v where v.emp_001 = :emp and v.ven_001 = :venda and v.sit_001 = :situacao"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("venda"), cdsVendaMesa.id_venda);
    q.parametro(QStringLiteral("situacao"), cdsVendaMesa.sit_001);
    q.abrir();
    if (q.vazia())
        return p;
    QList<int> vivos;
    for (const QString& n : q.texto(QStringLiteral("vivos")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        vivos.append(n.toInt());
    // The same keys mean two different things. For "12,15" with a document, 15 is the closing to
    // complete; without one, both 12 and 15 are interrupted. The two fields are therefore never
    // filled together, and Confirmar can test them one after the other.
    if (q.logico(QStringLiteral("documento")))
        p.com_documento = vivos.isEmpty() ? 0 : vivos.last();
    else
        p.interrompidos = vivos;
    p.chave_nfce = q.texto(QStringLiteral("chave_nfce")).trimmed();
    p.terminal_nfce = q.texto(QStringLiteral("terminal_nfce")).trimmed();
    p.sessao_sat = q.inteiro(QStringLiteral("sessao_sat"));
    p.coo_ecf = q.inteiro(QStringLiteral("coo_ecf"));
    p.terminal_ecf = q.texto(QStringLiteral("terminal_ecf")).trimmed();
    return p;
}

// Takes the session lock of this sale's closing, which tells the other terminals that this one is
// still at work on the records it wrote. False means that the user was told and the closing must
// stop.
bool TServicoFechamento::TravaFechamento()
{
    // RetomaInterrompido may have taken it already when Confirmar asks for it again; a second
    // request on the same road must not meet its own lock.
    if (m_trava)
        return true;
    // The company is part of the key, so sales with the same number in two companies do not block
    // each other.
    auto trava = std::make_unique<TTravaSessao>(
        *plat::Conexao::ouPrincipal(conexao), TipoTrava::FechamentoVenda,
        plat::ChaveTrava(QStringLiteral("venda:%1").arg(Projeto.iEmp), cdsVendaMesa.id_venda));
    // No waiting: the holder may be in the middle of a fiscal issue, and the user gets an answer
    // at once instead of a frozen screen.
    if (!trava->tomar(std::chrono::milliseconds(0))) {
        atencao(kFechandoEmOutroTerminal);
        return false;
    }
    // Kept only once it was granted; on the refusal above the local object goes away and m_trava
    // stays empty.
    m_trava = std::move(trava);
    return true;
}

// Called by the guard in Confirmar on every way out, the ones that never took the lock included:
// resetting an empty pointer does nothing.
void TServicoFechamento::SoltaTravaFechamento()
{
    m_trava.reset();
}

// Deals with closing records that have no fiscal document yet. Seguir means none are left and a
// new closing may start, Concluir that the pending document was settled on `rota` and only the
// completion is missing, Parar that the user was told and nothing more may be done now.
TRetomada TServicoFechamento::RetomaInterrompido(const TPendenciasFechamento& p, QString& rota)
{
    if (p.interrompidos.isEmpty())
        return TRetomada::Seguir;
    // Free, the lock says that the terminal which wrote those records is gone (its session ended).
    if (!TravaFechamento())
        return TRetomada::Parar;
    // Read again under the lock: that terminal may have finished or undone it meanwhile.
    const TPendenciasFechamento agora = LerPendencias();
    // Both conditions say that the picture read before the lock is out of date: a document came
    // out, or the set of records changed. Going on would undo or resume records that now belong to
    // something else.
    if (agora.com_documento > 0 || agora.interrompidos != p.interrompidos) {
        atencao(kVendaAlteradaFechamento);
        return TRetomada::Parar;
    }
    // The generators mark the sale before anything leaves the terminal: without a mark no document
    // of these records exists.
    const QString retomar = agora.sessao_sat > 0          ? QStringLiteral("SAT")
                            : !agora.chave_nfce.isEmpty() ? QStringLiteral("NFCE")
                            : agora.cupomECFPendente()    ? QStringLiteral("ECF")
                                                          : QString();
    // The SAT has no terminal to compare, so its session is taken up wherever "Confirma" is
    // pressed; a mark that names no terminal is treated the same way.
    const QString terminal = retomar == QLatin1String("NFCE") ? agora.terminal_nfce
                             : retomar == QLatin1String("ECF") ? agora.terminal_ecf
                                                               : QString();
    if (!terminal.isEmpty() && terminal != NomeComputador().left(100)) {
        // Only that terminal has the note's file, or the printer that can say whether the receipt was
        // closed: these records are its payments, left as they are until it finishes the document
        // (then any terminal completes the closing) or finds it never made.
        atencao(retomar == QLatin1String("NFCE")
                    ? QStringLiteral("Um fechamento desta venda foi interrompido no terminal %1 com a NFC-e %2 pendente, e só esse "
                                     "terminal tem o arquivo dela. Conclua o fechamento no terminal %1.")
                          .arg(terminal, agora.chave_nfce)
                    : QStringLiteral("Um fechamento desta venda foi interrompido no terminal %1 com o cupom fiscal COO %2 "
                                     "pendente, e só esse terminal tem a impressora fiscal que o emitiu. Conclua o fechamento "
                                     "no terminal %1.")
                          .arg(terminal)
                          .arg(agora.coo_ecf),
                plat::Icone::Aviso);
        return TRetomada::Parar;
    }
    // No mark, so nothing was sent: the records and their receivables go, and the caller starts a
    // normal closing on a sale that is open again.
    if (retomar.isEmpty()) {
        if (!DesfazGravados(agora.interrompidos, true)) {
            atencao(kVendaAlteradaFechamento);
            return TRetomada::Parar;
        }
        return TRetomada::Seguir;
    }
    // The latest records are those the pending document was made from.
    QList<int> anteriores = agora.interrompidos;
    // With 12 and 15 interrupted, 15 is kept and 12 undone. The second argument is false because
    // receivables and account movements are found by sale and not by closing: removing them for 12
    // would take away those of 15 as well.
    const int ultimo = anteriores.takeLast();
    if (!anteriores.isEmpty() && !DesfazGravados(anteriores, false)) {
        atencao(kVendaAlteradaFechamento);
        return TRetomada::Parar;
    }
    // From here on the resumed closing is this object's closing, and Confirmar reports its key in
    // the result.
    id_encerravenda = ultimo;
    // The same route is run again. It settles its own pending session or key before it issues, so
    // this does not make a second document.
    if (EmiteFiscal(retomar)) {
        rota = retomar;
        atencao(QStringLiteral("Um fechamento desta venda foi interrompido antes do documento fiscal e foi retomado: "
                               "a venda foi fechada com os pagamentos dele."));
        return TRetomada::Concluir;
    }
    // The printer may still hold the receipt: the records stay, and the next "Confirma" on this
    // terminal comes back to this method.
    if (retomar == QLatin1String("ECF") && CupomECFMantido())
        return TRetomada::Parar;
    // The document was not obtained, so the last records go too, this time with receivables and
    // movements since no closing is left to own them. The key is cleared so that the result does
    // not name a deleted row.
    DesfazGravados({ultimo}, true);
    id_encerravenda = 0;
    return TRetomada::Parar;
}

// Asked after a failed ECF issue and before anything is undone. True means that the records must
// stay, and the user has been told so.
bool TServicoFechamento::CupomECFMantido()
{
    // Read from the database again: the attempt that just ended may have set or cleared the mark,
    // and what Confirmar read at the start no longer counts.
    const TPendenciasFechamento p = LerPendencias();
    if (!p.cupomECFPendente())
        return false;
    atencao(QStringLiteral("O cupom fiscal COO %1 desta venda continua pendente na impressora fiscal: o fechamento foi "
                           "mantido e será concluído no próximo \"Confirma\" deste terminal.")
                .arg(p.coo_ecf),
            plat::Icone::Aviso);
    return true;
}

namespace {

// A pending document looked up by its generator, nothing issued, and the outcome told: Seguir none
// is pending; Concluir it is the sale's document (`achado` said); Parar not resolved now (`pendente`
// said, its last placeholder taking the reason).
template <class Gerador>
TRetomada ResolverPendencia(std::unique_ptr<Gerador> g, const QString& indisponivel, int venda, const QString& achado,
                            const QString& pendente)
{
    // -1 stays when there is no generator or when it throws, so both end like an answer that
    // settles nothing: the user gets the reason and the closing stops. Not knowing must never be
    // taken for "none pending", which would let a second document out.
    int r = -1;
    QString motivo = indisponivel;
    if (g) {
        try {
            // 0 is "nothing pending" and 1 "this is the sale's document"; every other number is
            // handled as unresolved.
            r = g->ResolverPendente(venda, Projeto.iEmp);
            motivo = g->mensagem;
        } catch (const std::exception& e) {
            motivo = QString::fromUtf8(e.what());
        }
    }
    if (r == 0)
        return TRetomada::Seguir;
    if (r == 1) {
        atencao(achado);
        return TRetomada::Concluir;
    }
    // The caller already filled %1 with the session or the key, so this arg goes to the %2 that is
    // left.
    atencao(pendente.arg(motivo), plat::Icone::Aviso);
    return TRetomada::Parar;
}

}  // namespace

// Settles a CF-e left pending while the sale now closes on another route. Confirmar calls it after
// GravaFechamento, so Parar obliges it to undo those records, and Concluir to complete the closing
// as SAT.
TRetomada TServicoFechamento::ResolveSessaoSAT(const QString& rota, int sessao)
{
    // The SAT route looks its own session up before it issues.
    if (sessao <= 0 || rota == QLatin1String("SAT"))
        return TRetomada::Seguir;
    // Without fiscal generators a null one is handed over, which ends in Parar: a session that
    // cannot be looked up blocks the closing instead of being passed over.
    return ResolverPendencia(geradores ? geradores->CriarCFe() : nullptr, QStringLiteral("O SAT não está disponível neste terminal."),
                             cdsVendaMesa.id_venda,
                             QStringLiteral("O CF-e da sessão %1, emitido antes pelo SAT para esta venda, é o documento dela: "
                                            "o fechamento foi concluído pelo SAT.")
                                 .arg(sessao),
                             QStringLiteral("Esta venda tem um CF-e pendente no SAT (sessão %1), que não pôde ser resolvido agora:"
                                            "\r\n%2\r\n\r\nO fechamento não foi gravado.")
                                 .arg(sessao));
}

// The same for a pending NFC-e key. Confirmar gets here only after the SAT had nothing pending, as
// one document found is enough to end the search.
TRetomada TServicoFechamento::ResolveChaveNFCe(const QString& rota, const QString& chave)
{
    // The NFC-e route asks for its own key before it issues.
    if (chave.isEmpty() || rota == QLatin1String("NFCE"))
        return TRetomada::Seguir;
    return ResolverPendencia(geradores ? geradores->CriarNFCe() : nullptr,
                             QStringLiteral("A NFC-e não está disponível neste terminal."), cdsVendaMesa.id_venda,
                             QStringLiteral("A NFC-e de chave %1, emitida antes para esta venda, é o documento dela: o fechamento "
                                            "foi concluído com ela.")
                                 .arg(chave),
                             QStringLiteral("Esta venda tem uma NFC-e pendente (chave %1), que não pôde ser resolvida agora:\r\n%2"
                                            "\r\n\r\nO fechamento não foi gravado.")
                                 .arg(chave));
}

// Undoes the records of closings that have no fiscal document, in one transaction. With `tudo` the
// traces kept by sale go too: receivables, account movements and the sale's total. False means
// that the sale is no longer as it was read, and nothing was changed.
bool TServicoFechamento::DesfazGravados(const QList<int>& fechamentos, bool tudo)
{
    const int emp = Projeto.iEmp;
    const int venda = cdsVendaMesa.id_venda;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    // Takes the sale's row first, like the other writes on a sale, and tests again under that
    // hold: same status, no fiscal document. The test comes before the first delete, so returning
    // here leaves all the records in place.
    if (inteiro(c, QStringLiteral("select 1 from venda where emp_001 = :emp and ven_001 = :venda and sit_001 = :situacao "
                                  "and coalesce(tipofiscal, '') = '' and coalesce(ven_038, '') = '' for update"),
                {{QStringLiteral("emp"), emp}, {QStringLiteral("venda"), venda}, {QStringLiteral("situacao"), cdsVendaMesa.sit_001}})
        != 1)
        return false;
    QVariantList lista;
    for (const int enc : fechamentos)
        lista << enc;
    // One map serves the four statements below; the keys travel as an array, so 1 or 10 closings
    // take the same number of statements.
    const QVariantMap encerra = {{QStringLiteral("encs"), ArranjoSQL(lista)}, {QStringLiteral("emp"), emp}};
    // Only the entries this closing posted itself are deleted. Those of advance payments record
    // money that came in earlier: the next statement merely unties them, and a new closing can
    // take them again.
    ExecutarFechamento(c, QStringLiteral("delete from caixaitem where id_empresa = :emp "
                                         "and id_encerravenda = any(cast(:encs as integer[])) and not antecipado"),
                       encerra);
    ExecutarFechamento(c, QStringLiteral("update caixaitem set id_encerravenda = null, item_encerravenda = null "
                                         "where id_empresa = :emp and id_encerravenda = any(cast(:encs as integer[])) and antecipado"),
                       encerra);
    // The lines go before the closing they belong to.
    ExecutarFechamento(c, QStringLiteral("delete from encerravendaitem where emp_001 = :emp and enc_001 = any(cast(:encs as integer[]))"),
                       encerra);
    ExecutarFechamento(c, QStringLiteral("delete from encerravenda where emp_001 = :emp and enc_001 = any(cast(:encs as integer[]))"),
                       encerra);
    // These rows carry the sale's key and not the closing's, so they are removed only when no
    // closing of the sale is meant to stay. A receivable with something already paid on it is left
    // alone. The movements are summed by customer before the update: two of 30.00 and 20.00 must
    // give back 50.00, and an update joined to two rows would apply just one of them.
    if (tudo) {
        const QVariantMap chave = {{QStringLiteral("venda"), venda}, {QStringLiteral("emp"), emp}};
        ExecutarFechamento(c, QStringLiteral("delete from creceber where id_venda = :venda and id_empresa = :emp and id_situacao = 4 "
                                             "and coalesce(valor_pago, 0) = 0"),
                           chave);
        // The closing's on-account movement went out of the customer's balance: it comes back.
        ExecutarFechamento(c, QStringLiteral("with apagados as (delete from movimentocontacliente where id_empresa = :emp "
                                             "and id_venda = :venda and tipo_movimento = 'S' and not coalesce(lancamento_manual, false) "
                                             "returning id_cliente, valor) "
                                             "update clientes c set saldo_atual = coalesce(c.saldo_atual, 0) + a.valor "
                                             "from (select id_cliente, sum(valor) as valor from apagados group by id_cliente) a "
                                             "where c.emp_001 = :emp and c.cli_001 = a.id_cliente"),
                           chave);
        // The closing wrote its own total (service charge and cover in it) over the open sale's.
        ExecutarFechamento(c, QStringLiteral("update venda set ven_009 = fn_total_itens_venda(ven_001, emp_001) + coalesce(ven_008, 0) "
                                             "- coalesce(ven_007, 0) where emp_001 = :emp and ven_001 = :venda"),
                           chave);
    }
    t.confirmar();
    return true;
}

// Turns the sale's items into what ConcluiFechamento needs for stock: product, item number,
// sector, quantity and total. The values go by position, so the order must follow the fields of
// TItemFechamento.
QList<TItemFechamento> TServicoFechamento::ItensDaVenda(const QList<venda::TItemVenda>& linhas)
{
    QList<TItemFechamento> itens;
    for (const venda::TItemVenda& l : linhas)
        itens.append({l.id_material, l.nro_item, l.id_setor, l.qtdevenda, l.valor_total});
    return itens;
}

// Writes the closing's records in one transaction: the sale's data, the closing with its lines,
// the cash entries and the receivables. The sale keeps its open status, which only
// ConcluiFechamento changes. False means that the sale or its advances differ from the screen and
// nothing is to be kept. `linha_troco` is the line VerificaPagamentos chose to give the change,
// counted from 0.
bool TServicoFechamento::GravaFechamento(int linha_troco)
{
    TVendaMesa& v = cdsVendaMesa;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    const int emp = Projeto.iEmp;
    plat::Transacao t(c);

    // The sale as this screen shows it: same status, same live items. Held until the closing is in.
    {
        plat::Consulta q(c);
        q.definirSQL(QStringLiteral(
            "select v.sit_001, v.ven_009, v.cpf_cliente, v.cli_001, v.nome_cliente, v.valor_couvert_m, v.valor_couvert_f, "
            "(select count(*) from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 = 4) as nro_itens, "
            "(select coalesce(sum(i.ite_005), 0) from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 "
            "  and i.sit_001 = 4) as total_itens, "
            // A live closing of the sale is another terminal's, or one cut off that "Confirma" deals
            // with first: never a second one beside it.
            "(select count(*) from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 "
            "  and e.sit_001 = 1) as fechamentos "
            "from venda v where v.emp_001 = :emp and v.ven_001 = :venda for update of v"));
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("venda"), v.id_venda);
        q.abrir();
        // The empty test comes first, so that no column is read from a row that does not exist.
        // Number and sum of the items are both compared: one item exchanged for another of a
        // different price leaves the number as it was, and an added item of value 0 leaves the
        // sum.
        const bool mudou = q.vazia() || q.inteiro(QStringLiteral("sit_001")) != v.sit_001
                           || q.inteiro(QStringLiteral("nro_itens")) != v.nro_itens
                           || q.decimal(QStringLiteral("total_itens")) != v.total_itens
                           || q.inteiro(QStringLiteral("fechamentos")) > 0;
        if (mudou)
            return false;
        // Taken under the row's hold and before the update further down overwrites these columns.
        // DesfazFechamento writes them back, so reading them any later would keep the closing's
        // values instead of the open sale's.
        anterior = {q.valor(QStringLiteral("ven_009")),         q.valor(QStringLiteral("cpf_cliente")),
                      q.valor(QStringLiteral("cli_001")),         q.valor(QStringLiteral("nome_cliente")),
                      q.valor(QStringLiteral("valor_couvert_m")), q.valor(QStringLiteral("valor_couvert_f"))};
    }
    // The advance payments as this screen took them in: one reversed or added meanwhile on another
    // terminal (which holds the sale's row for it) would leave a line without its cash entry, or a
    // payment outside the closing.
    {
        // What the screen took in: the keys of the advance rows and their sum, to be compared with
        // the database below.
        QList<int> tela;
        Decimal somaTela;
        for (const TParcelaPagamento& p : cdsParcelasPagamentos.linhas())
            if (p.antecipado) {
                tela.append(p.id_venda_pag_antecipado);
                somaTela += p.valor;
            }
        // The query returns its keys in ascending order and the lists are compared position by
        // position: 9, 7 on the screen must become 7, 9 to match.
        std::sort(tela.begin(), tela.end());
        // The closing's update of the sale, whose row this transaction holds, goes with the read: a
        // mismatch undoes it with the rest.
        const int cliente = v.cli_001.isNull() ? 0 : v.cli_001.toInt();
        plat::Consulta q(c);
        // PostgreSQL runs an update in the with clause to its end even though the select does not
        // read from it, so one round trip both writes the sale and reads the advances.
        q.definirSQL(QStringLiteral("with venda_fechada as (update venda set cpf_cliente=:cpf, cli_001=:cli, nome_cliente=:nome, "
                                    "valor_couvert_f=:cf, valor_couvert_m=:cm, ven_009=:total where ven_001=:venda and emp_001=:emp) "
                                    "select id_venda_pag_antecipado, valor from venda_pag_antecipado "
                                    "where id_empresa = :emp and id_venda = :venda and id_situacao = 4 "
                                    // an advance of 0,00 never became a line of the screen, and a
                                    // payment registered on a delivery order without a cash entry is
                                    // a plain line there
                                    "and round(coalesce(valor, 0), 2) > 0 and id_caixaitem is not null "
                                    "order by id_venda_pag_antecipado"));
        q.parametro(QStringLiteral("cpf"), v.cpf_cliente.left(20));
        q.parametro(QStringLiteral("cli"), ChaveOuNula(cliente));
        q.parametro(QStringLiteral("nome"), v.nome_cliente.left(80));
        q.parametro(QStringLiteral("cf"), dinheiro(Decimal(v.nro_couvert_f) * v.couvert_f));
        // The cover is written as an amount, number of people times price: 3 at 12.50 gives 37.50.
        q.parametro(QStringLiteral("cm"), dinheiro(Decimal(v.nro_couvert_m) * v.couvert_m));
        q.parametro(QStringLiteral("total"), dinheiro(v.valor_total_venda));
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("venda"), v.id_venda);
        q.abrir();
        QList<int> banco;
        Decimal somaBanco;
        for (q.primeiro(); !q.fim(); q.proximo()) {
            banco.append(q.inteiro(QStringLiteral("id_venda_pag_antecipado")));
            somaBanco += q.decimal(QStringLiteral("valor"));
        }
        // The keys catch an advance added or reversed, the sum one whose value differs under the
        // same key. Either way the method leaves without confirming.
        if (banco != tela || somaBanco.arredondado(2) != somaTela.arredondado(2))
            return false;
    }

    const int cliente = v.cli_001.isNull() ? 0 : v.cli_001.toInt();
    const QList<TParcelaPagamento>& linhas = cdsParcelasPagamentos.linhas();
    // The closing's lines, the cash entries of those paid now and the cash entries the advance payments
    // took: one statement for each kind, whatever the number of lines; the lines go with the closing.
    QVariantList numeros, valores, formas, trocos, antecipados, numerosAntecipados;
    QList<LancamentoCaixa> lancamentos;
    // One pass fills the arrays for the statements below; each line adds one element to all four,
    // and they must stay of equal length, because unnest pairs them by position.
    for (int i = 0; i < linhas.size(); ++i) {
        const TParcelaPagamento& p = linhas.at(i);
        // The line's number, from 1, goes to the closing's line and to its cash entry alike, and
        // it is what ties the two together.
        const int n = i + 1;
        const Decimal troco = i == linha_troco ? v.valor_troco.arredondado(2) : Decimal();
        // The change comes off the line that gives it: 50.00 in cash for a sale of 42.00 is stored
        // as 42.00 with 8.00 of change. The cash entry uses the same net value, so the register
        // shows what stayed in it.
        const Decimal valor = (p.valor - troco).arredondado(2);
        numeros << n;
        valores << QVariant::fromValue(valor);
        formas << p.id_formapgto;
        trocos << QVariant::fromValue(troco);
        // An advance already has its cash entry from the day it was paid, so only its key and line
        // number are noted, to tie that entry to this closing. A line paid now gets a new entry,
        // whose closing key is filled in further down.
        if (p.antecipado) {
            antecipados << p.id_venda_pag_antecipado;
            numerosAntecipados << n;
        } else {
            lancamentos.append({p.id_formapgto, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, n, 0, v.id_venda,
                                p.nro_autorizacao, valor, 0});
        }
    }
    // The key is handed to the function below and comes back as the result, so everything that
    // points to the closing has to be written after this call.
    id_encerravenda = InserirComProximoCodigo(
        *c, QStringLiteral("encerravenda"), QStringLiteral("enc_001"), emp, QStringLiteral("emp_001"), [&](int chave) {
            // The closing and its lines are one statement. unnest turns the four arrays into rows:
            // three payments give three rows numbered 1 to 3. Service charge and cover go together
            // as the additions, just as ConcluiFechamento later writes them on the sale.
            ExecutarFechamento(c, QStringLiteral("with encerra as (insert into encerravenda (enc_001, emp_001, ven_001, cli_001, enc_002, "
                                       "enc_003, for_001, sit_001, enc_006, enc_007, ven_cpfconsum) values (:enc, :emp, :venda, 0, "
                                       "localtimestamp(0), :total, :forma, 1, :acrescimos, :descontos, :cpf)) "
                                       "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_002, ite_004, ite_003, "
                                       "ite_005, id_formapgto, troco_dinheiro) select cast(:emp as integer), "
                                       "cast(:enc as integer), l.n, localtimestamp(0), l.n, l.valor, 0, l.forma, l.troco "
                                       "from unnest(cast(:numeros as integer[]), cast(:valores as numeric[]), "
                                       "cast(:formas as integer[]), cast(:trocos as numeric[])) as l(n, valor, forma, troco) "
                                       "order by l.n"),
                     {{QStringLiteral("enc"), chave},
                      {QStringLiteral("emp"), emp},
                      {QStringLiteral("venda"), v.id_venda},
                      {QStringLiteral("total"), dinheiro(v.valor_total_venda)},
                      {QStringLiteral("forma"), linhas.isEmpty() ? QVariant() : QVariant(linhas.first().id_formapgto)},
                      {QStringLiteral("acrescimos"), dinheiro(v.valor_tx + v.total_couvert)},
                      {QStringLiteral("descontos"), dinheiro(v.desconto)},
                      {QStringLiteral("cpf"), v.cpf_cliente.left(20)},
                      {QStringLiteral("numeros"), ArranjoSQL(numeros)},
                      {QStringLiteral("valores"), ArranjoSQL(valores)},
                      {QStringLiteral("formas"), ArranjoSQL(formas)},
                      {QStringLiteral("trocos"), ArranjoSQL(trocos)}});
        });
    // Only now is the key known; without it the entries could not be found again by
    // DesfazFechamento or DesfazGravados.
    for (LancamentoCaixa& l : lancamentos)
        l.id_encerravenda = id_encerravenda;
    LancarItensCaixa(v.id_caixa, lancamentos, c);
    // These entries are tied to the closing and not posted again, which would count the same money
    // twice in the register.
    if (!antecipados.isEmpty())
        // The cash entry each advance row took, while that row is still active.
        ExecutarFechamento(c, QStringLiteral("update caixaitem ci set id_encerravenda = :enc, item_encerravenda = l.n "
                                   "from unnest(cast(:antecipados as integer[]), cast(:numeros as integer[])) as l(antecipado, n) "
                                   "join venda_pag_antecipado a on a.id_venda_pag_antecipado = l.antecipado "
                                   "where a.id_empresa = :emp and a.id_venda = :venda and a.id_situacao = 4 "
                                   "and ci.id_empresa = a.id_empresa and ci.id_caixa = a.id_caixa "
                                   "and ci.item = a.id_caixaitem and ci.antecipado"),
                 {{QStringLiteral("enc"), id_encerravenda},
                  {QStringLiteral("antecipados"), ArranjoSQL(antecipados)},
                  {QStringLiteral("numeros"), ArranjoSQL(numerosAntecipados)},
                  {QStringLiteral("emp"), emp},
                  {QStringLiteral("venda"), v.id_venda}});

    // Cleared before the on-account part, so that a value from an earlier attempt does not make
    // DesfazFechamento give back a movement this closing never made.
    id_movimento_cliente = 0;
    cliente_fiado = 0;
    const QString descricao = QStringLiteral("Venda %1").arg(v.nro_venda);
    // Filled only when VerificaFiado settled instalments. Lines received separately do not pass
    // here, they are handled further down.
    if (parcelas_fiado) {
        cliente_fiado = cliente;
        for (const TParcelaFiado& parcela : std::as_const(*parcelas_fiado)) {
            // The balance row gives no receivable, yet its amount is still part of total_fiado,
            // which the account movement below takes whole.
            if (parcela.parcela_saldo_cliente)
                continue;
            // Each receivable carries the whole debt beside its own part: 300.00 in three
            // instalments gives three rows with valor_nota 300.00 and valor 100.00.
            ExecutarFechamento(c, QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, nota, "
                                    "descricao, valor_nota, valor, valor_pago, data_vencimento, id_situacao, documento) "
                                    "values (:emp, localtimestamp(0), :cli, :conta, :usu, :venda, :venda, :descricao, "
                                    ":valor_nota, :valor, 0, :vencimento, 4, :documento)"),
                     {{QStringLiteral("emp"), emp},
                      {QStringLiteral("cli"), cliente},
                      {QStringLiteral("conta"), ChaveOuNula(conta_fiado)},
                      {QStringLiteral("usu"), Projeto.iUsuario},
                      {QStringLiteral("venda"), v.id_venda},
                      {QStringLiteral("descricao"), descricao},
                      {QStringLiteral("valor_nota"), dinheiro(total_fiado)},
                      {QStringLiteral("valor"), dinheiro(parcela.valor)},
                      {QStringLiteral("vencimento"), parcela.vencimento},
                      {QStringLiteral("documento"), parcela.documento.left(20)}});
        }
        // One movement for the whole debt, however many instalments there are. It lowers the
        // customer's balance, and DesfazFechamento adds the same total_fiado back.
        MovimentarContaCliente(emp, cliente, Projeto.iUsuario, total_fiado, QStringLiteral("S"), QString(), plat::Agora(),
                               v.id_venda, false, 0, false, c);
        // The highest key for this customer and sale is the movement just posted. It is kept
        // because DesfazFechamento deletes that one row by key; 0 would mean that there is nothing
        // to give back.
        id_movimento_cliente = inteiro(c, QStringLiteral("select coalesce(max(id_movimentocontacliente), 0) from movimentocontacliente "
                                                           "where id_empresa = :emp and id_cliente = :cli and id_venda = :venda"),
                                         {{QStringLiteral("emp"), emp}, {QStringLiteral("cli"), cliente}, {QStringLiteral("venda"), v.id_venda}});
        // Used up: the instalments are written once for each request. This is also why Confirmar
        // does not repeat an attempt that had them.
        parcelas_fiado.reset();
    }

    for (const TParcelaPagamento& p : linhas) {
        // The form is read here again, inside the transaction, and put to the same test as in
        // VerificaFiado.
        const TFormaFiado f = FormaPagamentoFiado(c, p.id_formapgto);
        if (!ReceberAParte(p, f))
            continue;
        // One receivable for each such line, due after the days of its form: 30 days from 10 March
        // is 9 April. The document is the sale's key with "-1", such as "812-1", there being a
        // single instalment.
        ExecutarFechamento(c, QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, nota, "
                                "descricao, valor_nota, valor, valor_pago, data_vencimento, id_situacao, especie_desc, "
                                "especie, documento) values (:emp, :data, :cli, 1, :usu, :venda, :venda, :descricao, :valor, "
                                ":valor, 0, :vencimento, 4, :especie_desc, :especie, :documento)"),
                 {{QStringLiteral("emp"), emp},
                  {QStringLiteral("data"), plat::Agora()},
                  {QStringLiteral("cli"), cliente},
                  {QStringLiteral("usu"), Projeto.iUsuario},
                  {QStringLiteral("venda"), v.id_venda},
                  {QStringLiteral("descricao"), descricao},
                  {QStringLiteral("valor"), dinheiro(p.valor)},
                  {QStringLiteral("vencimento"), plat::Agora().addDays(f.dias).date()},
                  {QStringLiteral("especie_desc"), f.for_002},
                  {QStringLiteral("especie"), p.id_formapgto},
                  {QStringLiteral("documento"), QStringLiteral("%1-1").arg(v.id_venda)}});
    }
    // Card payments announced to the MF-e before the sale had its number name no sale yet; recorded
    // now, the sale takes them (a payment undone with a failed fiscal step is still this sale's).
    QStringList anunciados;
    // Entries of 0 or less name no announced payment and are left out; with none remaining the
    // update is skipped.
    for (const qint64 id : IdPagamentos)
        if (id > 0)
            anunciados << QString::number(id);
    // Only answers that still have no sale are taken, so a payment already tied to another sale is
    // never moved to this one.
    if (!anunciados.isEmpty())
        ExecutarFechamento(c, QStringLiteral("update respostapagamentovfpe set venda = :venda, edicao = now() "
                                   "where empresa = :emp and venda is null "
                                   "and idpagamentosefaz = any(string_to_array(:ids, ','))"),
                 {{QStringLiteral("venda"), v.id_venda}, {QStringLiteral("emp"), emp},
                  {QStringLiteral("ids"), anunciados.join(QLatin1Char(','))}});
    plat::PontoPausa("fechamento.gravacao");
    t.confirmar();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Fiscal issue

bool TServicoFechamento::EmiteFiscal(const QString& rota)
{
    const int venda = cdsVendaMesa.id_venda;
    const int emp = Projeto.iEmp;
    // Without generators no route can be tried, and this is an error of the caller, not a refusal
    // to show: it is thrown, where a terminal that merely lacks one device gets a message and
    // false.
    if (!geradores)
        throw plat::Erro(QStringLiteral("O fechamento precisa da rota fiscal."));
    IGeradoresFiscais& fiscal = *geradores;
    auto indisponivel = [] {
        atencao(QStringLiteral("Rota fiscal não disponível neste terminal."), plat::Icone::Aviso);
        return false;
    };
    // True only when the document was authorised. A refusal and an exception are both told here
    // and come back as false, so the caller just decides what happens to the records and shows
    // nothing more.
    if (rota == QLatin1String("SAT")) {
        auto g = fiscal.CriarCFe();
        if (!g)
            return indisponivel();
        try {
            if (g->Autorizar(venda, emp))
                return true;
            atencao(QStringLiteral("Código erro SAT: %1\r\n%2").arg(g->codigoRet).arg(g->mensagem), plat::Icone::Aviso);
        } catch (const std::exception& e) {
            atencao(QStringLiteral("Problema ao comunicar-se com o SAT. Detalhes do erro:\r\n") + QString::fromUtf8(e.what()),
                    plat::Icone::Erro);
        }
        return false;
    }
    if (rota == QLatin1String("NFCE")) {
        QString detalhes;
        bool ok = false;
        // The sale's note may be at the authority: an offline note would be a second one.
        bool pendente = false;
        // Decides where the details of a failure appear. If the offline question will follow, it
        // carries them itself and a message before it would say the same twice; if no question can
        // follow, they are shown at once.
        const bool avisar = nfce_contingencia || !sugerir_nfce_contingencia;
        {
            // The block ends this generator's life before the second attempt creates its own.
            auto g = fiscal.CriarNFCe();
            if (!g)
                return indisponivel();
            try {
                ok = g->Autorizar(venda, emp, nfce_contingencia);
                detalhes = QStringLiteral("%1\r\n%2").arg(g->codigoRet).arg(g->mensagem);
                // A pending note is told even when `avisar` is false, because it rules out the
                // question that would have shown the details.
                pendente = !ok && g->notaPendente;
                if (!ok && (avisar || pendente))
                    atencao(QStringLiteral("Código erro NFCe: ") + detalhes, plat::Icone::Aviso);
            } catch (const std::exception& e) {
                ok = false;
                detalhes = QString::fromUtf8(e.what());
                if (avisar)
                    atencao(QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + detalhes, plat::Icone::Erro);
            }
        }
        // The offline question is left only for a failed online attempt, with the suggestion
        // turned on and no note pending.
        if (ok || !sugerir_nfce_contingencia || nfce_contingencia || pendente)
            return ok;
        if (!plat::PerguntarSimNao(
                kAtencao,
                QStringLiteral("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?\r\n\r\nSe emitida em "
                               "contingência, a NFCe deve ser enviada a SEFAZ em até 24 horas, certifique se que este tipo de "
                               "erro não ocorrerá no envio definitivo. Detalhes do erro:\r\n\r\n")
                    + detalhes + QStringLiteral("\r\n\r\nEmitir em contingência?"),
                plat::Icone::Aviso))
            return false;
        // A second attempt with a new generator and contingency forced on, whatever the request
        // said. Its failure is final for this "Confirma".
        auto g = fiscal.CriarNFCe();
        if (!g)
            return indisponivel();
        try {
            if (g->Autorizar(venda, emp, true))
                return true;
            atencao(QStringLiteral("Código erro NFCe: %1\r\n%2").arg(g->codigoRet).arg(g->mensagem), plat::Icone::Aviso);
        } catch (const std::exception& e) {
            atencao(QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + QString::fromUtf8(e.what()),
                    plat::Icone::Erro);
        }
        return false;
    }
    if (rota == QLatin1String("ECF")) {
        auto g = fiscal.CriarECF();
        if (!g)
            return indisponivel();
        try {
            // False here does not prove that the printer holds no receipt. The callers ask
            // CupomECFMantido before they undo the records.
            if (g->Emitir(venda, emp))
                return true;
            atencao(g->mensagem, plat::Icone::Aviso);
        } catch (const std::exception& e) {
            atencao(QStringLiteral("Problema ao gerar cupom fiscal. Detalhes do erro:\r\n") + QString::fromUtf8(e.what()),
                    plat::Icone::Erro);
        }
        return false;
    }
    // The non-fiscal receipt has nothing to issue, so it counts as done and the completion may
    // follow.
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Completion and compensation

void TServicoFechamento::ConcluiFechamento(const QString& rota)
{
    TVendaMesa& v = cdsVendaMesa;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    const int emp = Projeto.iEmp;
    // Any name but "IMP" counts as fiscal, including the "FISCAL" that Confirmar passes when it
    // finishes an earlier closing. Such a sale draws no receipt number.
    const bool fiscal = rota != QLatin1String("IMP");

    QList<TItemFechamento> itens = itens_venda;
    // Two closings of the same products take the products' stock rows in one order, so neither waits
    // for the other in a circle.
    std::sort(itens.begin(), itens.end(), [](const TItemFechamento& a, const TItemFechamento& b) {
        // By product, then by item number, so that two items of the same product also have a fixed
        // order.
        return a.mat_001 != b.mat_001 ? a.mat_001 < b.mat_001 : a.ite_001 < b.ite_001;
    });
    QStringList listados;
    QList<SaidaEstoqueVenda> saidas;
    // The same pass collects the stock movements and the numbers of the items to mark, so both
    // concern exactly the items this service was given.
    for (const TItemFechamento& i : itens) {
        listados << QString::number(i.ite_001);
        saidas.append({i.mat_001, i.ite_001, i.id_setor, i.quantidade, i.total});
    }

    // Kept apart from the sale until the transaction is confirmed: an attempt that is undone must
    // not leave its number on the screen's sale.
    int numero_cupom = v.numero_cupom;
    // The stock rows are taken kind by kind, each kind in key order; a writer that takes them in another
    // order may still deadlock with this one, and the server then undoes one side, which simply runs
    // again.
    for (int tentativa = 1;; ++tentativa) {
        try {
            plat::Transacao t(c);
            // A lock of its own: ("venda", company) is what every opening waits for. The number is drawn
            // by the closing update, which runs after the lock is granted and so sees the number of
            // the previous holder.
            if (!fiscal)
                TravarNaTransacao(*c, TipoTrava::SorteioChave, plat::ChaveTrava(QStringLiteral("venda.numero_cupom"), emp));
            // Inside the transaction of the closing update, so stock goes out only if the sale
            // really closes.
            MovimentarEstoqueVenda(saidas, QString(), Projeto.iUsuario, v.id_venda, plat::Agora(), c);
            // Only the listed items are marked; an empty list would give an array without
            // elements, and the statement is left out.
            if (!listados.isEmpty())
                ExecutarFechamento(c, QStringLiteral("update vendaitem set ite_012='S' where emp_001=:emp and ven_001=:venda "
                                        "and ite_001 = any(cast(:itens as integer[]))"),
                         {{QStringLiteral("emp"), emp},
                          {QStringLiteral("venda"), v.id_venda},
                          {QStringLiteral("itens"), QStringLiteral("{%1}").arg(listados.join(QLatin1Char(',')))}});
            plat::Consulta fecha(c);
            // The where clause demands the status the screen read, so a sale closed or cancelled
            // meanwhile matches no row. The number is the company's highest plus one, 57 giving
            // 58, and it comes back through returning without a second query; a fiscal closing
            // keeps the number the sale has.
            fecha.definirSQL(QStringLiteral(
                " update venda set sit_001=1, ven_009=:valor_venda, ven_015=:liberacao,  ven_008=:valor_acrescimos, "
                "ven_007=:valor_descontos, numero_cupom = case when :sortear then (select coalesce(max(numero_cupom), 0) + 1 "
                "from venda where emp_001 = :emp) else numero_cupom end "
                "where emp_001=:emp and ven_001=:id_venda and sit_001=:situacao returning numero_cupom"));
            fecha.parametro(QStringLiteral("valor_venda"), dinheiro(v.valor_total_venda));
            fecha.parametro(QStringLiteral("liberacao"), b_aguarda_liberacao ? 1 : 0);
            fecha.parametro(QStringLiteral("valor_acrescimos"), dinheiro(v.valor_tx + v.total_couvert));
            fecha.parametro(QStringLiteral("valor_descontos"), dinheiro(v.desconto));
            fecha.parametro(QStringLiteral("sortear"), !fiscal);
            fecha.parametro(QStringLiteral("emp"), emp);
            fecha.parametro(QStringLiteral("id_venda"), v.id_venda);
            fecha.parametro(QStringLiteral("situacao"), v.sit_001);
            fecha.abrir();
            const int fechadas = fecha.quantidade();
            if (fechadas > 0 && !fiscal)
                numero_cupom = fecha.inteiro(QStringLiteral("numero_cupom"));
            // Throwing leaves the transaction unconfirmed, and the stock movements and item marks
            // made above go with it.
            if (fechadas == 0)
                throw plat::Erro(kVendaAlteradaFechamento);
            // A sale that came from a budget closes the budget too, in the same transaction, so
            // the two cannot disagree.
            if (v.id_orcamento > 0)
                ExecutarFechamento(c, QStringLiteral("update orcamento set id_situacao=1 where id_orcamento = :id_orcamento and "
                                        "id_empresa = :id_empresa"),
                         {{QStringLiteral("id_orcamento"), v.id_orcamento}, {QStringLiteral("id_empresa"), emp}});
            plat::PontoPausa("fechamento.conclusao");
            t.confirmar();
            break;
        } catch (const plat::ErroBanco& e) {
            // Joined with the caller's transaction, the deadlock undid the caller's work too: the
            // caller runs the whole of it again.
            if (e.codigo() != kDeadlock || tentativa >= 5 || c->emTransacao())
                throw;
        }
    }
    // Reached only through the break after the confirmation, so the sale in memory takes the
    // number that was in fact stored.
    v.numero_cupom = numero_cupom;
}

// Takes back what GravaFechamento wrote, in one transaction. It relies on what that method left in
// this object: the closing's key, the movement's key, the customer, the on-account total and the
// sale's earlier values. It must therefore run on the same object and before another closing is
// written.
void TServicoFechamento::DesfazFechamento()
{
    const TVendaMesa& v = cdsVendaMesa;
    const int emp = Projeto.iEmp;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    const QVariantMap encerra = {{QStringLiteral("enc"), id_encerravenda}, {QStringLiteral("emp"), emp}};
    // Same rule as in DesfazGravados: entries paid at this closing are deleted, those of advances
    // are only untied, since their money stays in the register.
    ExecutarFechamento(c, QStringLiteral("delete from caixaitem where id_encerravenda = :enc and id_empresa=:emp and not antecipado"), encerra);
    ExecutarFechamento(c, QStringLiteral("update caixaitem set id_encerravenda = null, item_encerravenda = null where id_encerravenda = :enc "
                            "and id_empresa=:emp and antecipado"),
             encerra);
    ExecutarFechamento(c, QStringLiteral("delete from encerravendaitem where enc_001 = :enc and emp_001=:emp"), encerra);
    ExecutarFechamento(c, QStringLiteral("delete from encerravenda where enc_001 = :enc and emp_001=:emp"), encerra);
    // Receivables do not carry the closing's key, so they are found by sale, and only open ones
    // with nothing paid are removed.
    ExecutarFechamento(c, QStringLiteral("delete from creceber where id_venda=:venda and id_empresa=:emp and id_situacao = 4 "
                            "and coalesce(valor_pago, 0) = 0"),
             {{QStringLiteral("venda"), v.id_venda}, {QStringLiteral("emp"), emp}});
    // The movement and the balance go back together: with a balance of 120.00 and 80.00 on account
    // the closing left 40.00, and adding 80.00 gives 120.00 again. A closing without a movement
    // must skip both.
    if (id_movimento_cliente > 0) {
        ExecutarFechamento(c, QStringLiteral("delete from movimentocontacliente where id_movimentocontacliente = :mov and id_empresa = :emp"),
                 {{QStringLiteral("mov"), id_movimento_cliente}, {QStringLiteral("emp"), emp}});
        ExecutarFechamento(c, QStringLiteral("update clientes set saldo_atual = coalesce(saldo_atual, 0) + :valor where cli_001 = :cli "
                                "and emp_001 = :emp"),
                 {{QStringLiteral("valor"), dinheiro(total_fiado)},
                  {QStringLiteral("cli"), cliente_fiado},
                  {QStringLiteral("emp"), emp}});
    }
    // The closing's update of the sale goes too: the map and a later closing read these again.
    ExecutarFechamento(c, QStringLiteral("update venda set ven_009=:ven_009, cpf_cliente=:cpf, cli_001=:cli, nome_cliente=:nome, "
                            "valor_couvert_m=:cm, valor_couvert_f=:cf where ven_001=:venda and emp_001=:emp"),
             {{QStringLiteral("ven_009"), anterior.ven_009},
              {QStringLiteral("cpf"), anterior.cpf_cliente},
              {QStringLiteral("cli"), anterior.cli_001},
              {QStringLiteral("nome"), anterior.nome_cliente},
              {QStringLiteral("cm"), anterior.valor_couvert_m},
              {QStringLiteral("cf"), anterior.valor_couvert_f},
              {QStringLiteral("venda"), v.id_venda},
              {QStringLiteral("emp"), emp}});
    t.confirmar();
    // Cleared only after the confirmation. Confirmar reads the closing's key for its result, and 0
    // tells that no closing was left.
    id_movimento_cliente = 0;
    id_encerravenda = 0;
}

// ---------------------------------------------------------------------------------------------------
// "Confirma"

TResultadoFechamento TServicoFechamento::Confirmar(const TPedidoFechamento& pedido)
{
    // The request is copied into the object first, because the steps below read these fields and
    // not the request.
    conexao = pedido.conexao;
    geradores = pedido.geradores;
    IdPagamentos = pedido.IdPagamentos;
    b_aguarda_liberacao = pedido.b_aguarda_liberacao;
    nfce_contingencia = pedido.nfce_contingencia;
    sugerir_nfce_contingencia = pedido.sugerir_nfce_contingencia;
    itens_venda = pedido.itens_venda;
    // Instalments left from an earlier "Confirma" that stopped halfway must not be written by this
    // one.
    parcelas_fiado.reset();
    // Stands in when the caller gave no screen to ask, so the steps below can call it without a
    // null test.
    IPerguntasFechamento semPerguntas;
    IPerguntasFechamento& perguntas = pedido.perguntas ? *pedido.perguntas : semPerguntas;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    // The sale's closing lock, when the road takes it, goes back however the road ends.
    const auto soltar = qScopeGuard([this] { SoltaTravaFechamento(); });

    TResultadoFechamento r;
    // Fills in the outcome at the moment it is called, the closing's key included. A path that
    // undid its records must have cleared that key before.
    auto fim = [&r, this](TDesfecho d, const QString& mensagem = QString()) {
        r.desfecho = d;
        r.mensagem = mensagem;
        r.id_encerravenda = id_encerravenda;
        return r;
    };
    // The common end of the resumed closings: complete, then report with one copy. Neither the
    // payment rules nor the route question run, as both were settled when those records were
    // written.
    auto retomado = [&](const QString& rota) {
        ConcluiFechamento(rota);
        r.rota = rota;
        r.vias = 1;
        for (const TParcelaPagamento& p : cdsParcelasPagamentos.linhas())
            r.fiado = r.fiado || p.fiado;
        return fim(TDesfecho::Retomado);
    };

    // What an earlier closing of this sale left comes first: never a second closing beside it.
    const TPendenciasFechamento p = LerPendencias();
    if (p.com_documento > 0) {
        // A fiscal document went out but its completion failed: finish that closing, issue nothing again.
        id_encerravenda = p.com_documento;
        return retomado(QStringLiteral("FISCAL"));
    }
    QString retomada;
    // Comes before any rule is checked: while records of an interrupted closing are alive,
    // GravaFechamento would refuse a new one.
    switch (RetomaInterrompido(p, retomada)) {
    case TRetomada::Concluir:
        return retomado(retomada);
    case TRetomada::Parar:
        return fim(TDesfecho::Parado);
    case TRetomada::Seguir:
        if (!p.interrompidos.isEmpty())
            // Those records went, and with them the total they wrote over the sale's.
            perguntas.RecarregaVenda(itens_venda);
        break;
    }

    // The checks run before the first write, so a refusal up to this point has nothing to undo.
    const TTrocoFechamento troco = VerificaPagamentos(cdsVendaMesa, cdsParcelasPagamentos.linhas(), pedido.troco_todas_formas);
    if (!troco.recusa.isEmpty())
        return fim(TDesfecho::Recusado, troco.recusa);
    const TFiadoFechamento fiado = VerificaFiado(c, cdsVendaMesa, cdsParcelasPagamentos.linhas(), pedido, perguntas);
    // A text makes it a refusal to show; without one the user stopped it and no message is due.
    if (fiado.parar) {
        r.foco_pagamento = fiado.foco_pagamento;
        return fim(fiado.recusa.isEmpty() ? TDesfecho::Parado : TDesfecho::Recusado, fiado.recusa);
    }

    QString rota = pedido.rota;
    int vias = pedido.vias;
    // The answer may change both the route and the number of copies. Rota then brings the name to
    // one of the four known ones before it is compared anywhere.
    const bool confirmada = perguntas.EscolheRota(rota, vias);
    rota = Rota(rota);
    if (!confirmada)
        return fim(TDesfecho::Parado);
    if (p.cupomECFPendente() && rota != QLatin1String("ECF")) {
        // Only that printer can say whether the receipt was closed: another document would be a second one.
        atencao(QStringLiteral("Esta venda tem o cupom fiscal COO %1 pendente na impressora fiscal do terminal %2. Feche a "
                               "venda pela rota ECF nesse terminal.")
                    .arg(p.coo_ecf)
                    .arg(p.terminal_ecf),
                plat::Icone::Aviso);
        return fim(TDesfecho::Parado);
    }
    // From here GravaFechamento takes the instalments, the total and the account from the object.
    parcelas_fiado = fiado.parcelas;
    total_fiado = fiado.total;
    conta_fiado = fiado.conta;

    // Without a fiscal document nothing stands between the closing's records and its completion, so
    // both are one transaction: a terminal that died between two would leave a paid sale open, which
    // nothing resumes and a second "Confirma" would pay again. A deadlock undoes all of it, and it
    // runs again (not after instalments were taken: the first attempt wrote them off).
    // A CF-e or an NFC-e whose answer was lost may be the sale's document: a closing on another route
    // looks it up on the device or at the authority first, after its records are in (the CF-e is
    // checked against them), so those are a transaction of their own then, as on a fiscal route.
    const bool resolver =
        (p.sessao_sat > 0 && rota != QLatin1String("SAT")) || (!p.chave_nfce.isEmpty() && rota != QLatin1String("NFCE"));
    // All three conditions are needed. A plain receipt with a pending SAT session still goes the
    // long way, since the session has to be looked up between the records and the completion.
    const bool umaTransacao =
        pedido.transacoes == TTransacoesFechamento::UmaSemDocumento && rota == QLatin1String("IMP") && !resolver;
    const bool repetivel = umaTransacao && !parcelas_fiado;
    // With separate transactions there is a time when the records exist and the sale is still
    // open. The lock covers it: another terminal that finds the records in RetomaInterrompido sees
    // that this one is alive and does not undo them.
    if (!umaTransacao && !TravaFechamento())
        return fim(TDesfecho::Parado);
    for (int tentativa = 1;; ++tentativa) {
        // Declared inside the loop, so each attempt opens a transaction of its own. Empty on the
        // long way, where GravaFechamento and ConcluiFechamento confirm theirs separately.
        std::optional<plat::Transacao> unica;
        if (umaTransacao)
            unica.emplace(c);
        bool gravado = false;
        try {
            gravado = GravaFechamento(troco.linha_troco);
            if (gravado && unica) {
                // Runs inside the outer transaction, so a deadlock in it is not repeated there but
                // comes out to the handler below, which can run the records again as well.
                ConcluiFechamento(rota);
                unica->confirmar();
            }
        } catch (const ECaixaNaoAberto& e) {
            // The register was closed on another terminal meanwhile: nothing of the closing stayed.
            unica.reset();
            id_encerravenda = 0;
            return fim(TDesfecho::CaixaFechado, e.mensagem());
        } catch (const plat::ErroBanco& e) {
            unica.reset();
            // Five attempts at most. On the long way an error goes straight up, and so does one
            // after instalments were used.
            if (repetivel && e.codigo() == kDeadlock && tentativa < 5)
                continue;
            throw;
        }
        if (!gravado) {
            // The transaction is closed before the caller shows its message, so the sale's row is
            // not held while the user reads.
            unica.reset();
            return fim(TDesfecho::Alterada, kVendaAlteradaFechamento);
        }
        break;
    }

    if (!umaTransacao) {
        // The sale's pending SAT session and NFC-e key first: the CF-e or the note found is the sale's
        // document; else the route's own.
        TRetomada d = ResolveSessaoSAT(rota, p.sessao_sat);
        // The name used if the session lookup finds the document; it changes only when the NFC-e
        // lookup takes its turn.
        QString achada = QStringLiteral("SAT");
        if (d == TRetomada::Seguir) {
            d = ResolveChaveNFCe(rota, p.chave_nfce);
            achada = QStringLiteral("NFCE");
        }
        switch (d) {
        case TRetomada::Parar:
            // The records were already in when the lookup failed, so they are taken back before
            // stopping, and the sale is open as before.
            DesfazFechamento();
            return fim(TDesfecho::Parado);
        case TRetomada::Concluir:
            // The sale closes with the document that was found, not on the route chosen.
            // ConcluiFechamento then treats it as fiscal, and the result names the route it really
            // took.
            rota = achada;
            break;
        case TRetomada::Seguir:
            if (!EmiteFiscal(rota)) {
                // The ECF exception comes before the undo: with a receipt still pending in the
                // printer, its payments have to stay for the next "Confirma".
                if (rota == QLatin1String("ECF") && CupomECFMantido())
                    return fim(TDesfecho::Parado);
                DesfazFechamento();
                return fim(TDesfecho::NaoEmitido);
            }
            break;
        }
        // With a fiscal document out, the next "Confirma" completes a completion that failed; without
        // one the records go.
        try {
            ConcluiFechamento(rota);
        } catch (...) {
            // The error still goes up after the undo. On a fiscal route the records are left, and
            // the next "Confirma" finds them through com_documento.
            if (rota == QLatin1String("IMP"))
                DesfazFechamento();
            throw;
        }
    }
    // The route may differ from the one requested, so the caller has to print by this value.
    r.rota = rota;
    r.vias = vias;
    r.fiado = fiado.fiado;
    return fim(TDesfecho::Fechado);
}

}  // namespace fechamento
