// "Confirma" of the closing screen: the checks, the records of the closing in one transaction, the
// fiscal issue after it, then the completion in a transaction of its own, or the compensation.
#include "frmControleMesaFechamento.h"

#include "ConfigArquivo.h"
#include "Estoque.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"
#include "frmPDVFechamento.h"
#include "frmVendaFiadoCrediario.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PontoPausa.h>
#include <Relogio.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <optional>

using plat::Decimal;

namespace fechamento {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kVendaAlterada = QStringLiteral(
    "A venda foi alterada em outro terminal. Confira os itens e valores e confirme novamente.");
const QString kDeadlock = QStringLiteral("40P01");

void atencao(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(kAtencao, texto, icone);
}

int executar(plat::Conexao* c, const QString& sql, const QVariantMap& parametros)
{
    plat::Consulta q(c);
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    return q.executar();
}

QVariant dinheiro(const Decimal& d)
{
    return QVariant::fromValue(d.arredondado(2));
}

QString moeda(const Decimal& v)
{
    const Decimal r = v.arredondado(2);
    return r.sinal() < 0 ? QStringLiteral("-R$ ") + (-r).paraTextoBrasil(2) : QStringLiteral("R$ ") + r.paraTextoBrasil(2);
}

QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

struct TFormaFiado {
    bool b_fiado = false;
    int dias = 0;
    int sfi_codigo = 0;
    QString for_002;
};

// The first column of the first row; 0 when none.
int inteiro(plat::Conexao* c, const QString& sql, const QVariantMap& parametros)
{
    plat::Consulta q(c);
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    return q.vazia() ? 0 : plat::VariantInteiro(q.valor(0));
}

TFormaFiado formaPagamento(plat::Conexao* c, int id_formapgto)
{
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

// A line of a store-credit form picked from "Outra" (not the "A receber" button) with its own receivable.
bool receberAParte(const TParcelaPagamento& p, const TFormaFiado& f)
{
    return !p.fiado && !p.antecipado && f.b_fiado && f.sfi_codigo >= 2 && f.sfi_codigo <= 10;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Checks

bool TfrmControleMesaFechamento::VerificaPagamentos(int& linha_troco)
{
    linha_troco = -1;
    const TVendaMesa& v = cdsVendaMesa;
    if ((v.total_pago - v.valor_total_venda).arredondado(2) < Decimal::deMantissa(-1, 3)) {
        atencao(QStringLiteral("O valor recebido é inferior ao valor da venda!"));
        return false;
    }
    if (v.valor_troco <= Decimal())
        return true;
    const QList<TParcelaPagamento>& linhas = cdsParcelasPagamentos->linhas();
    int candidato = -1;
    for (int i = 0; i < linhas.size() && candidato < 0; ++i)
        if (linhas.at(i).dinheiro)
            candidato = i;
    if (candidato < 0 && !b_permite_troco_todas_formas) {
        atencao(QStringLiteral("O valor recebido é superior ao valor da venda!"));
        return false;
    }
    if (candidato >= 0 && linhas.at(candidato).valor < v.valor_troco) {
        if (!b_permite_troco_todas_formas) {
            atencao(QStringLiteral("Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!"));
            return false;
        }
        candidato = -1;
    }
    if (candidato < 0) {
        for (int i = 0; i < linhas.size() && candidato < 0; ++i)
            if (linhas.at(i).valor > v.valor_troco)
                candidato = i;
        if (candidato < 0) {
            atencao(QStringLiteral("Não é possivel devolver troco em nenhuma forma de pagamento informada!"));
            return false;
        }
    }
    linha_troco = candidato;
    return true;
}

bool TfrmControleMesaFechamento::VerificaFiado()
{
    m_fiado.reset();
    total_fiado = Decimal();
    fechamento_fiado = false;
    int conta_fiado = 0;
    Decimal credito;  // what the customer's credit must cover: every store-credit line
    bool checar = false;
    for (const TParcelaPagamento& p : cdsParcelasPagamentos->linhas()) {
        if (p.fiado) {
            fechamento_fiado = true;
            total_fiado += p.valor;
            conta_fiado = p.id_conta;
            credito += p.valor;
            checar = true;
        } else if (receberAParte(p, formaPagamento(plat::Conexao::ouPrincipal(conexao), p.id_formapgto))) {
            credito += p.valor;
            checar = true;
        }
    }
    if (!checar && !temParcela)
        return true;

    TVendaMesa& v = cdsVendaMesa;
    auto cliente = [&v] { return v.cli_001.isNull() ? 0 : v.cli_001.toInt(); };
    if (cliente() == 0)
        Alterar1Click();
    if (cliente() == 0)
        return false;

    int spc = 0;
    RetornaValorSQLInteiro(spc, QStringLiteral("select coalesce(id_situacao_spc, 0) from clientes where cli_001=:cli and emp_001=:emp"),
                           {}, false, {cliente(), Projeto.iEmp});
    const char* recusas[] = {nullptr, nullptr, "em observação", "inativo", "no SPC", "Bloqueado"};
    if (spc >= 2 && spc <= 5) {
        atencao(QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está %1!").arg(QString::fromUtf8(recusas[spc])));
        edValorPagamento->setFocus();
        return false;
    }
    if (b_utiliza_controle_cliente) {
        bool atraso = false;
        RetornaValorSQLLogico(atraso,
                              QStringLiteral("select exists (select 1 from creceber where id_cliente = :cli and id_empresa = :emp "
                                             "and id_situacao = 4 and data_vencimento < localtimestamp)"),
                              {}, false, {cliente(), Projeto.iEmp});
        if (atraso) {
            if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("O cliente possui contas em atraso. Deseja fazer a venda mesmo "
                                                                "com as parcelas em atraso?   ")))
                return false;
            int supervisor = 0;
            if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_libera_venda_conta_atraso"), supervisor))
                return false;
        }
    }
    if (checar) {
        Decimal saldo, limite;
        if (!VerificarLimiteCredito(saldo, limite, cliente(), Projeto.iEmp, credito)) {
            atencao(QStringLiteral("O cliente %1 não possui saldo suficente!\r\nSaldo: %2\r\nLimite: %3")
                        .arg(v.nome_cliente, moeda(saldo), moeda(limite)));
            return false;
        }
    }
    if (!fechamento_fiado && !temParcela)
        return true;
    if (temParcela)
        m_fiado = std::make_unique<TfrmVendaFiadoCrediario>(this, v.id_venda, cliente(), valorTotalDaVenda, true,
                                                            condicaoPagamento);
    else
        m_fiado = std::make_unique<TfrmVendaFiadoCrediario>(this, v.id_venda, cliente(), total_fiado, false, 0);
    m_conta_fiado = conta_fiado;
    plat::ExecModal(m_fiado.get());
    if (m_fiado->Tag != 1) {
        m_fiado.reset();
        return false;
    }
    fechamento_fiado = true;
    if (temParcela && total_fiado.ehZero())
        total_fiado = valorTotalDaVenda;
    definirCliente(m_fiado->id_cliente);
    return true;
}

int TfrmControleMesaFechamento::NumeroVias()
{
    if (!imprime_varias_vias_cupom || !ckImprimirCupom->isChecked())
        return 1;
    for (;;) {
        TfrmNumeroVias pergunta(this);
        if (plat::ExecModal(&pergunta) != QDialog::Accepted)
            return 1;
        bool ok = false;
        int n = pergunta.edVias->text().trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        if (n >= 1 && n <= 3)
            return n;
        atencao(QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!"));
    }
}

// ---------------------------------------------------------------------------------------------------
// The records of the closing

bool TfrmControleMesaFechamento::GravaFechamento(int linha_troco)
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
            "  and i.sit_001 = 4) as total_itens "
            "from venda v where v.emp_001 = :emp and v.ven_001 = :venda for update of v"));
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("venda"), v.id_venda);
        q.abrir();
        const bool mudou = q.vazia() || q.inteiro(QStringLiteral("sit_001")) != v.sit_001
                           || q.inteiro(QStringLiteral("nro_itens")) != v.nro_itens
                           || q.decimal(QStringLiteral("total_itens")) != v.total_itens;
        if (mudou)
            return false;
        m_anterior = {q.valor(QStringLiteral("ven_009")),         q.valor(QStringLiteral("cpf_cliente")),
                      q.valor(QStringLiteral("cli_001")),         q.valor(QStringLiteral("nome_cliente")),
                      q.valor(QStringLiteral("valor_couvert_m")), q.valor(QStringLiteral("valor_couvert_f"))};
    }
    // The advance payments as this screen took them in: one reversed or added meanwhile on another
    // terminal (which holds the sale's row for it) would leave a line without its cash entry, or a
    // payment outside the closing.
    {
        QList<int> tela;
        Decimal somaTela;
        for (const TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
            if (p.antecipado) {
                tela.append(p.id_venda_pag_antecipado);
                somaTela += p.valor;
            }
        std::sort(tela.begin(), tela.end());
        // The closing's update of the sale, whose row this transaction holds, goes with the read: a
        // mismatch undoes it with the rest.
        const int cliente = v.cli_001.isNull() ? 0 : v.cli_001.toInt();
        plat::Consulta q(c);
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
        if (banco != tela || somaBanco.arredondado(2) != somaTela.arredondado(2))
            return false;
    }

    const int cliente = v.cli_001.isNull() ? 0 : v.cli_001.toInt();
    const QList<TParcelaPagamento>& linhas = cdsParcelasPagamentos->linhas();
    // The closing's lines, the cash entries of those paid now and the cash entries the advance payments
    // took: one statement for each kind, whatever the number of lines; the lines go with the closing.
    QVariantList numeros, valores, formas, trocos, antecipados, numerosAntecipados;
    QList<LancamentoCaixa> lancamentos;
    for (int i = 0; i < linhas.size(); ++i) {
        const TParcelaPagamento& p = linhas.at(i);
        const int n = i + 1;
        const Decimal troco = i == linha_troco ? v.valor_troco.arredondado(2) : Decimal();
        const Decimal valor = (p.valor - troco).arredondado(2);
        numeros << n;
        valores << QVariant::fromValue(valor);
        formas << p.id_formapgto;
        trocos << QVariant::fromValue(troco);
        if (p.antecipado) {
            antecipados << p.id_venda_pag_antecipado;
            numerosAntecipados << n;
        } else {
            lancamentos.append({p.id_formapgto, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, n, 0, v.id_venda,
                                p.nro_autorizacao, valor, 0});
        }
    }
    id_encerravenda = InserirComProximoCodigo(
        *c, QStringLiteral("encerravenda"), QStringLiteral("enc_001"), emp, QStringLiteral("emp_001"), [&](int chave) {
            executar(c, QStringLiteral("with encerra as (insert into encerravenda (enc_001, emp_001, ven_001, cli_001, enc_002, "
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
    for (LancamentoCaixa& l : lancamentos)
        l.id_encerravenda = id_encerravenda;
    LancarItensCaixa(v.id_caixa, lancamentos, c);
    if (!antecipados.isEmpty())
        // The cash entry each advance row took, while that row is still active.
        executar(c, QStringLiteral("update caixaitem ci set id_encerravenda = :enc, item_encerravenda = l.n "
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

    m_id_movimento_cliente = 0;
    m_cliente_fiado = 0;
    const QString descricao = QStringLiteral("Venda %1").arg(v.nro_venda);
    if (m_fiado) {
        m_cliente_fiado = cliente;
        for (const TParcelaFiado& parcela : std::as_const(m_fiado->cdsParcelasFiado)) {
            if (parcela.parcela_saldo_cliente)
                continue;
            executar(c, QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, nota, "
                                    "descricao, valor_nota, valor, valor_pago, data_vencimento, id_situacao, documento) "
                                    "values (:emp, localtimestamp(0), :cli, :conta, :usu, :venda, :venda, :descricao, "
                                    ":valor_nota, :valor, 0, :vencimento, 4, :documento)"),
                     {{QStringLiteral("emp"), emp},
                      {QStringLiteral("cli"), cliente},
                      {QStringLiteral("conta"), ChaveOuNula(m_conta_fiado)},
                      {QStringLiteral("usu"), Projeto.iUsuario},
                      {QStringLiteral("venda"), v.id_venda},
                      {QStringLiteral("descricao"), descricao},
                      {QStringLiteral("valor_nota"), dinheiro(total_fiado)},
                      {QStringLiteral("valor"), dinheiro(parcela.valor)},
                      {QStringLiteral("vencimento"), parcela.vencimento},
                      {QStringLiteral("documento"), parcela.documento.left(20)}});
        }
        MovimentarContaCliente(emp, cliente, Projeto.iUsuario, total_fiado, QStringLiteral("S"), QString(), plat::Agora(),
                               v.id_venda, false, 0, false, c);
        m_id_movimento_cliente = inteiro(c, QStringLiteral("select coalesce(max(id_movimentocontacliente), 0) from movimentocontacliente "
                                                           "where id_empresa = :emp and id_cliente = :cli and id_venda = :venda"),
                                         {{QStringLiteral("emp"), emp}, {QStringLiteral("cli"), cliente}, {QStringLiteral("venda"), v.id_venda}});
        m_fiado.reset();
    }

    for (const TParcelaPagamento& p : linhas) {
        const TFormaFiado f = formaPagamento(c, p.id_formapgto);
        if (!receberAParte(p, f))
            continue;
        executar(c, QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, nota, "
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
    for (const qint64 id : IdPagamentos)
        if (id > 0)
            anunciados << QString::number(id);
    if (!anunciados.isEmpty())
        executar(c, QStringLiteral("update respostapagamentovfpe set venda = :venda, edicao = now() "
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

bool TfrmControleMesaFechamento::EmiteFiscal(const QString& rota)
{
    const int venda = cdsVendaMesa.id_venda;
    const int emp = Projeto.iEmp;
    IRotaFiscal& fiscal = RotaFiscal();
    auto indisponivel = [] {
        atencao(QStringLiteral("Rota fiscal não disponível neste terminal."), plat::Icone::Aviso);
        return false;
    };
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
        const bool avisar = nfce_contingencia || !sugerir_nfce_contingencia;
        {
            auto g = fiscal.CriarNFCe();
            if (!g)
                return indisponivel();
            try {
                ok = g->Autorizar(venda, emp, nfce_contingencia);
                detalhes = QStringLiteral("%1\r\n%2").arg(g->codigoRet).arg(g->mensagem);
                if (!ok && avisar)
                    atencao(QStringLiteral("Código erro NFCe: ") + detalhes, plat::Icone::Aviso);
            } catch (const std::exception& e) {
                ok = false;
                detalhes = QString::fromUtf8(e.what());
                if (avisar)
                    atencao(QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + detalhes, plat::Icone::Erro);
            }
        }
        if (ok || !sugerir_nfce_contingencia || nfce_contingencia)
            return ok;
        if (!plat::PerguntarSimNao(
                kAtencao,
                QStringLiteral("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?\r\n\r\nSe emitida em "
                               "contingência, a NFCe deve ser enviada a SEFAZ em até 24 horas, certifique se que este tipo de "
                               "erro não ocorrerá no envio definitivo. Detalhes do erro:\r\n\r\n")
                    + detalhes + QStringLiteral("\r\n\r\nEmitir em contingência?"),
                plat::Icone::Aviso))
            return false;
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
            if (g->Emitir(venda, emp))
                return true;
            atencao(g->mensagem, plat::Icone::Aviso);
        } catch (const std::exception& e) {
            atencao(QStringLiteral("Problema ao gerar cupom fiscal. Detalhes do erro:\r\n") + QString::fromUtf8(e.what()),
                    plat::Icone::Erro);
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Completion and compensation

void TfrmControleMesaFechamento::ConcluiFechamento(const QString& rota)
{
    TVendaMesa& v = cdsVendaMesa;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    const int emp = Projeto.iEmp;
    const bool fiscal = rota != QLatin1String("IMP");

    struct TItem {
        int mat_001, ite_001, id_setor;
        Decimal quantidade, total;
    };
    QList<TItem> itens;
    for (qrVendaItem.primeiro(); !qrVendaItem.fim(); qrVendaItem.proximo())
        itens.append({qrVendaItem.inteiro(QStringLiteral("id_produto")), qrVendaItem.inteiro(QStringLiteral("nro_item")),
                      qrVendaItem.inteiro(QStringLiteral("id_setor")), qrVendaItem.decimal(QStringLiteral("qtdevenda")),
                      qrVendaItem.decimal(QStringLiteral("valor_total"))});
    qrVendaItem.primeiro();
    // Two closings of the same products take the products' stock rows in one order, so neither waits
    // for the other in a circle.
    std::sort(itens.begin(), itens.end(), [](const TItem& a, const TItem& b) {
        return a.mat_001 != b.mat_001 ? a.mat_001 < b.mat_001 : a.ite_001 < b.ite_001;
    });
    QStringList listados;
    QList<SaidaEstoqueVenda> saidas;
    for (const TItem& i : itens) {
        listados << QString::number(i.ite_001);
        saidas.append({i.mat_001, i.ite_001, i.id_setor, i.quantidade, i.total});
    }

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
            MovimentarEstoqueVenda(saidas, QString(), Projeto.iUsuario, v.id_venda, plat::Agora(), c);
            if (!listados.isEmpty())
                executar(c, QStringLiteral("update vendaitem set ite_012='S' where emp_001=:emp and ven_001=:venda "
                                        "and ite_001 = any(cast(:itens as integer[]))"),
                         {{QStringLiteral("emp"), emp},
                          {QStringLiteral("venda"), v.id_venda},
                          {QStringLiteral("itens"), QStringLiteral("{%1}").arg(listados.join(QLatin1Char(',')))}});
            plat::Consulta fecha(c);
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
            if (fechadas == 0)
                throw plat::Erro(kVendaAlterada);
            if (v.id_orcamento > 0)
                executar(c, QStringLiteral("update orcamento set id_situacao=1 where id_orcamento = :id_orcamento and "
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
    v.numero_cupom = numero_cupom;
}

void TfrmControleMesaFechamento::DesfazFechamento()
{
    const TVendaMesa& v = cdsVendaMesa;
    const int emp = Projeto.iEmp;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    const QVariantMap encerra = {{QStringLiteral("enc"), id_encerravenda}, {QStringLiteral("emp"), emp}};
    executar(c, QStringLiteral("delete from caixaitem where id_encerravenda = :enc and id_empresa=:emp and not antecipado"), encerra);
    executar(c, QStringLiteral("update caixaitem set id_encerravenda = null, item_encerravenda = null where id_encerravenda = :enc "
                            "and id_empresa=:emp and antecipado"),
             encerra);
    executar(c, QStringLiteral("delete from encerravendaitem where enc_001 = :enc and emp_001=:emp"), encerra);
    executar(c, QStringLiteral("delete from encerravenda where enc_001 = :enc and emp_001=:emp"), encerra);
    executar(c, QStringLiteral("delete from creceber where id_venda=:venda and id_empresa=:emp and id_situacao = 4 "
                            "and coalesce(valor_pago, 0) = 0"),
             {{QStringLiteral("venda"), v.id_venda}, {QStringLiteral("emp"), emp}});
    if (m_id_movimento_cliente > 0) {
        executar(c, QStringLiteral("delete from movimentocontacliente where id_movimentocontacliente = :mov and id_empresa = :emp"),
                 {{QStringLiteral("mov"), m_id_movimento_cliente}, {QStringLiteral("emp"), emp}});
        executar(c, QStringLiteral("update clientes set saldo_atual = coalesce(saldo_atual, 0) + :valor where cli_001 = :cli "
                                "and emp_001 = :emp"),
                 {{QStringLiteral("valor"), dinheiro(total_fiado)},
                  {QStringLiteral("cli"), m_cliente_fiado},
                  {QStringLiteral("emp"), emp}});
    }
    // The closing's update of the sale goes too: the map and a later closing read these again.
    executar(c, QStringLiteral("update venda set ven_009=:ven_009, cpf_cliente=:cpf, cli_001=:cli, nome_cliente=:nome, "
                            "valor_couvert_m=:cm, valor_couvert_f=:cf where ven_001=:venda and emp_001=:emp"),
             {{QStringLiteral("ven_009"), m_anterior.ven_009},
              {QStringLiteral("cpf"), m_anterior.cpf_cliente},
              {QStringLiteral("cli"), m_anterior.cli_001},
              {QStringLiteral("nome"), m_anterior.nome_cliente},
              {QStringLiteral("cm"), m_anterior.valor_couvert_m},
              {QStringLiteral("cf"), m_anterior.valor_couvert_f},
              {QStringLiteral("venda"), v.id_venda},
              {QStringLiteral("emp"), emp}});
    t.confirmar();
    m_id_movimento_cliente = 0;
    id_encerravenda = 0;
}

int TfrmControleMesaFechamento::FechamentoPendente() const
{
    int enc = 0;
    RetornaValorSQLInteiro(enc,
                           QStringLiteral("select coalesce(max(e.enc_001), 0) from encerravenda e join venda v on "
                                          "v.emp_001 = e.emp_001 and v.ven_001 = e.ven_001 where e.emp_001 = :emp and "
                                          "e.ven_001 = :venda and e.sit_001 = 1 and v.sit_001 = :situacao and "
                                          "(coalesce(v.tipofiscal, '') <> '' or coalesce(v.ven_038, '') <> '')"),
                           {}, false, {Projeto.iEmp, cdsVendaMesa.id_venda, cdsVendaMesa.sit_001});
    return enc;
}

void TfrmControleMesaFechamento::recarregaVenda()
{
    const Decimal desconto = cdsVendaMesa.desconto;
    const Decimal desconto_percent = cdsVendaMesa.desconto_percent;
    const Decimal couvert_m = cdsVendaMesa.couvert_m;
    const Decimal couvert_f = cdsVendaMesa.couvert_f;
    abrirVenda(cdsVendaMesa.id_venda);
    cdsVendaMesa.desconto = desconto;
    cdsVendaMesa.desconto_percent = desconto_percent;
    cdsVendaMesa.couvert_m = couvert_m;
    cdsVendaMesa.couvert_f = couvert_f;
    cdsVendaMesa.valor_tx = b_taxa_adicional && !ckNaoCobrarTaxa->isChecked()
                                ? ((cdsVendaMesa.valor_venda - desconto) * Decimal::deMantissa(1, 1)).arredondado(2)
                                : Decimal();
    abrirItens();
    // The advance lines as the sale has them now: one reversed or added on another terminal is what
    // may have blocked the closing, and this screen cannot delete such a line itself.
    for (int i = cdsParcelasPagamentos->quantidade() - 1; i >= 0; --i)
        if (cdsParcelasPagamentos->linha(i).antecipado)
            cdsParcelasPagamentos->remover(i);
    carregarAntecipados();
    CalculaValorPago(true);
}

// ---------------------------------------------------------------------------------------------------
// The handler

void TfrmControleMesaFechamento::btConfirmaClick()
{
    btConfirma->setEnabled(false);
    struct Reabilitar {
        QPushButton* b;
        ~Reabilitar() { b->setEnabled(true); }
    } reabilitar{btConfirma};
    // The engine lives for this click only, whatever happens.
    struct Liberar {
        std::unique_ptr<TfrmPDVFechamento>& p;
        ~Liberar() { p.reset(); }
    } liberar{m_pdv};

    // A fiscal document went out but its completion failed: finish that closing, issue nothing again.
    if (const int pendente = FechamentoPendente(); pendente > 0) {
        id_encerravenda = pendente;
        ConcluiFechamento(QStringLiteral("FISCAL"));
        finalizaFechamento(QStringLiteral("FISCAL"), 1);
        return;
    }

    CalculaValorPago(true);
    int linha_troco = -1;
    if (!VerificaPagamentos(linha_troco))
        return;
    if (!VerificaFiado())
        return;

    QString rota = QStringLiteral("IMP");
    bool confirmada = true;
    if (emite_fiscal) {
        const TEscolhaRotaFiscal escolha = RotaFiscal().ChamaFiscal(this);
        confirmada = escolha.Tag == 1;
        rota = escolha.forma_selecionada;
        if (rota != QLatin1String("SAT") && rota != QLatin1String("NFCE") && rota != QLatin1String("ECF"))
            rota = QStringLiteral("IMP");
    }
    const int vias = NumeroVias();
    if (!confirmada) {
        m_fiado.reset();
        return;
    }

    // Its constructor may refuse (message, silent abort): before anything is written.
    if (cdsVendaMesa.tipo_venda == QLatin1String("B")) {
        m_pdv = std::make_unique<TfrmPDVFechamento>(this, cdsVendaMesa.id_venda, false, Decimal());
        for (const TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
            m_pdv->insereParcela(p.id_formapgto, p.desc_formapag, p.valor, QString(), false, false, false, false);
        m_pdv->cdsVendaCalcFields();
    }

    // Without a fiscal document nothing stands between the closing's records and its completion, so
    // both are one transaction: a terminal that died between two would leave a paid sale open, which
    // nothing resumes and a second "Confirma" would pay again. A deadlock undoes all of it, and it
    // runs again (not after the instalment dialog, whose choices the first attempt used up).
    const bool naoFiscal = rota == QLatin1String("IMP");
    const bool repetivel = naoFiscal && !m_fiado;
    for (int tentativa = 1;; ++tentativa) {
        std::optional<plat::Transacao> unica;
        if (naoFiscal)
            unica.emplace(plat::Conexao::ouPrincipal(conexao));
        bool gravado = false;
        try {
            gravado = GravaFechamento(linha_troco);
            if (gravado && unica) {
                ConcluiFechamento(rota);
                unica->confirmar();
            }
        } catch (const ECaixaNaoAberto& e) {
            // The register was closed on another terminal meanwhile: nothing of the closing stayed, and
            // the terminal learns which register is open now.
            unica.reset();
            m_fiado.reset();
            if (frmMenu)
                frmMenu->carregaCaixaUsuario();
            atencao(e.mensagem());
            return;
        } catch (const plat::ErroBanco& e) {
            unica.reset();
            m_fiado.reset();
            if (repetivel && e.codigo() == kDeadlock && tentativa < 5)
                continue;
            throw;
        } catch (...) {
            unica.reset();
            m_fiado.reset();
            throw;
        }
        if (!gravado) {
            unica.reset();
            m_fiado.reset();
            atencao(kVendaAlterada);
            recarregaVenda();
            return;
        }
        break;
    }

    if (!naoFiscal) {
        if (!EmiteFiscal(rota)) {
            DesfazFechamento();
            return;
        }
        // With a fiscal document out, the next "Confirma" completes a completion that failed.
        ConcluiFechamento(rota);
    }
    finalizaFechamento(rota, vias);
}

void TfrmControleMesaFechamento::finalizaFechamento(const QString& rota, int vias)
{
    TVendaMesa& v = cdsVendaMesa;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    const bool nao_fiscal = rota == QLatin1String("IMP");
    if (v.tipo_venda == QLatin1String("B") && utiliza_painel_senha && m_pdv)
        m_pdv->ImprimePainelSenha();

    if (nao_fiscal || vias > 1 || fechamento_fiado) {
        const int n = nao_fiscal ? vias : (fechamento_fiado && vias == 1 ? 1 : vias - 1);
        const QString& tipo = v.tipo_venda;
        if (tipo == QLatin1String("M") || tipo == QLatin1String("C") || tipo == QLatin1String("B")
            || tipo == QLatin1String("D")) {
            ImprimeCupom(n);
        } else {
            TfrmPDVFechamento engine(this, v.id_venda, false, Decimal());
            engine.b_calcular = false;
            engine.cdsVenda.definir(QStringLiteral("numero_cupom"), v.numero_cupom);
            engine.cdsVenda.definir(QStringLiteral("nro_venda"), v.nro_venda);
            engine.cdsVenda.definir(QStringLiteral("valor_troco"), QVariant::fromValue(v.valor_troco));
            for (const TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
                engine.cdsParcelasPagamentos.linhas.append(p);
            engine.ImprimeCupom(false, n);
        }
    }

    if (cede_troco_garcom && v.valor_troco > Decimal()
        && plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja ceder o troco de RS %1 ao garçom?")
                                               .arg(v.valor_troco.arredondado(2).paraTextoBrasil(2, false)))) {
        auto busca = TfrmBuscaRegistro::CreateForm(this, QStringLiteral(" select usu_001, usu_002 from usuarios "), {1},
                                                   {QStringLiteral("Garçom")}, 0, 1,
                                                   QStringLiteral(" sit_001=4 and b_funcao_garcom"), 600, 550, modo_touch,
                                                   QStringLiteral("usu_002"), false);
        plat::ExecModal(busca.get());
        if (busca->Tag == 1 && plat::VariantInteiro(busca->valor_retorno) > 0)
            executar(c, QStringLiteral(" insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor)  values "
                                    "(:id_caixa, :id_empresa, :id_usuario, :id_venda, :valor) "),
                     {{QStringLiteral("id_caixa"), v.id_caixa},
                      {QStringLiteral("id_empresa"), Projeto.iEmp},
                      {QStringLiteral("id_usuario"), plat::VariantInteiro(busca->valor_retorno)},
                      {QStringLiteral("id_venda"), v.id_venda},
                      {QStringLiteral("valor"), dinheiro(v.valor_troco)}});
    }
    if (utiliza_gaveta && frmMenu)
        frmMenu->AbrirGaveta(false);
    if (frmMenu)
        GravarConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), ckImprimirCupom->isChecked(), cfg());
    Tag = 1;
    accept();
}

}  // namespace fechamento
