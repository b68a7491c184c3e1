/*
 * Turns the text of the code edit into a product record and answers with a Fim that tells the
 * window what to do next. edCodProdutoExit enters buscar, which reads the code, fetches the
 * product, has completar fill in waiter, size and weight, and then settles the status of the sale.
 * buscar calls itself again for a code picked in the search and after a free table was opened.
 * qrBuscaItem and the two enabled flags are the shared result, so the window must read them after
 * each call; descartar resets them together.
 */
#include "BuscaProdutoLancamento.h"

#include "frmControleMesa.h"
#include "frmVendaSelecaoTamanho.h"
#include "IdentificacaoGarcom.h"
#include "Situacoes.h"

#include <Projeto.h>
#include <frmBuscaRegistro.h>

#include <VOZaBAL.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QLineEdit>

using plat::Consulta;
using plat::Decimal;

namespace {

const QString cAtencao = QStringLiteral("Atenção");

}  // namespace

using buscaproduto::TCodigoLido;
using buscaproduto::TProdutoBusca;

TBuscaProdutoLancamento::TBuscaProdutoLancamento(QWidget* janela, TConfiguracao configuracao)
    : m_janela(janela), m_cfg(std::move(configuracao))
{
}

TBuscaProdutoLancamento::TConfiguracao TBuscaProdutoLancamento::ConfiguracaoDoMapa(const TfrmControleMesa& mapa,
                                                                                  const QString& tipo_venda,
                                                                                  const QString& legenda)
{
    const bool mesa = tipo_venda == QLatin1String("M");
    TConfiguracao c;
    c.emp = Projeto.iEmp;
    c.etiqueta = {mapa.largura_cod_barras, mapa.largura_cod_barras_produto, mapa.cod_barras_digito_1};
    // The 70 % rule and the price change have one setting per sale type, while the user's right
    // below is the same for both.
    c.regra_70pc = mesa ? mapa.bExige70pcVlUnitMesa : mapa.bExige70pcVlUnitComanda;
    c.altera_valor_unitario = mesa ? mapa.bAlteraValorUnitarioItemMesa : mapa.bAlteraValorUnitarioItemcomanda;
    c.direito_alterar_preco = mapa.bAlteraValorUnitarioItemUsuario;
    c.utiliza_balanca = mapa.bUtilizaBalanca;
    c.timeout_balanca = mapa.iTimeOutBalanca;
    // The scale is held by pointer and not owned here, so it must outlive this object; the other
    // settings are a snapshot, and a later change on the map needs a new configuration.
    c.balanca = mapa.VOZaBAL1;
    c.legenda = legenda;
    return c;
}

bool TBuscaProdutoLancamento::ModoTemporario(const TfrmControleMesa& mapa, const QString& tipo_venda)
{
    return tipo_venda == QLatin1String("M") ? mapa.bExigeGarconLancarItemMesa : mapa.bExigeGarconLancarItemComanda;
}

QString TBuscaProdutoLancamento::SqlPesquisaProduto()
{
    // The column order is tied to the numbers 1 to 6 in acPesquisarItemExecute: MAT_001 is column
    // 0 and is left out there, "Código" is MAT_004 and "Preço" is MAT_008. The outer joins keep a
    // product that has no unit or category.
    return QStringLiteral(
        " SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.GTIN,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008  FROM MATERIAIS MAT "
        " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
        " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)");
}

QString TBuscaProdutoLancamento::FiltroPesquisaProduto()
{
    return QStringLiteral(" MAT.sit_001 = 4 and MAT.disponivel = true and MAT.emp_001 = :id_empresa");
}

QString TBuscaProdutoLancamento::LimitarQuantidade(const QString& texto)
{
    QString t = texto.trimmed();
    // An emptied edit and a number still being typed ("12,") wait for the next key.
    if (t.isEmpty())
        return texto;
    // The comma is cut only for the test: "12," is checked as 12 and returned as typed, while
    // "1000" and "999,5" both become "999".
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    bool ok = false;
    const Decimal q = Decimal::deTextoBrasil(t, &ok);
    if (!ok || q > Decimal(999))
        return QStringLiteral("999");
    return texto;
}

TBuscaProdutoLancamento::Fim TBuscaProdutoLancamento::descartar(QString& codigo)
{
    qrBuscaItem.reset();
    quantidadeHabilitada = false;
    valorHabilitado = false;
    codigo.clear();
    return Fim::Descartado;
}

TBuscaProdutoLancamento::Fim TBuscaProdutoLancamento::edCodProdutoExit(QString& codigo, int& AKey)
{
    return buscar(codigo, AKey, 0);
}

// profundidade is 0 for the typed code and grows by one with each repeat. The search is offered at
// 0 only. A typed code on a free table is looked up again at 1 after the opening; if the table
// still shows as free, it is tried once more at 2 and then dropped, so the repeats end.
TBuscaProdutoLancamento::Fim TBuscaProdutoLancamento::buscar(QString& codigo, int& AKey, int profundidade)
{
    const QString texto = codigo.trimmed();
    if (texto.isEmpty()) {
        if (AKey == 13) {
            // The record goes before the callback runs, so sending the order finds no product
            // pending.
            qrBuscaItem.reset();
            if (enviarPedido)
                enviarPedido();
            return Fim::Enviado;
        }
        AKey = 0;
        return Fim::Vazio;
    }
    const TCodigoLido lido = buscaproduto::LerCodigo(texto, m_cfg.etiqueta);
    if (lido.tipo == TCodigoLido::Tipo::Invalido) {
        // A label that does not read ends here: nothing is looked up, nothing is written, the
        // working list stays as it was.
        plat::MostrarMensagem(cAtencao, QStringLiteral("Informações inválidas!"), plat::Icone::Aviso);
        qrBuscaItem.reset();
        quantidadeHabilitada = false;
        valorHabilitado = false;
        return Fim::Invalido;
    }
    qrBuscaItem = buscaproduto::BuscarProduto(lido.codigo, m_cfg.emp, id_venda ? id_venda() : 0);
    if (!qrBuscaItem) {
        // A code chosen in the search is read as if typed, once.
        if (profundidade == 0 && acPesquisarItemExecute(codigo))
            return buscar(codigo, AKey, profundidade + 1);
        return descartar(codigo);
    }
    // The product is completed before the sale's status is looked at, so an inactive or unweighed
    // product is dropped without a question about the table.
    if (!completar())
        return descartar(codigo);

    const int status = status_venda ? status_venda() : 8;
    if (status != situacao::Ocupada) {
        const QString pergunta = buscaproduto::PerguntaStatusVenda(status);
        // An empty question means that this status needs no consent, and the item goes on as on an
        // occupied table.
        if (!pergunta.isEmpty()) {
            if (!plat::PerguntarSimNao(m_cfg.legenda, pergunta))
                return descartar(codigo);
            // Nothing is reopened here: the caller must act on Reabrir, and the typed code is left
            // in place.
            if (status == situacao::PreFechada) {
                qrBuscaItem.reset();
                return Fim::Reabrir;
            }
            if (abrirVenda)
                abrirVenda();
            // The record was fetched with the sale id from before the opening, so the whole lookup
            // runs again with the id the map now has. For the other statuses the record at hand is
            // kept.
            if (status == situacao::Ativa) {
                qrBuscaItem.reset();
                if (profundidade > 1)
                    return descartar(codigo);
                return buscar(codigo, AKey, profundidade + 1);
            }
        }
    }
    // This comes after completar, so the label's quantity replaces a weight taken there, and going
    // through the change routine makes the 70 % rule run on it.
    if (lido.tipo == TCodigoLido::Tipo::Etiqueta)
        qrBuscaItemquantidadeChange(buscaproduto::QuantidadeEtiqueta(lido.quantidade, qrBuscaItem->unidade));
    return Fim::Pronto;
}

// Works on the record buscar has just fetched, which must exist. On false the caller discards
// everything, so the flags set on the way need no undoing here.
bool TBuscaProdutoLancamento::completar()
{
    TProdutoBusca& p = *qrBuscaItem;
    if (p.situacao == 3) {
        plat::MostrarMensagem(cAtencao,
                              QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!"),
                              plat::Icone::Aviso);
        return false;
    }
    quantidadeHabilitada = true;
    // The setting and the user's right are needed together, but a product that demands a price
    // opens the edit alone, even for a user without the right.
    valorHabilitado = (m_cfg.altera_valor_unitario && m_cfg.direito_alterar_preco) || p.b_exige_alterar_preco_venda;

    if (garcomIdentificado) {
        p.id_garcom = garcomIdentificado();
        // An id for which no name comes back is set to 0, so the record does not carry a waiter
        // without a name.
        const std::optional<QString> nome = garcom::NomeGarcomDoItem(p.id_garcom);
        if (nome) {
            p.nome_garcom = *nome;
        } else {
            p.id_garcom = 0;
            p.nome_garcom.clear();
        }
    }
    // Rows of the working list count too: with 5 in the record and 7 in the list the result is 7,
    // which keeps a new item from taking a number the list already uses.
    if (maiorItemLista)
        p.ultimo_item = std::max(p.ultimo_item, maiorItemLista());

    // The size is settled before the weighing, so the 70 % rule that follows the weight sees the
    // record with its size applied. A cancelled choice and a refused one both fall back to the
    // plain description.
    if (p.b_venda_tamanho) {
        QString letra;
        bool escolhido = false;
        try {
            escolhido = SelecionarTamanho(m_janela, p.id_material, letra);
        } catch (const plat::EAbort&) {
            // The dialog refused the product after saying so: sold at its default size.
        }
        if (escolhido)
            buscaproduto::AplicarTamanho(p, letra);
        else
            p.descricao = p.descricao_old;
    }

    if (p.b_peso_balanca && m_cfg.utiliza_balanca) {
        // The quantity comes from the scale, so the edit is locked against typing.
        quantidadeHabilitada = false;
        Decimal peso;
        if (m_cfg.balanca) {
            peso = buscaproduto::Pesar(*m_cfg.balanca, m_cfg.timeout_balanca, p.tara_balanca);
        } else {
            // The map could not set the scale up from the settings (and said so when it opened).
            plat::MostrarMensagem(QStringLiteral("Erro"),
                                  QStringLiteral("Erro ao obter o peso da balança! Verifique se a balança está ligada e "
                                                 "conectada ao computador e se as configurações estão corretas."),
                                  plat::Icone::Erro);
        }
        // A weight of zero or below drops the product, so nothing is sold without a real reading.
        if (peso.sinal() <= 0)
            return false;
        qrBuscaItemquantidadeChange(peso);
    }
    return true;
}

bool TBuscaProdutoLancamento::acPesquisarItemExecute(QString& codigo)
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        m_janela, SqlPesquisaProduto(), {1, 2, 3, 4, 5, 6},
        {QStringLiteral("Código"), QStringLiteral("GTIN"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
         QStringLiteral("Unidade"), QStringLiteral("Preço")},
        1, 1, FiltroPesquisaProduto(), 800, 500, false, QString(), true);
    const QString inicio = codigo.trimmed().toUpper();
    // Text already typed starts the search at once; with an empty edit the form opens and waits
    // for the user.
    if (!inicio.isEmpty()) {
        busca->edBusca->setText(inicio);
        busca->btPesquisarClick();
    }
    // Accepting the dialog is not enough, Tag must be 1 as well; until then codigo keeps what was
    // typed.
    if (plat::ExecModal(busca.get()) != QDialog::Accepted || busca->Tag != 1)
        return false;
    codigo = plat::VariantTexto(busca->valor_retorno);
    return !codigo.trimmed().isEmpty();
}

void TBuscaProdutoLancamento::qrBuscaItemquantidadeChange(const Decimal& quantidade)
{
    // Without a record there is nothing to price, so a quantity that arrives after a discard is
    // ignored.
    if (!qrBuscaItem)
        return;
    qrBuscaItem->quantidade = quantidade;
    buscaproduto::Aplicar70pc(*qrBuscaItem, m_cfg.regra_70pc);
}
