// "Confirma" of the closing screen: the checks and the questions, then the closing service
// (core/ServicoFechamento) for the records of the closing in one transaction, the fiscal issue after
// it, and the completion in a transaction of its own, or the compensation.
#include "frmControleMesaFechamento.h"

#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"
#include "frmPDVFechamento.h"
#include "frmVendaFiadoCrediario.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <optional>
#include <Formatos.h>

using plat::Decimal;

namespace fechamento {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString& kVendaAlterada = kVendaAlteradaFechamento;
const QString kDeadlock = QStringLiteral("40P01");

void atencao(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(kAtencao, texto, icone);
}

QVariant dinheiro(const Decimal& d)
{
    return QVariant::fromValue(d.arredondado(2));
}


QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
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
        } else if (ReceberAParte(p, FormaPagamentoFiado(plat::Conexao::ouPrincipal(conexao), p.id_formapgto))) {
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
                        .arg(v.nome_cliente, plat::ReaisTexto(saldo), plat::ReaisTexto(limite)));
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

TServicoFechamento& TfrmControleMesaFechamento::servico()
{
    if (!m_servico)
        m_servico = std::make_unique<TServicoFechamento>(cdsVendaMesa, *cdsParcelasPagamentos);
    TServicoFechamento& s = *m_servico;
    s.conexao = conexao;
    s.total_fiado = total_fiado;
    s.conta_fiado = m_conta_fiado;
    s.IdPagamentos = IdPagamentos;
    s.b_aguarda_liberacao = b_aguarda_liberacao;
    s.nfce_contingencia = nfce_contingencia;
    s.sugerir_nfce_contingencia = sugerir_nfce_contingencia;
    s.id_encerravenda = id_encerravenda;
    return s;
}

bool TfrmControleMesaFechamento::GravaFechamento(int linha_troco)
{
    TServicoFechamento& s = servico();
    if (m_fiado)
        s.parcelas_fiado = m_fiado->cdsParcelasFiado;
    else
        s.parcelas_fiado.reset();
    const auto depois = qScopeGuard([&] {
        id_encerravenda = s.id_encerravenda;
        // The instalments went into the closing: the dialog is done.
        if (!s.parcelas_fiado)
            m_fiado.reset();
    });
    return s.GravaFechamento(linha_troco);
}

// ---------------------------------------------------------------------------------------------------
// Fiscal issue

bool TfrmControleMesaFechamento::EmiteFiscal(const QString& rota)
{
    TServicoFechamento& s = servico();
    s.geradores = &RotaFiscal();
    return s.EmiteFiscal(rota);
}

// ---------------------------------------------------------------------------------------------------
// Completion and compensation

void TfrmControleMesaFechamento::ConcluiFechamento(const QString& rota)
{
    TServicoFechamento& s = servico();
    s.itens_venda = TServicoFechamento::ItensDaVenda(linhasVenda());
    s.ConcluiFechamento(rota);
}

void TfrmControleMesaFechamento::DesfazFechamento()
{
    TServicoFechamento& s = servico();
    const auto depois = qScopeGuard([&] { id_encerravenda = s.id_encerravenda; });
    s.DesfazFechamento();
}

int TfrmControleMesaFechamento::FechamentoPendente() const
{
    TVendaMesa v = cdsVendaMesa;
    TServicoFechamento s(v, *cdsParcelasPagamentos);
    s.conexao = conexao;
    return s.LerPendencias().com_documento;
}

TRetomada TfrmControleMesaFechamento::TrataPendencias(QString& rota, int& sessao_sat, QString& chave_nfce)
{
    TServicoFechamento& s = servico();
    s.geradores = &RotaFiscal();
    const TPendenciasFechamento p = s.LerPendencias();
    sessao_sat = p.sessao_sat;
    chave_nfce = p.chave_nfce;
    if (p.com_documento > 0) {
        // A fiscal document went out but its completion failed: finish that closing, issue nothing again.
        id_encerravenda = p.com_documento;
        rota = QStringLiteral("FISCAL");
        ConcluiFechamento(rota);
        return TRetomada::Concluir;
    }
    TRetomada r = TRetomada::Seguir;
    {
        const auto depois = qScopeGuard([&] { id_encerravenda = s.id_encerravenda; });
        r = s.RetomaInterrompido(p, rota);
    }
    if (r == TRetomada::Concluir)
        ConcluiFechamento(rota);
    else if (r == TRetomada::Seguir && !p.interrompidos.isEmpty())
        // Those records went, and with them the total they wrote over the sale's: read it again.
        recarregaVenda();
    return r;
}

bool TfrmControleMesaFechamento::TravaFechamento()
{
    return servico().TravaFechamento();
}

void TfrmControleMesaFechamento::SoltaTravaFechamento()
{
    if (m_servico)
        m_servico->SoltaTravaFechamento();
}

TRetomada TfrmControleMesaFechamento::ResolveSessaoSAT(const QString& rota, int sessao)
{
    TServicoFechamento& s = servico();
    s.geradores = &RotaFiscal();
    return s.ResolveSessaoSAT(rota, sessao);
}

bool TfrmControleMesaFechamento::EmiteDocumento(QString& rota, int sessao_sat, const QString& chave_nfce)
{
    TRetomada r = ResolveSessaoSAT(rota, sessao_sat);
    QString achada = QStringLiteral("SAT");
    if (r == TRetomada::Seguir) {
        TServicoFechamento& s = servico();
        s.geradores = &RotaFiscal();
        r = s.ResolveChaveNFCe(rota, chave_nfce);
        achada = QStringLiteral("NFCE");
    }
    switch (r) {
    case TRetomada::Parar:
        break;
    case TRetomada::Concluir:
        rota = achada;
        return true;
    case TRetomada::Seguir:
        if (EmiteFiscal(rota))
            return true;
        break;
    }
    DesfazFechamento();
    return false;
}

bool TfrmControleMesaFechamento::EmiteEConclui(QString& rota, int sessao_sat, const QString& chave_nfce)
{
    if (!EmiteDocumento(rota, sessao_sat, chave_nfce))
        return false;
    // With a fiscal document out, the next "Confirma" completes a completion that failed;
    // without one the records go.
    try {
        ConcluiFechamento(rota);
    } catch (...) {
        if (rota == QLatin1String("IMP"))
            DesfazFechamento();
        throw;
    }
    return true;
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

    // The sale's closing lock, when this click takes it, goes back however the click ends.
    const auto soltar = qScopeGuard([this] { SoltaTravaFechamento(); });

    // What an earlier closing of this sale left comes first: never a second closing beside it.
    QString retomada;
    int sessao_sat = 0;
    QString chave_nfce;
    switch (TrataPendencias(retomada, sessao_sat, chave_nfce)) {
    case TRetomada::Concluir:
        finalizaFechamento(retomada, 1);
        return;
    case TRetomada::Parar:
        return;
    case TRetomada::Seguir:
        break;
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
    // A CF-e or an NFC-e whose answer was lost may be the sale's document: a closing on another route
    // looks it up on the device or at the authority first, after its records are in (the CF-e is
    // checked against them), so those are a transaction of their own then, as on a fiscal route.
    const bool resolver =
        (sessao_sat > 0 && rota != QLatin1String("SAT")) || (!chave_nfce.isEmpty() && rota != QLatin1String("NFCE"));
    const bool naoFiscal = rota == QLatin1String("IMP") && !resolver;
    const bool repetivel = naoFiscal && !m_fiado;
    if (!naoFiscal && !TravaFechamento()) {
        m_fiado.reset();
        return;
    }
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

    if (!naoFiscal && !EmiteEConclui(rota, sessao_sat, chave_nfce))
        return;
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
            engine.definirLinhas(linhasVenda());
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
            ExecutarFechamento(c, QStringLiteral(" insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor)  values "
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
