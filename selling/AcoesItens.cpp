#include "AcoesItens.h"

#include "AcoesMesa.h"
#include "Projeto.h"
#include "Utilitarios.h"
#include "frmControleMesa.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"
#include "frmTransferenciaitem.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QTableView>

using lancamento::TItemLancamento;
using plat::Decimal;

namespace acoesitens {

namespace {

struct TAlvo {
    int id_venda = 0;
    QString tipo_venda;
    // The working list the action works on, when it holds unsent lines (temporary mode); null otherwise.
    QList<TItemLancamento>* lista = nullptr;
    QList<lancamento::TOpcionalLanc>* opcionais = nullptr;
};

TAlvo AlvoDaAcao(TfrmControleMesa& m, TfrmLancamentosProdutos* janela)
{
    TAlvo a;
    const TLinhaMapa* l = m.Atual();
    if (!l || l->id_venda <= 0)
        return a;
    a.id_venda = l->id_venda;
    a.tipo_venda = l->tipo_venda;
    const bool mesa = l->tipo_venda == QLatin1String("M");
    if (janela) {
        if (janela->ModoTemporario() && janela->bLancandoItens) {
            a.lista = &janela->cdsVendaItemLanc;
            a.opcionais = &janela->cdsVendaItemOpcionalLanc;
        }
    } else if ((mesa ? m.bExigeGarconLancarItemMesa : m.bExigeGarconLancarItemComanda) && m.bLancandoItens
               && m.vendaListaTrabalho == l->id_venda) {
        a.lista = &m.cdsVendaItemLanc;
        a.opcionais = &m.cdsVendaItemOpcionalLanc;
    }
    return a;
}

bool TemAtivos(const QList<TItemLancamento>& itens)
{
    for (const TItemLancamento& i : itens)
        if (i.cod_status == 4)
            return true;
    return false;
}

bool Autorizar(const QString& direito, int& usuario)
{
    usuario = Projeto.iUsuario;
    return frmMenu && frmMenu->ConfirmacaoSenha(direito, usuario);
}

void SemItens()
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Esta venda não possui itens!"),
                          plat::Icone::Informacao);
}

// After a direct change: the sale's total from its lines, and the map as the database has it now.
void AtualizarDireto(TfrmControleMesa& m, int id_venda)
{
    acoesmesa::AtualizaTotalMesa(id_venda);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void Recalcular(TfrmLancamentosProdutos* janela, const TAlvo& a)
{
    if (janela)
        janela->AtualizaValorescdsVendaItemLanc();
    else
        lancamento::AtualizarValores(*a.lista, *a.opcionais);
}

int ModoDialogo(TAcao acao)
{
    switch (acao) {
    case TAcao::Quantidade: return TfrmControleMesaItensAcoes::ModoQuantidade;
    case TAcao::Desconto: return TfrmControleMesaItensAcoes::ModoDesconto;
    default: return TfrmControleMesaItensAcoes::ModoCancelamento;
    }
}

TFim Transferir(TfrmControleMesa& m, TfrmLancamentosProdutos* janela, const TAlvo& a)
{
    // Lines not sent yet stay where they are: the dialog lists the stored ones.
    if (m.qrVendaItem->itens().isEmpty()) {
        SemItens();
        return a.lista ? TFim::Ficar : TFim::Encerrar;
    }
    acoesmesa::PerguntarItensNaoLancados(m);
    int usuario = 0;
    if (!Autorizar(DireitoDaAcao(TAcao::Transferencia), usuario))
        return TFim::Ficar;
    int destino = 0;
    {
        TfrmTransferenciaitem dlg(janela ? static_cast<QWidget*>(janela) : &m, a.id_venda);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            destino = dlg.id_venda_destino;
    }
    if (destino > 0) {
        acoesmesa::AtualizaTotalMesa(a.id_venda);
        acoesmesa::AtualizaTotalMesa(destino);
    }
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
    if (janela && a.lista) {
        // The window's unsent lines stay on its list; its stored ones are read again.
        QList<TItemLancamento> novos;
        for (const TItemLancamento& i : std::as_const(janela->cdsVendaItemLanc))
            if (i.novo())
                novos.append(i);
        const QList<lancamento::TOpcionalLanc> opcionais = janela->cdsVendaItemOpcionalLanc;
        janela->cdsVendaItemLanc = lancamento::CarregarItens(Projeto.iEmp, a.id_venda);
        janela->cdsVendaItemLanc += novos;
        janela->CarregaCDSOpcionais();
        for (const lancamento::TOpcionalLanc& o : opcionais)
            for (const TItemLancamento& n : std::as_const(novos))
                if (o.id_vendaitem == n.nro_item)
                    janela->cdsVendaItemOpcionalLanc.append(o);
        janela->bLancandoItens = true;
        janela->AtualizaValorescdsVendaItemLanc();
    }
    return a.lista ? TFim::Ficar : TFim::Encerrar;
}

}  // namespace

QList<TItemVendaAcao> ParaDialogo(const QList<TItemLancamento>& itens, int emp, int id_venda, const QString& tipo_venda)
{
    QList<TItemVendaAcao> r;
    for (const TItemLancamento& i : itens) {
        if (i.cod_status != 4)
            continue;
        TItemVendaAcao d;
        d.id_empresa = emp;
        d.id_venda = id_venda;
        d.nro_item = i.nro_item;
        d.qtdevenda = i.qtdevenda;
        d.qtdevenda_old = i.qtdevenda;
        d.vlrvenda = i.vlrvenda;
        d.descricao_item = i.descricao_item;
        d.observacao = i.observacao;
        d.data_hora_lancamento = i.data_hora_lancamento;
        d.cod_status = i.cod_status;
        d.desconto = i.desconto;
        const Decimal base = i.qtdevenda * i.vlrvenda + i.acrescimo;
        d.desconto_perc = base.sinal() > 0 ? (i.desconto * Decimal(100)).dividido(base, 12) : Decimal();
        d.valor_total = i.valor_total;
        d.valor_total_calc = i.valor_total;
        d.id_material = i.id_material;
        if (i.item_fracionado > 0) {
            d.item_fracionado = i.item_fracionado;
            d.fracionado = QStringLiteral("SIM");
        }
        d.acrescimo = i.acrescimo;
        d.tipo_venda = tipo_venda;
        d.justificativa_cancelamento = i.justificativa_cancelamento;
        r.append(d);
    }
    return r;
}

void CopiarValores(QList<TItemLancamento>& lista, const QList<TItemVendaAcao>& dialogo, bool quantidade,
                   const QString& computador)
{
    for (const TItemVendaAcao& d : dialogo) {
        for (TItemLancamento& i : lista) {
            if (i.nro_item != d.nro_item || i.cod_status != 4)
                continue;
            const bool quantidadeMudou = quantidade && d.qtdevenda != i.qtdevenda;
            if (!quantidadeMudou && d.desconto == i.desconto)
                break;
            if (quantidadeMudou) {
                // The kitchen owes only the difference; a line already printed is not printed again whole.
                Decimal impressao = i.quantidade_impressao + (d.qtdevenda - i.qtdevenda);
                if (impressao.sinal() < 0)
                    impressao = Decimal();
                i.quantidade_impressao = impressao;
                i.qtdevenda = d.qtdevenda;
            }
            i.desconto = d.desconto;
            i.ite_comp = computador;
            i.valor_total = d.valor_total_calc;
            const Decimal base = i.qtdevenda * i.vlrvenda + i.acrescimo;
            i.desconto_perc = base.sinal() > 0 ? (i.desconto * Decimal(100)).dividido(base, 2) : Decimal();
            break;
        }
    }
}

void CopiarCancelamento(QList<TItemLancamento>& lista, const QList<TItemVendaAcao>& dialogo, int item_exclusao,
                        bool fracionado)
{
    if (item_exclusao <= 0)
        return;
    QString motivo;
    for (const TItemVendaAcao& d : dialogo) {
        const bool alvo = fracionado ? d.item_fracionado == item_exclusao : d.nro_item == item_exclusao;
        if (alvo && !d.justificativa_cancelamento.trimmed().isEmpty()) {
            motivo = d.justificativa_cancelamento;
            break;
        }
    }
    for (TItemLancamento& i : lista) {
        const bool alvo = fracionado ? i.item_fracionado == item_exclusao : i.nro_item == item_exclusao;
        if (!alvo || i.cod_status != 4)
            continue;
        i.cod_status = 2;
        i.justificativa_cancelamento = motivo;
    }
}

QString DireitoDaAcao(TAcao acao)
{
    switch (acao) {
    case TAcao::Quantidade: return QStringLiteral("b_permite_quantidade_mesa_comanda");
    case TAcao::Desconto: return QStringLiteral("b_permite_desconto_item_mesa_comanda");
    case TAcao::Cancelamento: return QStringLiteral("b_cancelamento_mesa");
    case TAcao::Transferencia: return QStringLiteral("b_permite_transferencia_item");
    }
    return {};
}

TFim ExecutarAcao(TfrmControleMesa& m, TfrmLancamentosProdutos* janela, TAcao acao)
{
    const TAlvo a = AlvoDaAcao(m, janela);
    if (a.id_venda <= 0)
        return TFim::Ficar;
    if (acao == TAcao::Transferencia)
        return Transferir(m, janela, a);
    // While the window keeps unsent lines it stays open whatever happens: closing it would drop them.
    const TFim fim = a.lista ? TFim::Ficar : TFim::Encerrar;
    const bool temporario = a.lista && TemAtivos(*a.lista);
    if (m.qrVendaItem->itens().isEmpty() && !temporario) {
        SemItens();
        return fim;
    }
    const bool mesa = a.tipo_venda == QLatin1String("M");
    int usuario = Projeto.iUsuario;
    const bool pedeSenha = acao != TAcao::Cancelamento
                           || (mesa ? m.bExigeSenhaCancelamentoItemMesa : m.bExigeSenhaCancelamentoItemComanda);
    if (pedeSenha && !Autorizar(DireitoDaAcao(acao), usuario))
        return fim;
    QWidget* dono = janela ? static_cast<QWidget*>(janela) : &m;
    if (!temporario) {
        if (acao == TAcao::Cancelamento)
            acoesmesa::PerguntarItensNaoLancados(m);
        {
            TfrmControleMesaItensAcoes dlg(dono, a.id_venda, usuario, ModoDialogo(acao), false, false);
            plat::ExecModal(&dlg);
        }
        // Confirmed or not: the dialog may have written part of it before a refusal.
        AtualizarDireto(m, a.id_venda);
        if (janela && !a.lista)
            janela->CarregarItens();
        return fim;
    }
    TfrmControleMesaItensAcoes dlg(dono, a.id_venda, usuario, ModoDialogo(acao), false, true);
    dlg.VinculaCDSVendaItem(ParaDialogo(*a.lista, Projeto.iEmp, a.id_venda, a.tipo_venda));
    plat::ExecModal(&dlg);
    if (dlg.Tag != 1)
        return fim;
    if (acao == TAcao::Cancelamento)
        CopiarCancelamento(*a.lista, dlg.cdsVendaItem, dlg.item_exclusao, dlg.flag_exclusao_fracionado);
    else
        CopiarValores(*a.lista, dlg.cdsVendaItem, acao == TAcao::Quantidade, NomeComputador());
    Recalcular(janela, a);
    return fim;
}

void LigarMapa(TfrmControleMesa& m)
{
    const auto acao = [&m](const char* nome) { return m.findChild<QAction*>(QString::fromLatin1(nome)); };
    const struct {
        const char* nome;
        TAcao tipo;
    } ligacoes[] = {
        {"acAlterarQuantidadeItem", TAcao::Quantidade},
        {"acDescontoItem", TAcao::Desconto},
        {"acCancelaItem", TAcao::Cancelamento},
        {"acCancelaItem1", TAcao::Cancelamento},
        {"acTransferenciaItem", TAcao::Transferencia},
    };
    for (const auto& l : ligacoes)
        acoesmesa::Ligar(acao(l.nome), [&m, tipo = l.tipo] { ExecutarAcao(m, nullptr, tipo); });

    // The item pane's own buttons.
    if (auto* grade = m.findChild<QGridLayout*>(QStringLiteral("botoesItens"))) {
        const struct {
            const char* nome;
            const char* acao;
        } botoes[] = {
            {"buAlterarQuant", "acAlterarQuantidadeItem"},
            {"buCancelarItem", "acCancelaItem"},
            {"buTransferenciaItem", "acTransferenciaItem"},
        };
        int linha = grade->rowCount();
        int coluna = 0;
        for (const auto& b : botoes) {
            QAction* a = acao(b.acao);
            auto* botao = new QPushButton(a->text(), grade->parentWidget());
            botao->setObjectName(QString::fromLatin1(b.nome));
            botao->setMinimumHeight(34);
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setEnabled(a->isEnabled());
            QObject::connect(botao, &QPushButton::clicked, a, [a] { TfrmControleMesa::Executar(a); });
            QObject::connect(a, &QAction::changed, botao, [a, botao] { botao->setEnabled(a->isEnabled()); });
            grade->addWidget(botao, linha, coluna);
            if (++coluna == 2) {
                coluna = 0;
                ++linha;
            }
        }
    }

    // The item pane's pop-up menu, with the time-of-entry column shown or hidden on demand.
    QTableView* grade = m.cxGridVendaItem;
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* nome : {"acCancelaItem", "acDescontoItem", "acObservacaoItem"})
        if (QAction* a = acao(nome))
            grade->addAction(a);
    auto* hora = new QAction(QStringLiteral("Mostrar/Ocultar data e hora de lançamento"), &m);
    hora->setObjectName(QStringLiteral("acMostrarDataHoraLancamento"));
    QObject::connect(hora, &QAction::triggered, grade, [grade] { grade->setColumnHidden(4, !grade->isColumnHidden(4)); });
    grade->addAction(hora);
    m.ValidaAcoesStatusMesas();
}

void LigarJanela(TfrmControleMesa& m, TfrmLancamentosProdutos& janela)
{
    const struct {
        const char* nome;
        TAcao tipo;
    } ligacoes[] = {
        {"acAlterarQuantidadeItem", TAcao::Quantidade},
        {"acDescontoItem", TAcao::Desconto},
        {"acCancelaItem", TAcao::Cancelamento},
        {"acTransferenciaItem", TAcao::Transferencia},
    };
    for (const auto& l : ligacoes) {
        QAction* a = janela.findChild<QAction*>(QString::fromLatin1(l.nome));
        if (!a)
            continue;
        a->setProperty("inerte", false);
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &janela, [&m, &janela, tipo = l.tipo] {
            TFim fim = TFim::Ficar;
            // A silent abort (Cancel on the map's unsent items) ends the action there.
            if (plat::ExecutarComando([&] { fim = ExecutarAcao(m, &janela, tipo); }) && fim == TFim::Encerrar) {
                janela.reject();
                m.DBCtrlGrid1Click();
            }
        });
    }
    janela.ValidaAcoesStatusMesas();
}

}  // namespace acoesitens
